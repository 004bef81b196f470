#!/bin/bash
# eglot with osklet-lsp in a real Emacs, in batch mode with Debian's
# packages loaded (not -Q: elpa-eglot is one of them), osklet.el first on
# the load path: the ERT tests of osklet_test.el named osklet-eglot-*.
# usage: eglot_test.sh EMACS LISP_DIR FIXTURE TOOL_DIR...
set -u
emacs=$1 lisp_dir=$2 fixture=$3
shift 3
if [ ! -x "$emacs" ]; then
  echo "skipped: install emacs-nox"
  exit 77
fi
if ! "$emacs" -batch --eval "(require 'eglot)" > /dev/null 2>&1; then
  echo "skipped: install elpa-eglot"
  exit 77
fi
tool_path=$(IFS=:; echo "$*")
here=$(cd "$(dirname "$0")" && pwd)
tests=$here/osklet_test.el
source "$here/../support/own_home.sh"
work=$(mktemp -d "$PWD/eglot.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
own_home "$work/home"
cp "$lisp_dir/osklet.el" "$work/" || exit 1

PATH="$tool_path:$PATH" OSKLET_TEST_FIXTURE=$fixture TMPDIR=$work \
  "$emacs" -batch -L "$work" -l "$tests" \
  --eval '(ert-run-tests-batch-and-exit "^osklet-eglot-")'
