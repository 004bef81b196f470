#!/bin/sh
# Runs a test script with Debian's python3, not one earlier on PATH, whose
# packages (python3-jsonschema) the tests use; skipped without it.
# usage: python.sh SCRIPT ARGUMENT...
if [ ! -x /usr/bin/python3 ]; then
  echo "skipped: install python3"
  exit 77
fi
exec /usr/bin/python3 "$@"
