#!/bin/bash
# contrib/pre-commit fails closed: when its own machinery fails it refuses
# the commit, with a message, and never lets a faulty text through.
# - machinery: run where git cannot list the staged files (outside any
#   repository), and where it cannot read a staged text (its object gone);
#   with git and osklet-files alone on PATH, it checks as anywhere;
# - no-dev-fd: in a mount namespace without /dev/fd (which leads into
#   /proc, missing on some systems and containers), it checks as anywhere:
#   a faulty text refused, a clean one committed.
# usage: pre_commit_closed_test.sh machinery|no-dev-fd HOOK FAULTY_FIXTURE
#                                  CLEAN_FIXTURE OSKLET_FILES_DIR
set -u
part=$1 hook=$2 faulty=$3 clean=$4 files_dir=$5
source "$(dirname "$0")/hook_repo.sh"
cp "$faulty" "$repo/a.e" && git -C "$repo" add a.e || exit 1

# refused WHAT MESSAGE: the last run, whose output is in $work/out, ended
# with a status other than 0 and said MESSAGE.
refused() {
  [ "$result" -ne 0 ] || fail "$1: the hook let it through"
  grep -qF "$2" "$work/out" || fail "$1: no word of it: $(cat "$work/out")"
}

case $part in
  machinery)
    # Outside any repository git cannot list what is staged.
    mkdir "$work/outside"
    (cd "$work/outside" && GIT_CEILING_DIRECTORIES=$work \
      "$repo/.git/hooks/pre-commit") > "$work/out" 2>&1
    result=$?
    refused "outside a repository" \
            "pre-commit: cannot tell which staged files to check"

    # git, osklet-files and bash are all the hook needs.
    mkdir "$work/bin"
    ln -s "$(command -v git)" "$work/bin/git" &&
      ln -s "$files_dir/osklet-files" "$work/bin/osklet-files" || exit 1
    (cd "$repo" && PATH=$work/bin git commit -q -m test) > "$work/out" 2>&1
    result=$?
    refused "with git and osklet-files alone on PATH" \
            "a.e:$(head -n 1 "${faulty%.e}.expected")"
    [ "$(commits)" -eq 0 ] || fail "a faulty text went in"

    # The staged text's object gone: the index still names the file, which
    # git can no longer show.
    blob=$(git -C "$repo" rev-parse :a.e) &&
      rm "$repo/.git/objects/${blob:0:2}/${blob:2}" || exit 1
    (cd "$repo" && .git/hooks/pre-commit) > "$work/out" 2>&1
    result=$?
    refused "a staged text git cannot show" \
            "pre-commit: cannot check the staged text of a.e"
    ;;
  no-dev-fd)
    # A /dev of its own in a mount namespace: the devices git reads, and no
    # fd (which leads into /proc, missing on some systems; /proc itself
    # stays, which a sanitized build needs). The state the test needs is
    # proven inside the namespace before git runs.
    without_dev_fd() {
      local devices
      devices=$(mktemp -d "$work/dev.XXXXXX") || return 1
      unshare -rm sh -c '
        for d in null zero random urandom; do
          touch "$0/$d" && mount --bind "/dev/$d" "$0/$d" || exit 1
        done
        mount -t tmpfs none /dev || exit 1
        for d in null zero random urandom; do
          touch "/dev/$d" && mount --bind "$0/$d" "/dev/$d" || exit 1
        done
        [ ! -e /dev/fd ] && exec "$@"' "$devices" "$@"
    }
    if ! without_dev_fd true 2> /dev/null; then
      echo "skipped: no mount namespace to take /dev/fd away in" \
           "(unshare -rm failed)"
      exit 77
    fi
    (cd "$repo" && without_dev_fd git commit -q -m test) > "$work/out" 2>&1
    result=$?
    refused "without /dev/fd, a faulty text" \
            "a.e:$(head -n 1 "${faulty%.e}.expected")"
    [ "$(commits)" -eq 0 ] || fail "without /dev/fd, a faulty text went in"
    cp "$clean" "$repo/a.e" && git -C "$repo" add a.e || exit 1
    (cd "$repo" && without_dev_fd git commit -q -m test) > "$work/out" 2>&1 ||
      fail "without /dev/fd, a clean text was refused: $(cat "$work/out")"
    [ "$(commits)" -eq 1 ] || fail "without /dev/fd, a clean text stayed out"
    ;;
  *)
    echo "unknown part: $part"
    exit 2
    ;;
esac
exit $status
