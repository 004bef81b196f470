#!/bin/bash
# The problem matcher reads what osklet-files really prints: node, the
# engine of GitHub's actions, runs its pattern over the lines that
# osklet-files prints for files with awkward names, and each must give
# the file, line, column and message that osklet gives for that file;
# what a compiler prints about its files must give none. Where
# osklet-files writes reports, the matcher's severity is the level of
# every result of its SARIF report for the same file.
# usage: problem_matcher_test.sh NODE MATCHER_JSON FAULTY OSKLET OSKLET_FILES
#        COMPILER
set -u
node=$1 matcher=$2 faulty=$3 osklet=$4 osklet_files=$5 compiler=$6
if [ ! -x "$node" ]; then
  echo "skipped: install nodejs"
  exit 77
fi
script=$(cd "$(dirname "$0")" && pwd)/problem_matcher_test.js
work=$(mktemp -d "$PWD/matcher.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/files/src dir"
names=("src dir/it's a café.e" "a:1:2:b.e" "-lead.e" "plain.e")
for name in "${names[@]}"; do
  cp "$faulty" "$work/files/$name" || exit 1
done

# One case per printed line: the line, then what osklet says for the file.
for name in "${names[@]}"; do
  (cd "$work/files" && "$osklet_files" -- "$name") > "$work/printed"
  "$osklet" < "$work/files/$name" > "$work/reports"
  if [ "$(wc -l < "$work/printed")" -ne "$(wc -l < "$work/reports")" ] ||
     [ ! -s "$work/reports" ]; then
    echo "osklet-files and osklet disagree on $name"
    exit 1
  fi
  # osklet's -:LINE:COLUMN:MESSAGE, taken apart by hand.
  while IFS= read -r printed && IFS= read -r report <&3; do
    rest=${report#-:}
    row=${rest%%:*} rest=${rest#*:}
    column=${rest%%:*} message=${rest#*:}
    printf '%s\t%s\t%s\t%s\t%s\n' "$printed" "$name" "$row" "$column" \
      "$message"
  done < "$work/printed" 3< "$work/reports"
done > "$work/cases"
# A compiler's lines in the same log, each a case with no file: no match.
printf 'int main() {\n  int unused;\n  return 1 / 0;\n}\n' > "$work/main.cc"
(cd "$work" && LC_ALL=C "$compiler" -Wall -c -o /dev/null main.cc) \
  2> "$work/compiler" || true
if ! grep -q '^main.cc:[0-9]*:[0-9]*: warning: ' "$work/compiler"; then
  echo "the compiler gave no warning:"
  cat "$work/compiler"
  exit 1
fi
while IFS= read -r line; do
  printf '%s\t\t\t\t\n' "$line"
done < "$work/compiler" >> "$work/cases"
sarif=
if "$osklet_files" --format=sarif "$faulty" > "$work/report.sarif" 2>&1 ||
   [ $? -eq 1 ]; then
  sarif=$work/report.sarif
elif ! grep -qF "made without the JSON library" "$work/report.sarif"; then
  echo "osklet-files --format=sarif failed:"
  cat "$work/report.sarif"
  exit 1
fi
"$node" "$script" "$matcher" $sarif < "$work/cases"
