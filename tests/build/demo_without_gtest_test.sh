#!/bin/bash
# `make demo` and `make check` in a fresh build folder of a machine without
# GoogleTest and without the JSON library (find_package is told not to
# find the one, the headers' folder is hidden from the other): the demo
# configures, builds only the programs it shows and shows them, and
# osklet-files writes its lines but no report, and osklet-lsp is left out
# with a line naming the package; make check stops with a plain message
# that names the packages to install. Then, as once the JSON library is
# installed, the demo again in the same folder: it builds what the JSON
# library brings, only that, and shows an exchange with osklet-lsp.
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
# Built without optimisation (CMake's build type None: no flags of its
# own): what is tested is what the build finds and makes, which the
# flags do not change, and the compiles take a third less.
flags="-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_IGNORE_PATH=/usr/include"
flags="$flags -DCMAKE_CXX_COMPILER=$compiler -DCMAKE_BUILD_TYPE=None"
status=0
fail() {
  echo "$1"
  status=1
}

demo=$(make -C "$source_dir" demo BUILD="$build" CMAKE_FLAGS="$flags" \
       JOBS=4 2>&1) || fail "make demo failed"
for shown in "class CLOSE_COMMAND" "-:8:17:double spaces" \
             "GoogleTest not found" "nlohmann/json not found" \
             "osklet-lsp is left out of this build: it needs the JSON headers of the Debian package nlohmann-json3-dev."; do
  grep -qF -- "$shown" <<< "$demo" || fail "make demo did not show: $shown"
done
files=$build/osklet-files/osklet-files
report=$("$files" --format=sarif "$source_dir/samples" 2>&1)
[ $? -eq 2 ] && grep -qF "made without the JSON library (nlohmann-json3-dev)" \
  <<< "$report" || fail "osklet-files without JSON: --format=sarif gave: $report"
"$files" --help | grep -qF -- "--format=gnu         write those lines" ||
  fail "osklet-files without JSON: --help does not say it has gnu alone"
# bench/corpus is part of a full build, not of the demo.
[ ! -e "$build/bench/corpus" ] || fail "make demo built more than it shows"
[ ! -e "$build/osklet-lsp/osklet-lsp" ] || fail "make demo built osklet-lsp"

check=$(make -C "$source_dir" check BUILD="$build" CMAKE_FLAGS="$flags" \
        2>&1) && fail "make check passed without the tests"
grep -qF "apt-get install googletest libgtest-dev" <<< "$check" ||
  fail "make check did not name the packages"

if [ $status -ne 0 ]; then
  printf -- '--- make demo\n%s\n--- make check\n%s\n' "$demo" "$check"
fi

# The JSON headers found again: the demo shows the language server too.
# What it built before is not built again.
before=$(find "$build/checker" "$build/generator" -name '*.o' | wc -l)
touch "$work/between"
flags="-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_IGNORE_PATH="
flags="$flags -DCMAKE_CXX_COMPILER=$compiler -DCMAKE_BUILD_TYPE=None"
demo=$(make -C "$source_dir" demo BUILD="$build" CMAKE_FLAGS="$flags" \
       JOBS="$(nproc)" 2>&1) || fail "make demo failed with the JSON headers"
for shown in '"positionEncoding":"utf-16"' '"code":"double-space"' \
             '"kind":"full"' '{"id":3,"jsonrpc":"2.0","result":null}'; do
  grep -qF -- "$shown" <<< "$demo" ||
    { fail "make demo did not show: $shown"; echo "$demo"; }
done
rebuilt=$(find "$build/checker" "$build/generator" -name '*.o' \
          -newer "$work/between" | head -n 3)
[ "$before" -gt 0 ] && [ -z "$rebuilt" ] ||
  fail "the second demo built the checker again: $rebuilt"
[ ! -e "$build/bench/corpus" ] || fail "make demo built more than it shows"
exit $status
