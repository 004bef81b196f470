# Sourced by the tests of contrib/pre-commit, with $hook and $files_dir
# set: skips without git, else makes $work (removed at the end), a git of
# its own there (no user or system configuration) with osklet-files first
# on PATH, and $repo, a fresh repository with the hook
# installed; fail() and commits() for the checks, $status their outcome.
if ! command -v git > /dev/null; then
  echo "skipped: install git"
  exit 77
fi
source "$(dirname "${BASH_SOURCE[0]}")/../support/scratch.sh" hook
export HOME=$work GIT_CONFIG_NOSYSTEM=1 PATH="$files_dir:$PATH"
export GIT_AUTHOR_NAME=test GIT_AUTHOR_EMAIL=test@example.invalid
export GIT_COMMITTER_NAME=test GIT_COMMITTER_EMAIL=test@example.invalid
repo=$work/repo
git init -q "$repo" || exit 1
install -m 755 "$hook" "$repo/.git/hooks/pre-commit" || exit 1

commits() { git -C "$repo" rev-list --count --all; }
