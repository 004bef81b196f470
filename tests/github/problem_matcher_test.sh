#!/bin/bash
# The problem matcher reads what osklet-files really prints: node, the
# engine of GitHub's actions, runs its pattern over the lines that
# osklet-files prints for files with awkward names, and each must give
# the file, line, column and message that osklet gives for that file.
# usage: problem_matcher_test.sh NODE MATCHER_JSON FAULTY OSKLET OSKLET_FILES
set -u
node=$1 matcher=$2 faulty=$3 osklet=$4 osklet_files=$5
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
"$node" "$script" "$matcher" < "$work/cases"
