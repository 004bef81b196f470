#!/bin/bash
# `make demo` and `make check` in a fresh build folder of a machine without
# GoogleTest (find_package is told not to find it): the demo configures,
# builds only the programs it shows and shows them, the language server's
# exchange too; make check stops with a plain message that names the
# packages to install. Then again without the JSON headers either: the
# demo leaves the language server out with a line naming their package,
# and make check names it among the rest.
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
             "GoogleTest not found" '"code":"double-space"' '"kind":"full"'; do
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

# No JSON headers: they are searched for under /usr/include alone.
build=$work/build-bare
flags="$flags -DCMAKE_IGNORE_PATH=/usr/include"
bare=$(make -C "$source_dir" demo BUILD="$build" CMAKE_FLAGS="$flags" \
       JOBS=4 2>&1) || fail "make demo failed without the JSON headers"
for shown in "-:8:17:double spaces" \
             "osklet-lsp is left out of this build: it needs the JSON headers of the Debian package nlohmann-json3-dev."; do
  grep -qF -- "$shown" <<< "$bare" || fail "make demo did not show: $shown"
done
[ ! -e "$build/osklet-lsp" ] || fail "make demo built osklet-lsp anyway"
check=$(make -C "$source_dir" check BUILD="$build" CMAKE_FLAGS="$flags" \
        2>&1) && fail "make check passed without the tests"
grep -qF "apt-get install googletest libgtest-dev nlohmann-json3-dev" \
  <<< "$check" || fail "make check did not name the JSON package"
if [ $status -ne 0 ]; then
  printf -- '--- make demo\n%s\n--- make check\n%s\n' "$bare" "$check"
fi
exit $status
