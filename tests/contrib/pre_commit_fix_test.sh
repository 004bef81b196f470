#!/bin/bash
# The repository's second hook, osklet-fix, tried by the pre-commit
# framework in another repository: `pre-commit try-repo HOOKS osklet-fix`
# rewrites a staged file with faults to the fixed text written out here by
# hand and fails, as the framework fails a hook that changed files; then
# passes, the files now clean; fails without changing anything on a fault
# left in a manifest string; leaves other files and what .oskletignore
# names alone. Offline: the hook's language is "system".
# usage: pre_commit_fix_test.sh PRE_COMMIT HOOKS_YAML TOOL_DIR...
set -u
pre_commit=$1 hooks_yaml=$2
shift 2
tool_path=$(IFS=:; echo "$*")
hook_id=osklet-fix
# shellcheck source=framework_repo.sh
. "$(dirname "$0")/framework_repo.sh"

mkdir "$project/src dir"
name="src dir/it's a café.e"
faulty=$'class A\n    f  is\n\t\tdo\t-- x\n\t\tend  \n'
fixed=$'class A\n\tf is\n\t\tdo -- x\n\t\tend\n'
printf '%s' "$faulty" > "$project/$name"
printf '%s' "$faulty" > "$project/notes.txt"
printf 'CFLAGS =\t-O2\nall:\n\tcc  -o x x.c\n' > "$project/Makefile"
cp "$project/Makefile" "$work/Makefile"
git -C "$project" add -A

try --all-files 1
[ "$(cat "$project/$name"; echo .)" = "$fixed." ] ||
  fail "the staged file was not fixed: $(cat -A "$project/$name")"
grep -q 'files were modified by this hook' "$work/out" ||
  fail "the framework did not tell that the hook changed files"
grep -qxF 'fixed 6 faults in 1 file; 0 left' "$work/out" ||
  fail "no summary of the fix: $(cat "$work/out")"
[ "$(cat "$project/notes.txt"; echo .)" = "$faulty." ] ||
  fail "a file not ending in .e was changed"
cmp -s "$project/Makefile" "$work/Makefile" || fail "the Makefile was changed"

git -C "$project" add -A
try --all-files 0
grep -q '^osklet layout fix\.*Passed$' "$work/out" ||
  fail "no line saying the fix passed: $(cat "$work/out")"

# A fault in a string is left: the hook fails, and changes nothing.
printf 'x := "a  b"\n' > "$project/string.e"
git -C "$project" add -A
try --all-files 1
[ "$(cat "$project/string.e")" = 'x := "a  b"' ] ||
  fail "the string was changed"
grep -qxF "string.e:1:9:double spaces" "$work/out" ||
  fail "the fault left was not told: $(cat "$work/out")"
grep -q 'files were modified by this hook' "$work/out" &&
  fail "the framework saw changes where there were none"

# What .oskletignore names is left alone, though the framework names it.
rm "$project/string.e"
printf '%s' "$faulty" > "$project/$name"
printf 'src dir/\n' > "$project/.oskletignore"
git -C "$project" add -A
try --all-files 0
[ "$(cat "$project/$name"; echo .)" = "$faulty." ] ||
  fail "the file .oskletignore names was fixed"
exit $status
