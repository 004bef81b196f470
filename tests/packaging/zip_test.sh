#!/bin/bash
# `cpack -G ZIP` of a Windows build makes one ZIP with one folder holding
# exactly the listed files. Its texts have CR LF line ends and no line
# over 80 columns, but for those named after --lf, which keep their LFs,
# and after --wide, whose lines may be longer.
# usage: zip_test.sh CMAKE CPACK CPACK_CONFIG [--lf FILE]... [--wide FILE]...
#                    FILE...
set -u
cmake=$1 cpack=$2 config=$3
shift 3
lf=" " wide=" "
while [ $# -gt 1 ]; do
  case $1 in
    --lf) lf="$lf$2 " ;;
    --wide) wide="$wide$2 " ;;
    *) break ;;
  esac
  shift 2
done
work=$(mktemp -d "$PWD/zip.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
"$cpack" -G ZIP --config "$config" -B "$work" > "$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; exit 1; }
zips=("$work"/*.zip)
if [ ${#zips[@]} -ne 1 ] || [ ! -f "${zips[0]}" ]; then
  echo "expected one .zip in $work, found: ${zips[*]}"
  exit 1
fi
mkdir "$work/root" && (cd "$work/root" && "$cmake" -E tar xf "${zips[0]}") ||
  exit 1
folders=("$work"/root/*)
if [ ${#folders[@]} -ne 1 ] || [ ! -d "${folders[0]}" ]; then
  echo "expected one folder in the ZIP, found: ${folders[*]##*/}"
  exit 1
fi
folder=${folders[0]}

status=0
if ! diff <(printf '%s\n' "$@" | sort) \
          <(cd "$folder" && find . -type f | sed 's|^\./||' | sort); then
  echo "the ZIP's files differ from the list above (< expected, > found)"
  status=1
fi
for file in "$@"; do
  case $file in
    *.exe) continue ;;
  esac
  if [ ! -s "$folder/$file" ]; then
    echo "$file is empty"
    status=1
  fi
  if [[ $lf == *" $file "* ]]; then
    if grep -q $'\r' "$folder/$file"; then
      echo "$file has a CR, where it must keep LF line ends"
      status=1
    fi
  elif ! awk '!/\r$/ || /\r\r$/ { bad = 1 } END { exit bad }' \
         "$folder/$file"; then
    # Every line, the last one included, ends in one CR before its LF.
    echo "$file does not have CR LF line ends throughout"
    status=1
  fi
  # Characters, not bytes, in the UTF-8 of the texts.
  if [[ $wide != *" $file "* ]] &&
     LC_ALL=C.UTF-8 grep -qn '^.\{81,\}' <(tr -d '\r' < "$folder/$file"); then
    echo "$file has lines over 80 columns:"
    LC_ALL=C.UTF-8 grep -n '^.\{81,\}' <(tr -d '\r' < "$folder/$file")
    status=1
  fi
  if [ -n "$(tail -c 1 "$folder/$file")" ]; then
    echo "$file does not end with a line end"
    status=1
  fi
done
exit $status
