#!/bin/bash
# `make demo` and `make check` in a fresh build folder of a machine without
# GoogleTest (find_package is told not to find it): the demo configures,
# builds only the programs it shows and shows them; make check stops with
# a plain message that names the packages to install.
# usage: demo_without_gtest_test.sh SOURCE_DIR CXX_COMPILER
set -u
source_dir=$1
compiler=$2
work=$(mktemp -d "$PWD/demo.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
# This runs under make check: the inner make must not take the outer one's
# job slots for its own.
unset MAKEFLAGS MFLAGS MAKELEVEL
build=$work/build
flags="-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_CXX_COMPILER=$compiler"
status=0
fail() {
  echo "$1"
  status=1
}

demo=$(make -C "$source_dir" demo BUILD="$build" CMAKE_FLAGS="$flags" \
       JOBS=4 2>&1) || fail "make demo failed"
for shown in "class CLOSE_COMMAND" "-:8:17:double spaces" \
             "GoogleTest not found"; do
  grep -qF -- "$shown" <<< "$demo" || fail "make demo did not show: $shown"
done
# bench/corpus is part of a full build, not of the demo.
[ ! -e "$build/bench/corpus" ] || fail "make demo built more than it shows"

check=$(make -C "$source_dir" check BUILD="$build" CMAKE_FLAGS="$flags" \
        2>&1) && fail "make check passed without the tests"
grep -qF "apt-get install googletest libgtest-dev" <<< "$check" ||
  fail "make check did not name the packages"

if [ $status -ne 0 ]; then
  printf -- '--- make demo\n%s\n--- make check\n%s\n' "$demo" "$check"
fi
exit $status
