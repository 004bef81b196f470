# Sourced by the tests of .pre-commit-hooks.yaml, with $pre_commit,
# $hooks_yaml, $hook_id and $tool_path (the tools' folders) set: skips
# without pre-commit, else makes $work (removed at the end), a git of its
# own there (no user or system configuration) with the tools first on
# PATH; $hooks, a repository holding the hooks file, as try-repo clones
# one; and $project, a fresh repository to try the hook in. fail() and
# try() for the checks, $status their outcome.
if [ ! -x "$pre_commit" ]; then
  echo "skipped: install pre-commit"
  exit 77
fi
source "$(dirname "${BASH_SOURCE[0]}")/../support/scratch.sh" framework
export HOME=$work GIT_CONFIG_NOSYSTEM=1 PRE_COMMIT_HOME=$work/cache
export PATH="$tool_path:$PATH"
export GIT_AUTHOR_NAME=test GIT_AUTHOR_EMAIL=test@example.invalid
export GIT_COMMITTER_NAME=test GIT_COMMITTER_EMAIL=test@example.invalid

hooks=$work/hooks
git init -q "$hooks" &&
  cp "$hooks_yaml" "$hooks/.pre-commit-hooks.yaml" &&
  git -C "$hooks" add .pre-commit-hooks.yaml &&
  git -C "$hooks" commit -q -m hooks || exit 1

project=$work/project
git init -q "$project" || exit 1


# try ARGUMENTS... EXPECTED_STATUS: runs try-repo of $hook_id in the
# project, output in $work/out.
try() {
  local expected=${*: -1}
  (cd "$project" && "$pre_commit" try-repo "$hooks" "$hook_id" "${@:1:$#-1}") \
    > "$work/out" 2>&1
  local result=$?
  if [ "$result" -ne "$expected" ]; then
    fail "try-repo $* ended with $result, not $expected:"
    cat "$work/out"
  fi
}
