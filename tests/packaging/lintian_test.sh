#!/bin/bash
# lintian finds nothing in the .deb at its default level: no error and no
# warning tag.
# usage: lintian_test.sh CPACK CPACK_CONFIG LINTIAN
set -u
cpack=$1 config=$2 lintian=$3
if [ ! -x "$lintian" ]; then
  echo "skipped: install lintian"
  exit 77
fi
work=$(mktemp -d "$PWD/lintian.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
"$cpack" -G DEB --config "$config" -B "$work" > "$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; exit 1; }
# lintian says on standard error that root should not run it: not a tag.
tags=$("$lintian" "$work"/*.deb 2> "$work/lintian.err")
result=$?
if [ "$result" -ne 0 ] || [ -n "$tags" ]; then
  printf 'lintian status %d\n%s\n' "$result" "$tags"
  cat "$work/lintian.err"
  exit 1
fi
exit 0
