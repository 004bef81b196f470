#!/bin/bash
# Neovim finds the installed compiler file: installed under a fresh prefix,
# whose share/nvim/site Neovim searches as Debian's searches
# /usr/share/nvim/site, it passes vim's own test of the file
# (tests/vim/compiler_test.sh), which is handed no runtime folder of its
# own.
# usage: compiler_test.sh NVIM CMAKE BUILD_DIR FIXTURE TOOL_DIR...
set -u
nvim=$1 cmake=$2 build=$3 fixture=$4
shift 4
here=$(cd "$(dirname "$0")" && pwd)
source "$here/installed.sh"
bash "$here/../vim/compiler_test.sh" "$nvim" "$work/none" "$fixture" "$@"
