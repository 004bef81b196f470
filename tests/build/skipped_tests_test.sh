#!/bin/bash
# make check's list of skipped tests (tests/skipped-tests), on the report
# of a real ctest run: a script that skips with status 77, a GoogleTest
# program that skips with a reason of two lines, and a test that passes.
# usage: skipped_tests_test.sh CMAKE CTEST SOURCE_DIR SKIP_FIXTURE
set -u
cmake=$1 ctest=$2 source_dir=$3 fixture=$4
work=$(mktemp -d "$PWD/skipped.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
cat > "$work/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.25)
project(skipping NONE)
enable_testing()
add_test(NAME script_skips
         COMMAND sh -c "echo 'skipped for want of foo-tool'; exit 77")
set_tests_properties(script_skips PROPERTIES SKIP_RETURN_CODE 77)
add_test(NAME gtest_skips COMMAND "$fixture")
set_tests_properties(gtest_skips PROPERTIES
                     SKIP_REGULAR_EXPRESSION "\\\\[  SKIPPED \\\\]")
add_test(NAME passes COMMAND true)
CMAKE
"$cmake" -S "$work" -B "$work/build" > "$work/log" 2>&1 || { cat "$work/log"; exit 1; }
"$ctest" --test-dir "$work/build" --output-junit "$work/report.xml" \
  > "$work/log" 2>&1 || { cat "$work/log"; exit 1; }

expected="Skipped tests and why:
  script_skips: skipped for want of foo-tool
  gtest_skips: no frobnicator here:
    install frobnicator"
actual=$(bash "$source_dir/tests/skipped-tests" "$work/report.xml")
if [ "$actual" != "$expected" ]; then
  printf -- '--- expected\n%s\n--- listed\n%s\n' "$expected" "$actual"
  exit 1
fi

# A run where nothing was skipped lists nothing.
"$ctest" --test-dir "$work/build" -R passes --output-junit "$work/clean.xml" \
  > "$work/log" 2>&1 || { cat "$work/log"; exit 1; }
actual=$(bash "$source_dir/tests/skipped-tests" "$work/clean.xml")
if [ -n "$actual" ]; then
  printf -- '--- listed for a run without skips\n%s\n' "$actual"
  exit 1
fi
