#!/bin/bash
# Neovim's own language client with the installed Lua module: osklet-lsp
# starts for a .e buffer on require('osklet').setup(), and every diagnostic
# sits on the byte osklet reports, in the fixture (multibyte letters before
# its faults, a CR LF line), in a copy with CR LF throughout, and in files
# with CRs inside lines, mixed line ends and Mac line ends, before and after
# an edit. The files are installed under a fresh prefix, which Neovim
# finds as Debian's finds /usr/share/nvim/site.
# usage: osklet_lsp_test.sh NVIM CMAKE BUILD_DIR FIXTURE EXPECTED TOOL_DIR...
set -u
nvim=$1 cmake=$2 build=$3 fixture=$4 expected=$5
shift 5
tools=$(IFS=:; echo "$*")
here=$(cd "$(dirname "$0")" && pwd)
source "$here/installed.sh"

# One case: FILE opened in Neovim (with the Ex commands NVIM_CMD before
# it), TYPED typed on LINE right after the first AFTER in it; BEFORE and
# AFTER_LIST are the diagnostics wanted before and after, as
# LINE:COLUMN:MESSAGE in bytes from 1.
status=0
run_case() {
  local name=$1 nvim_cmd=$2 line=$3 after=$4 typed=$5 before=$6 wanted=$7
  rm -f "$work/out"
  (cd "$work" && env -u NVIM_LISTEN_ADDRESS \
     PATH="$tools:$PATH" \
     LSP_OUT="$work/out" LSP_EDITED="$work/edited.e" \
     LSP_COUNT=$(printf '%s\n' "$before" | wc -l) \
     LSP_COUNT_AFTER=$(printf '%s\n' "$wanted" | wc -l) \
     LSP_LINE="$line" LSP_AFTER="$after" LSP_TYPED="$typed" \
     timeout 120 "$nvim" --headless -u NONE -i NONE --cmd "$nvim_cmd" \
       -c "luafile $here/osklet_lsp_test.lua" "$name" \
       < /dev/null > "$work/log" 2>&1)
  local result=$?
  if [ ! -f "$work/out" ]; then
    echo "$name: nvim (status $result) wrote no result:"
    cat "$work/log"
    status=1
    return
  fi
  if ! diff <(printf '%s\n--\n%s\n' "$before" "$wanted") "$work/out"; then
    echo "$name: the diagnostics differ (< wanted, > Neovim); nvim's output:"
    cat "$work/log"
    status=1
  fi
}

# The fixture, and a copy with CR LF throughout (a dos buffer): a second
# space after "Café" on line 4 is one more fault, and the tab after it
# moves on by a byte.
cp "$fixture" "$work/mixed.e"
sed 's/\r*$/\r/' "$fixture" > "$work/crlf.e"
for name in mixed.e crlf.e; do
  cp "$work/$name" "$work/edited.e"
  sed -i '4s/Caf\xc3\xa9/& /' "$work/edited.e"
  run_case "$name" "" 4 "Caf$(printf '\303\251')" " " "$(cat "$expected")" \
    "$(PATH="$tools:$PATH" osklet < "$work/edited.e" | sed 's/^-://')"
done

# A CR is a character of its line, shown as ^M, in a file with an LF: one
# inside a line, and those of a file of mixed line ends (not all CR LF,
# so a unix buffer), with typing right after one. Counted by hand.
tab='tab(s) not at the beginning of line' double='double spaces'
cr=$(printf '\r')
printf 'class STRAY\n\tx\r := 1\t-- a\n\ty\r := 2  -- b\nend\n' > "$work/stray.e"
run_case stray.e "" 3 "$cr" "$(printf '\t')" \
  "2:9:$tab
3:10:$double" "2:9:$tab
3:4:$tab
3:11:$double"
printf 'class ENDS\r\n\tx := 1\r\n\ty := 2\t-- b\n\tz\r := 3  -- c\nend\r\n' \
  > "$work/ends.e"
run_case ends.e "" 2 "$cr" "$(printf '\t-- d')" \
  "3:8:$tab
4:10:$double" "2:9:$tab
3:8:$tab
4:10:$double"
# In a file with no LF at all, read as a mac buffer, each CR ends a line.
printf 'class MAC\rx := 1\ty := 2\rz := 3  -- c\rend\r' > "$work/mac.e"
run_case mac.e "set fileformats=unix,dos,mac" 2 x "$(printf '\t')" \
  "2:7:$tab
3:8:$double" "2:2:$tab
2:8:$tab
3:8:$double"
exit $status
