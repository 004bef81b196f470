#!/bin/bash
# Every manual page formats without a single groff warning.
# usage: groff_warnings_test.sh GROFF PAGE...
set -u
groff=$1
shift
if [ ! -x "$groff" ]; then
  echo "groff not found: install groff-base"
  exit 1
fi
status=0
for page in "$@"; do
  messages=$("$groff" -man -ww -z "$page" 2>&1)
  result=$?
  if [ "$result" -ne 0 ] || [ -n "$messages" ]; then
    printf '%s: groff status %d\n%s\n' "$page" "$result" "$messages"
    status=1
  fi
done
exit $status
