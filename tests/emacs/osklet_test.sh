#!/bin/bash
# osklet.el in a real Emacs, in batch mode: it byte-compiles without a
# warning, then the ERT tests of osklet_test.el whose names match SELECTOR
# run with the tools first on PATH.
# usage: osklet_test.sh EMACS LISP_DIR FIXTURE SELECTOR TOOL_DIR...
set -u
emacs=$1 lisp_dir=$2 fixture=$3 selector=$4
shift 4
if [ ! -x "$emacs" ]; then
  echo "skipped: install emacs-nox"
  exit 77
fi
tool_path=$(IFS=:; echo "$*")
here=$(cd "$(dirname "$0")" && pwd)
tests=$here/osklet_test.el
source "$here/../support/own_home.sh"
work=$(mktemp -d "$PWD/emacs.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
own_home "$work/home"
cp "$lisp_dir/osklet.el" "$work/" || exit 1

"$emacs" -batch -Q --eval '(setq byte-compile-error-on-warn t)' \
  -f batch-byte-compile "$work/osklet.el" || exit 1

PATH="$tool_path:$PATH" OSKLET_TEST_FIXTURE=$fixture TMPDIR=$work \
  "$emacs" -batch -Q -L "$work" -l "$tests" \
  --eval "(ert-run-tests-batch-and-exit \"$selector\")"
