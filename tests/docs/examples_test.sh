#!/bin/bash
# Runs the examples marked "<!-- checked example -->" in the README and the
# other documents (doc/*.md, bench/README.md) and compares what each
# "$ command" prints, standard error included, with the lines shown under
# it. The commands of each document run in order in a scratch folder
# holding a copy of samples/, with the tools first on PATH.
# usage: examples_test.sh SOURCE_DIR TOOL_DIR...
set -u
source_dir=$1
shift
tool_path=$(IFS=:; echo "$*")
scratch=$(mktemp -d "$PWD/examples.XXXXXX") || exit 1
trap 'rm -rf "$scratch"' EXIT

status=0
examples=0
command=
expected=

finish_command() {
  [ -z "$command" ] && return
  local actual
  # $(...) drops trailing line ends; the shown text loses them too.
  while [ "${expected%$'\n'}" != "$expected" ]; do
    expected=${expected%$'\n'}
  done
  # The C locale, since the README shows the system's messages in English.
  actual=$(cd "$work" && PATH="$tool_path:$PATH" LC_ALL=C bash -c "$command" 2>&1)
  examples=$((examples + 1))
  if [ "$actual" != "$expected" ]; then
    printf '%s:%d: $ %s\n--- shown\n%s\n--- printed\n%s\n' \
      "$document" "$command_line" "$command" "$expected" "$actual"
    status=1
  fi
  command=
  expected=
}

# Checks the examples of one document, in a scratch folder of its own.
check_document() {
  document=$1
  work=$scratch/${document//\//_}
  mkdir "$work" && cp -R "$source_dir/samples" "$work/" || exit 1
  state=text   # text, marked (the marker seen), block (inside its fence)
  number=0
  while IFS= read -r line; do
    number=$((number + 1))
    trimmed=${line#"${line%%[![:space:]]*}"}   # an indented block is allowed
    case $state in
      text)
        [ "$trimmed" = "<!-- checked example -->" ] && state=marked ;;
      marked)
        if [ "$trimmed" = '```console' ]; then
          state=block
          indent=$(( ${#line} - ${#trimmed} ))
        else
          printf '%s:%d: a checked example must be a console block\n' \
            "$document" "$number"
          status=1
          state=text
        fi ;;
      block)
        line=${line:indent}
        if [ "$line" = '```' ]; then
          finish_command
          state=text
        elif [ "${line:0:2}" = '$ ' ]; then
          finish_command
          command=${line:2}
          command_line=$number
        else
          expected+=$line$'\n'
        fi ;;
    esac
  done < "$source_dir/$document"

  if [ "$state" != text ]; then
    echo "$document: the last checked example is not closed"
    status=1
  fi
}

documents=$(cd "$source_dir" && ls README.md doc/*.md bench/README.md)
for document in $documents; do
  check_document "$document"
done

if [ "$examples" -eq 0 ]; then
  echo "no checked example found in $documents"
  status=1
fi
echo "$examples commands checked"

# A newcomer's first page stays short; the details go to doc/.
lines=$(wc -l < "$source_dir/README.md")
if [ "$lines" -ge 300 ]; then
  echo "README.md has $lines lines: keep it under 300, the details in doc/"
  status=1
fi
# Every link to a file of the tree leads to one.
for document in $documents; do
  folder=$(dirname "$source_dir/$document")
  while IFS= read -r target; do
    [ -e "$folder/$target" ] ||
      { echo "$document: the link to $target leads nowhere"; status=1; }
  done < <(grep -oE '\]\([^):#]+[)#]' "$source_dir/$document" |
           sed -E 's/^\]\(//; s/[)#]$//')
done
exit $status
