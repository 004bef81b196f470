# Sourced by the Neovim tests, with $nvim, $cmake and $build set: without
# Neovim the test is skipped; otherwise $work is a scratch folder, removed
# at the end, where the build is installed under prefix/ (whose
# share/nvim/site Neovim searches as Debian's searches
# /usr/share/nvim/site), and Neovim has a home of its own in it.
if [ ! -x "$nvim" ]; then
  echo "skipped: install neovim"
  exit 77
fi
source "$(dirname "${BASH_SOURCE[0]}")/../support/own_home.sh"
work=$(mktemp -d "$PWD/nvim.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
"$cmake" --install "$build" --prefix "$work/prefix" > /dev/null || exit 1
own_home "$work/home"
export XDG_DATA_DIRS="$work/prefix/share"
