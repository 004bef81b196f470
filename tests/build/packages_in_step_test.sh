#!/bin/bash
# The package list (tests/packages.txt), which make check and CI install
# from, is in step with what the build and the tests use:
# - every package that make check needs or whose tests skip without it is
#   used by some test: the build's record packages-used.txt names it;
# - the CMake files look for programs and files only through the list
#   (cmake/packages.cmake), never by find_program or find_path of their own;
# - every package that a test's message tells to install is listed.
# usage: packages_in_step_test.sh SOURCE_DIR USED_RECORD
set -u
source_dir=$1 used=$2
list=$source_dir/tests/packages.txt
status=0
fail() {
  echo "$1"
  status=1
}

listed=$(awk '!/^[[:space:]]*(#|$)/ { print $1 }' "$list" | sort)
tested=$(awk '!/^[[:space:]]*(#|$)/ && $2 ~ /^(check|test)(,|$)/ { print $1 }' \
         "$list" | sort)
[ -n "$tested" ] || fail "$list lists no package for the tests"

while read -r package; do
  grep -qxF -- "$package" "$used" ||
    fail "$package is in tests/packages.txt, but nothing in the build uses it"
done <<< "$tested"
while read -r package; do
  [ -z "$package" ] && continue
  grep -qxF -- "$package" <<< "$listed" ||
    fail "$package is used but not in tests/packages.txt"
done < "$used"

# Searches of their own, outside the list's functions.
found=$(cd "$source_dir" &&
  grep -rnE --include=CMakeLists.txt --include='*.cmake' \
    '^[^#]*\<find_(program|path|file|library)[[:space:]]*\(' \
    -- . | grep -v '^\./cmake/packages\.cmake:' | grep -v '^\./build')
if [ -n "$found" ]; then
  fail "look for programs and files through cmake/packages.cmake (tools_package_program, tools_package_path):"
  echo "$found"
fi

# "install NAME..." in what a test says when it skips or fails for want of
# a program.
said=$(cd "$source_dir/tests" &&
  grep -rhoE '(skipped|not found)[^"]*install( [a-z0-9][a-z0-9+.:-]*)+' -- . |
  sed 's/.*install //' | tr ' ' '\n' | sort -u)
[ -n "$said" ] || fail "no test message names a package to install"
while read -r package; do
  [ -z "$package" ] && continue
  grep -qxF -- "$package" <<< "$listed" ||
    fail "a test says to install $package, which is not in tests/packages.txt"
done <<< "$said"

exit $status
