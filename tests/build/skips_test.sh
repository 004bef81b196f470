#!/bin/bash
# Where the machine lacks what a test needs, the test skips and says what
# to do; it does not fail. Each test binary named runs whole in a mount
# namespace whose /dev/pts is an empty folder (a chroot or container
# without devpts): every test passes or skips, and the terminal tests say
# why. Then the test of an unreadable folder, in a build tree under a
# 0700 folder, where nobody (as whom root runs it) cannot reach it: it
# skips, saying that the tree must be readable by nobody.
# usage: skips_test.sh OSKLET_FILES_E2E_TESTS TEST_BINARY...
set -u
files_tests=$1
shift
if [ "$(id -u)" -ne 0 ] || ! unshare --mount true 2> /dev/null; then
  echo "skipped: hiding /dev/pts takes root (unshare --mount)"
  exit 77
fi
source "$(dirname "${BASH_SOURCE[0]}")/../support/scratch.sh" skips

for binary in "$@"; do
  name=$(basename "$binary")
  # unshare makes the namespace's mounts private: the host keeps its pts.
  TEST_TMPDIR=$work unshare --mount sh -c \
    'mount -t tmpfs -o size=1m none /dev/pts && exec "$@"' sh "$binary" \
    > "$work/$name.log" 2>&1
  result=$?
  if [ "$result" -ne 0 ]; then
    fail "$name without /dev/pts ended with status $result:"
    grep -e '^\[  FAILED' -e 'Failure' -e 'unknown file' "$work/$name.log"
  elif ! grep -q "no pseudo-terminal to be had here" "$work/$name.log"; then
    fail "$name without /dev/pts skipped no test for want of a terminal"
  fi
done

mkdir -m 700 "$work/private" || exit 1
TEST_TMPDIR=$work/private "$files_tests" \
  --gtest_filter=OskletFiles.TellsAFolderThatCannotBeRead \
  > "$work/private.log" 2>&1
result=$?
if [ "$result" -ne 0 ] || ! grep -q '^\[  SKIPPED \]' "$work/private.log" ||
   ! grep -q "the build tree must be readable by nobody" "$work/private.log"
then
  fail "the unreadable-folder test under a 0700 folder (status $result)" \
       "did not skip saying what to do:"
  cat "$work/private.log"
fi
exit $status
