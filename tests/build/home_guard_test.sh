#!/bin/bash
# make check's guard of the user's home (tests/home-guard): a command that
# writes into HOME, or into an XDG folder the user has set, is caught and
# its files named; one that keeps to a home of its own (own_home) passes
# with its status.
# usage: home_guard_test.sh SOURCE_DIR
set -u
source_dir=$1
guard=$source_dir/tests/home-guard
source "$(dirname "${BASH_SOURCE[0]}")/../support/scratch.sh" home-guard

writes='mkdir -p "$HOME/.config/menus" && touch "${XDG_CACHE_HOME:-$HOME/.cache}"'
out=$(XDG_CACHE_HOME=$work/users-cache bash "$guard" "$work/home" \
        sh -c "$writes" 2>&1)
result=$?
[ "$result" -eq 1 ] || fail "a command that wrote into HOME: status $result"
grep -qxF "  ~/.config/menus" <<< "$out" || fail "~/.config/menus not named: $out"
grep -qxF "  ~/.cache" <<< "$out" ||
  fail "the user's XDG_CACHE_HOME was not put under the guarded HOME: $out"
[ ! -e "$work/users-cache" ] || fail "the user's XDG_CACHE_HOME was written"

out=$(bash "$guard" "$work/home" bash -c \
        'source "$1" && own_home "$2" && mkdir -p "$XDG_CACHE_HOME/nvim" && exit 3' \
        sh "$source_dir/tests/support/own_home.sh" "$work/own" 2>&1)
result=$?
[ "$result" -eq 3 ] && [ -z "$out" ] ||
  fail "a command with a home of its own: status $result, said: $out"
[ -d "$work/own/.cache/nvim" ] || fail "own_home gave no XDG_CACHE_HOME"
exit $status
