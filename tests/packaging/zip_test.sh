#!/bin/bash
# `cpack -G ZIP` of a Windows build makes one ZIP with one folder holding
# exactly the listed files, whose texts all have CR LF line ends.
# usage: zip_test.sh CMAKE CPACK CPACK_CONFIG FILE...
set -u
cmake=$1 cpack=$2 config=$3
shift 3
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
  # Every line, the last one included, ends in exactly one CR before its LF.
  if [ ! -s "$folder/$file" ] ||
     ! awk '!/\r$/ || /\r\r$/ { bad = 1 } END { exit bad }' "$folder/$file"; then
    echo "$file does not have CR LF line ends throughout"
    status=1
  fi
  if [ -n "$(tail -c 1 "$folder/$file")" ]; then
    echo "$file does not end with a line end"
    status=1
  fi
done
exit $status
