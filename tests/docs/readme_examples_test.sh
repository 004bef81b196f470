#!/bin/bash
# Runs the README's examples that are marked "<!-- checked example -->" and
# compares what each "$ command" prints, standard error included, with the
# lines the README shows under it. The commands run in order in a scratch
# folder holding a copy of samples/, with the tools first on PATH.
# usage: readme_examples_test.sh SOURCE_DIR TOOL_DIR...
set -u
source_dir=$1
shift
tool_path=$(IFS=:; echo "$*")
work=$(mktemp -d "$PWD/readme.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
cp -R "$source_dir/samples" "$work/" || exit 1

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
    printf 'README.md:%d: $ %s\n--- shown\n%s\n--- printed\n%s\n' \
      "$command_line" "$command" "$expected" "$actual"
    status=1
  fi
  command=
  expected=
}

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
        printf 'README.md:%d: a checked example must be a console block\n' \
          "$number"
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
done < "$source_dir/README.md"

if [ "$state" != text ]; then
  echo "README.md: the last checked example is not closed"
  status=1
fi
if [ "$examples" -eq 0 ]; then
  echo "README.md: no checked example found"
  status=1
fi
echo "$examples commands checked"
exit $status
