#!/bin/bash
# Neovim's own language client with the installed Lua module: osklet-lsp
# starts for a .e buffer on require('osklet').setup(), and every diagnostic
# sits on the byte osklet reports, in the fixture (multibyte letters before
# its faults, a CR LF line) and in a copy with CR LF throughout, before and
# after an edit. The files are installed under a fresh prefix, which Neovim
# finds as Debian's finds /usr/share/nvim/site.
# usage: osklet_lsp_test.sh NVIM CMAKE BUILD_DIR FIXTURE EXPECTED TOOL_DIR...
set -u
nvim=$1 cmake=$2 build=$3 fixture=$4 expected=$5
shift 5
tools=$(IFS=:; echo "$*")
here=$(cd "$(dirname "$0")" && pwd)
source "$here/installed.sh"

cp "$fixture" "$work/mixed.e"
sed 's/\r*$/\r/' "$fixture" > "$work/crlf.e"
status=0
for name in mixed.e crlf.e; do
  rm -f "$work/out"
  (cd "$work" && env -u NVIM_LISTEN_ADDRESS \
     PATH="$tools:$PATH" \
     LSP_OUT="$work/out" LSP_EDITED="$work/edited.e" \
     LSP_COUNT=$(wc -l < "$expected") \
     timeout 120 "$nvim" --headless -u NONE -i NONE \
       -c "luafile $here/osklet_lsp_test.lua" "$name" \
       < /dev/null > "$work/log" 2>&1)
  result=$?
  if [ ! -f "$work/out" ]; then
    echo "$name: nvim (status $result) wrote no result:"
    cat "$work/log"
    status=1
    continue
  fi
  want=$({ cat "$expected"; echo --; PATH="$tools:$PATH" osklet < "$work/edited.e" |
           sed 's/^-://'; })
  if ! diff <(echo "$want") "$work/out"; then
    echo "$name: the diagnostics differ (< osklet, > Neovim); nvim's output:"
    cat "$work/log"
    status=1
  fi
done
exit $status
