#!/bin/bash
# vim's :compiler osklet, then :make, fills the quickfix list from
# osklet-files: each entry is in the file's buffer at the right line and
# byte column, and :cfirst, :cnext and Enter in :copen go there. The file
# has a name with a space and a quote, then one with colons and digits,
# tabs and UTF-8 text before its faults, and a CR LF line; a compiler's
# line gives no entry. In files that begin with a UTF-8 byte-order mark,
# which vim drops, the entries of line 1 are on the bytes vim holds, for
# :make and :lmake, a file loaded or not; where vim reads the mark as
# text they stay as osklet-files gives them.
# usage: compiler_test.sh VIM RUNTIME_DIR FIXTURE TOOL_DIR...
set -u
vim=$1 runtime=$2 fixture=$3
shift 3
if [ ! -x "$vim" ]; then
  echo "skipped: install vim"
  exit 77
fi
tool_path=$(IFS=:; echo "$*")
here=$(cd "$(dirname "$0")" && pwd)
script=$here/read_quickfix.vim
source "$here/../support/own_home.sh"
work=$(mktemp -d "$PWD/vim.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
own_home "$work/home"
tab='tab(s) not at the beginning of line'
# Byte columns counted by hand; ^I is the tab under the cursor.
expected="entry file 4 32 1 $tab
entry file 5 27 1 double spaces
entry file 6 17 1 $tab
entry file 7 9 1 $tab
entry file 8 16 1 $tab
entry file 8 20 1 double spaces
cfirst file 4 32 ^I
cnext file 5 27  
cnext file 6 17 ^I
cnext file 7 9 ^I
cnext file 8 16 ^I
cnext file 8 20  
enter file 6 17 ^I
foreign valid 0"

# Runs vim on FILE with the vim script SCRIPT: its result, in $work/out,
# must be WANTED; LABEL names the case.
vim_gives() {
  local label=$1 script=$2 file=$3 wanted=$4
  rm -f "$work/out"
  # No vimrc, no viminfo, the runtime path led by the shipped files.
  (cd "$work" && PATH="$tool_path:$PATH" QUICKFIX_OUT="$work/out" \
    "$vim" -N -u NONE -i NONE -es --cmd "set runtimepath^=$runtime" \
      -S "$script" -- "$file" < /dev/null > "$work/log" 2>&1)
  local result=$?
  if [ ! -f "$work/out" ]; then
    echo "$label: vim (status $result) wrote no result:"
    cat "$work/log"
    exit 1
  fi
  if ! diff <(echo "$wanted") "$work/out"; then
    echo "$label: the lists differ (< expected, > vim); vim's output:"
    cat "$work/log"
    status=1
  fi
}

# The second name looks like the start of a diagnostic line itself.
status=0
for name in "it's a café.e" "colon:1:2:x.e"; do
  cp "$fixture" "$work/$name" || exit 1
  vim_gives "$name" "$script" "$name" "$expected"
done
# The marked files: after the mark, a two-byte letter, a tab and a double
# space in line 1. vim holds line 1 without the mark: the tab at byte 3.
for name in marked.e other.e kept.e; do
  printf '\357\273\277\303\251\tx  y\nz  w\n' > "$work/$name" || exit 1
done
marks_expected=
for kind in "qf marked.e" "qf other.e" "ll marked.e"; do
  marks_expected+="$kind 1 3 at 1 3 ^I
$kind 1 6 at 1 6  
$kind 2 3 at 2 3  
"
done
# Where vim reads the file as Latin-1, the mark is text in line 1, and the
# entries stay as osklet-files gives them (in the text vim converts to
# UTF-8, bytes 6 and 9 are the second of the mark's last letter and the
# first of the next).
marks_expected+="kept kept.e 1 6 at 1 6 <bf>
kept kept.e 1 9 at 1 9 <c2>
kept kept.e 2 3 at 2 3  "
vim_gives "marked files" "$(dirname "$script")/read_marks.vim" marked.e \
  "$marks_expected"
exit $status
