#!/bin/bash
# The CI step the README showed before osklet-files, kept as it was: the
# per-file loop that bench/run times osklet-files against. Run it from the
# top of a git work tree, with osklet on PATH.
# Fails when a tracked Eiffel file has a layout fault or cannot be checked.
set -o pipefail
status=0
while IFS= read -r -d '' file; do
  found=$(osklet < "$file") || exit 2
  [ -z "$found" ] && continue
  while IFS= read -r line; do
    printf '%s%s\n' "$file" "${line#-}"
  done <<< "$found"
  status=1
done < <(git ls-files -z -- '*.e')
exit $status
