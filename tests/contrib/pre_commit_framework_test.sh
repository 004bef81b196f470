#!/bin/bash
# The repository's .pre-commit-hooks.yaml, tried by the pre-commit
# framework in another repository: `pre-commit try-repo HOOKS osklet`
# fails on a file with faults, naming each as FILE:LINE:COL, passes on
# clean files, leaves other files alone (a Makefile too), checks the
# staged text, and leaves out what .oskletignore names. Offline: the hook's language
# is "system", so nothing is downloaded.
# usage: pre_commit_framework_test.sh PRE_COMMIT HOOKS_YAML FAULTY CLEAN TOOL_DIR...
set -u
pre_commit=$1 hooks_yaml=$2 faulty=$3 clean=$4
shift 4
if [ ! -x "$pre_commit" ]; then
  echo "skipped: install pre-commit"
  exit 77
fi
tool_path=$(IFS=:; echo "$*")
work=$(mktemp -d "$PWD/framework.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
export HOME=$work GIT_CONFIG_NOSYSTEM=1 PRE_COMMIT_HOME=$work/cache
export PATH="$tool_path:$PATH"
export GIT_AUTHOR_NAME=test GIT_AUTHOR_EMAIL=test@example.invalid
export GIT_COMMITTER_NAME=test GIT_COMMITTER_EMAIL=test@example.invalid

# try-repo clones the hook repository: a git repository holding the file.
hooks=$work/hooks
git init -q "$hooks" &&
  cp "$hooks_yaml" "$hooks/.pre-commit-hooks.yaml" &&
  git -C "$hooks" add .pre-commit-hooks.yaml &&
  git -C "$hooks" commit -q -m hooks || exit 1

project=$work/project
git init -q "$project" || exit 1
mkdir "$project/src dir"
name="src dir/it's a café.e"
cp "$faulty" "$project/$name"
cp "$clean" "$project/clean.e"
cp "$faulty" "$project/notes.txt"
# A name that ends in "e" but not in ".e", with a tab after text, as a
# Makefile has: not the hook's to check.
printf 'CFLAGS =\t-O2\nall:\n\tcc  -o x x.c\n' > "$project/Makefile"
git -C "$project" add -A

status=0
fail() { echo "FAIL: $*"; status=1; }

# try ARGUMENTS... EXPECTED_STATUS: runs try-repo in the project, output
# in $work/out.
try() {
  local expected=${*: -1}
  (cd "$project" && "$pre_commit" try-repo "$hooks" osklet "${@:1:$#-1}") \
    > "$work/out" 2>&1
  local result=$?
  if [ "$result" -ne "$expected" ]; then
    fail "try-repo $* ended with $result, not $expected:"
    cat "$work/out"
  fi
}

# The faults of the fixture, LINE:COL:MESSAGE in the file beside it, as
# the file shown under $name gives them.
faults=$(sed "s|^|$name:|" "${faulty%.e}.expected") || exit 1

try --all-files 1
while IFS= read -r line; do
  grep -qxF -- "$line" "$work/out" || fail "the output lacks the line: $line"
done <<< "$faults"
grep -q -e 'clean\.e' -e 'notes\.txt' -e 'Makefile' "$work/out" &&
  fail "the output names a file without faults or not .e"

cp "$clean" "$project/$name"
git -C "$project" add -A
try --all-files 0
grep -q '^osklet layout check\.*Passed$' "$work/out" ||
  fail "no line saying the check passed"

# Without --all-files the staged files are checked, as staged: the faulty
# working copy is put aside while the hook runs.
cp "$faulty" "$project/$name"
try 0
cmp -s "$faulty" "$project/$name" ||
  fail "the working copy was not given back as it was"
git -C "$project" add -A
try 1
grep -qxF -- "${faults%%$'\n'*}" "$work/out" ||
  fail "the staged faulty text was not refused"

# What .oskletignore names is left out, though the framework names it.
printf 'src dir/\n' > "$project/.oskletignore"
git -C "$project" add -A
try 0
grep -q '^osklet layout check\.*Passed$' "$work/out" ||
  fail "the file .oskletignore names was checked: $(cat "$work/out")"
exit $status
