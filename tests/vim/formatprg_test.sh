#!/bin/bash
# vim's gq through 'formatprg' set as doc/editors.md sets it, osklet-files
# --fix -: gggqG, then :write, leaves the file as `osklet-files --fix -`
# makes its bytes, in the fixture (multibyte letters before its faults, a
# CR LF line, which vim keeps as a ^M of its line), in a copy with CR LF
# throughout (a dos buffer) and at another tab width.
# usage: formatprg_test.sh VIM TOOL_DIR...
set -u
vim=$1 fixture=$2
shift 2
if [ ! -x "$vim" ]; then
  echo "skipped: install vim"
  exit 77
fi
tool_path=$(IFS=:; echo "$*")
source "$(dirname "$0")/../support/own_home.sh"
work=$(mktemp -d "$PWD/vim.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
own_home "$work/home"

cp "$fixture" "$work/mixed.e"
sed 's/\r*$/\r/' "$fixture" > "$work/crlf.e"
printf 'x\t--\ty\n        z\n\tw  v\n' > "$work/width.e"
status=0
for case in "mixed.e 4" "crlf.e 4" "width.e 8"; do
  set -- $case
  name=$1 width=$2
  option="--fix -"
  [ "$width" = 4 ] || option="--tab-width=$width --fix -"
  PATH="$tool_path:$PATH" osklet-files $option < "$work/$name" \
    > "$work/want" || exit 1
  if cmp -s "$work/want" "$work/$name"; then
    echo "$name: nothing to fix"
    exit 1
  fi
  # No vimrc, no viminfo; the spaces of the option escaped as in a vimrc.
  (cd "$work" && PATH="$tool_path:$PATH" \
    "$vim" -N -u NONE -i NONE -es \
      -c "setlocal formatprg=osklet-files\\ ${option// /\\ }" \
      -c 'normal! gggqG' -c 'write' -c 'qall!' "$name" \
      < /dev/null > "$work/log" 2>&1)
  if ! cmp -s "$work/want" "$work/$name"; then
    echo "$name: not the fix (< osklet-files --fix -, > vim's gq):"
    diff <(cat -A "$work/want") <(cat -A "$work/$name")
    cat "$work/log"
    status=1
  fi
done
exit $status
