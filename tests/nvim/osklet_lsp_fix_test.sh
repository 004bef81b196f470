#!/bin/bash
# Neovim's own language client fixes the layout through osklet-lsp, with
# the installed Lua module: vim.lsp.buf.formatting_sync() (format() after
# 0.7), the quick fixes one at a time through vim.ui.select, the fix of
# the whole and the module's format_on_save each give what
# `osklet-files --fix -` gives for the file's bytes, in the fixture
# (multibyte letters before its faults, a CR LF line) and in a copy with
# CR LF throughout.
# usage: osklet_lsp_fix_test.sh NVIM CMAKE BUILD_DIR FIXTURE TOOL_DIR...
set -u
nvim=$1 cmake=$2 build=$3 fixture=$4
shift 4
tools=$(IFS=:; echo "$*")
here=$(cd "$(dirname "$0")" && pwd)
source "$here/installed.sh"

# Runs Neovim on file $1 in LSP_MODE $2, the results in $work/out.
run() {
  rm -rf "$work/out" && mkdir "$work/out" || exit 1
  (cd "$work" && env -u NVIM_LISTEN_ADDRESS PATH="$tools:$PATH" \
     LSP_OUT="$work/out" LSP_MODE="$2" \
     LSP_COUNT=$(PATH="$tools:$PATH" osklet < "$1" | wc -l) \
     LSP_TAB_WIDTH=8 \
     timeout 120 "$nvim" --headless -u NONE -i NONE \
       -c "luafile $here/osklet_lsp_fix_test.lua" "$1" \
       < /dev/null > "$work/log" 2>&1)
  if [ -f "$work/out/error" ]; then
    echo "$1 ($2): $(cat "$work/out/error"); nvim's output:"
    cat "$work/log"
    status=1
    return 1
  fi
}

# Whether file $2 holds the bytes of file $1; says which result differs.
same() {
  if ! cmp -s "$1" "$2"; then
    echo "$3: not the fix (< osklet-files --fix -, > Neovim's buffer):"
    diff <(cat -A "$1") <(cat -A "$2")
    status=1
  fi
}

# The fix of standard input at tab width $1.
fix() {
  PATH="$tools:$PATH" osklet-files --tab-width="$1" --fix -
}

cp "$fixture" "$work/mixed.e"
sed 's/\r*$/\r/' "$fixture" > "$work/crlf.e"
status=0
for name in mixed.e crlf.e; do
  fix 4 < "$work/$name" > "$work/want" || exit 1
  if cmp -s "$work/want" "$work/$name"; then
    echo "$name: the fixture has nothing to fix"
    exit 1
  fi
  for mode in format quick-fixes fix-all; do
    run "$name" $mode && same "$work/want" "$work/out/fixed.e" "$name, $mode"
  done
done

# The module's format_on_save at a tab width of 8, where 4 would give
# other widths.
printf 'x\t--\ty\n        z\n\tw  v\n' > "$work/width.e"
fix 8 < "$work/width.e" > "$work/want"
if cmp -s "$work/want" <(fix 4 < "$work/width.e"); then
  echo "width.e: the same fix at 4 and 8"
  exit 1
fi
if run width.e save; then
  same "$work/want" "$work/width.e" "width.e, written with format_on_save"
fi
exit $status
