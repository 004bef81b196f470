#!/bin/bash
# Neovim finds the installed compiler file: under a fresh prefix's
# share/nvim/site (which Neovim searches as Debian's searches
# /usr/share/nvim/site), :compiler osklet, then :make, fills the quickfix
# list from osklet-files with each entry at the byte it names, and
# :cfirst, :cnext and Enter in :copen go there.
# usage: compiler_test.sh NVIM CMAKE BUILD_DIR FIXTURE EXPECTED TOOL_DIR...
set -u
nvim=$1 cmake=$2 build=$3 fixture=$4 expected=$5
shift 5
if [ ! -x "$nvim" ]; then
  echo "skipped: install neovim"
  exit 77
fi
tools=$(IFS=:; echo "$*")
script=$(cd "$(dirname "$0")/../vim" && pwd)/read_quickfix.vim
work=$(mktemp -d "$PWD/nvim.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
"$cmake" --install "$build" --prefix "$work/prefix" > /dev/null || exit 1
name="it's a café.e"
cp "$fixture" "$work/$name" || exit 1

(cd "$work" && env -u NVIM_LISTEN_ADDRESS \
   XDG_DATA_DIRS="$work/prefix/share" XDG_CONFIG_HOME="$work/config" \
   XDG_DATA_HOME="$work/data" XDG_STATE_HOME="$work/state" \
   PATH="$tools:$PATH" QUICKFIX_OUT="$work/out" \
   timeout 120 "$nvim" --headless -u NONE -i NONE -S "$script" -- "$name" \
   < /dev/null > "$work/log" 2>&1)
result=$?
if [ ! -f "$work/out" ]; then
  echo "nvim (status $result) wrote no result:"
  cat "$work/log"
  exit 1
fi

# Each expected LINE:COLUMN:MESSAGE is an entry, then a jump to it; Enter
# on the third line of the quickfix window jumps to the third.
want=$(awk -F: '
  { under = $3 ~ /^tab/ ? "^I" : " "
    entry[NR] = "entry file " $1 " " $2 " 1 " $3
    jump[NR] = "file " $1 " " $2 " " under }
  END {
    for (i = 1; i <= NR; i++) print entry[i]
    for (i = 1; i <= NR; i++) print (i == 1 ? "cfirst " : "cnext ") jump[i]
    print "enter " jump[3] }' "$expected")
if ! diff <(echo "$want") "$work/out"; then
  echo "the quickfix list differs (< expected, > Neovim); nvim's output:"
  cat "$work/log"
  exit 1
fi
