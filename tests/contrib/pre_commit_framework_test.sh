#!/bin/bash
# The repository's .pre-commit-hooks.yaml, tried by the pre-commit
# framework in another repository: `pre-commit try-repo HOOKS osklet`
# fails on a file with faults, naming each as FILE:LINE:COL, passes on
# clean files, leaves other files alone (a Makefile too), and checks the
# staged text. Then the set-up that HOOKS_DOC gives, as written: its
# .pre-commit-config.yaml with the `rev` its `git ls-remote` line prints,
# which `pre-commit run` takes and `pre-commit autoupdate` moves on to a
# newer commit. Last, it leaves out what .oskletignore names. Offline: the
# hook's language is "system", so nothing is downloaded.
# usage: pre_commit_framework_test.sh PRE_COMMIT HOOKS_YAML HOOKS_DOC FAULTY
#        CLEAN TOOL_DIR...
set -u
pre_commit=$1 hooks_yaml=$2 hooks_doc=$3 faulty=$4 clean=$5
shift 5
tool_path=$(IFS=:; echo "$*")
hook_id=osklet
# shellcheck source=framework_repo.sh
. "$(dirname "$0")/framework_repo.sh"

mkdir "$project/src dir"
name="src dir/it's a café.e"
cp "$faulty" "$project/$name"
cp "$clean" "$project/clean.e"
cp "$faulty" "$project/notes.txt"
# A name that ends in "e" but not in ".e", with a tab after text, as a
# Makefile has: not the hook's to check.
printf 'CFLAGS =\t-O2\nall:\n\tcc  -o x x.c\n' > "$project/Makefile"
git -C "$project" add -A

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

# The documented configuration, its placeholders <...> filled in: the
# hooks' repository for the URL, for rev what the documented command says.
config=$(awk '/^```yaml$/ { on = 1; next } on && /^```$/ { exit } on' \
             "$hooks_doc")
command=$(grep -m 1 '^git ls-remote ' "$hooks_doc")
if [ -z "$command" ] || [[ $config != *"rev: <"* ]]; then
  fail "$hooks_doc gives no rev to fill in and no git ls-remote line for it"
else
  rev=$(eval "${command/<*>/\"\$hooks\"}" | awk '{ print $1; exit }')
  printf '%s\n' "$config" |
    sed -e "s|repo: <[^>]*>|repo: $hooks|" -e "s|rev: <[^>]*>|rev: $rev|" \
    > "$project/.pre-commit-config.yaml"
  (cd "$project" && "$pre_commit" run --all-files) > "$work/out" 2>&1
  result=$?
  if [ "$result" -ne 1 ] || ! grep -qxF -- "${faults%%$'\n'*}" "$work/out"; then
    fail "pre-commit run with the documented configuration ended with" \
         "$result, without the faults:"
    cat "$work/out"
  fi
  git -C "$hooks" commit -q --allow-empty -m newer || exit 1
  (cd "$project" && "$pre_commit" autoupdate) > "$work/out" 2>&1 ||
    { fail "pre-commit autoupdate failed:"; cat "$work/out"; }
  grep -qF "rev: $(git -C "$hooks" rev-parse HEAD)" \
       "$project/.pre-commit-config.yaml" ||
    fail "pre-commit autoupdate did not move rev to the newest commit"
fi

# What .oskletignore names is left out, though the framework names it.
printf 'src dir/\n' > "$project/.oskletignore"
git -C "$project" add -A
try 0
grep -q '^osklet layout check\.*Passed$' "$work/out" ||
  fail "the file .oskletignore names was checked: $(cat "$work/out")"
exit $status
