#!/bin/bash
# What a newcomer runs from the README before any example works, and a
# default every document repeats:
# - the README's `apt-get install` line comes before `make demo` and names
#   the Debian packages that hold the programs the demo runs (dpkg says
#   which package holds each);
# - its `export PATH=` line, run in a clone whose build is in `build`,
#   makes each tool of the build the one called by name;
# - the README, the Windows README.txt and the manual page give the
#   default number of workers in the words of `osklet-files --help`.
# usage: first_steps_test.sh SOURCE_DIR BUILD_DIR
set -u
source_dir=$1 build=$2
readme=$source_dir/README.md
source "$(dirname "${BASH_SOURCE[0]}")/../support/scratch.sh" first-steps

install_at=$(grep -n -m 1 'apt-get install' "$readme" | cut -d: -f1)
demo_at=$(grep -n -m 1 '^make demo ' "$readme" | cut -d: -f1)
if [ -z "$install_at" ] || [ -z "$demo_at" ] ||
   [ "$install_at" -ge "$demo_at" ]; then
  fail "no apt-get install line before make demo in README.md"
elif ! command -v dpkg-query > /dev/null; then
  echo "(no dpkg-query: the packages of the install line are not checked)"
else
  line=$(sed -n "${install_at}p" "$readme")
  named=" ${line##*apt-get install} "
  # The Makefile runs make and cmake; CMake's default compiler is g++.
  for program in make cmake g++; do
    package=$(dpkg-query -S "/usr/bin/$program" 2> /dev/null | cut -d: -f1)
    if [ -z "$package" ]; then
      fail "dpkg knows no package holding /usr/bin/$program"
    elif [[ $named != *" $package "* ]]; then
      fail "the install line does not name $package, which holds $program:" \
           "$line"
    fi
  done
fi

line=$(grep -m 1 '^export PATH=' "$readme")
if [ -z "$line" ]; then
  fail "no export PATH= line in README.md"
else
  mkdir "$work/clone" && ln -s "$build" "$work/clone/build" || exit 1
  tools="generator/vantrel checker/osklet osklet-files/osklet-files"
  [ -x "$build/osklet-lsp/osklet-lsp" ] && tools="$tools osklet-lsp/osklet-lsp"
  for tool in $tools; do
    found=$(cd "$work/clone" && eval "$line" && command -v "${tool##*/}")
    [ "$found" = "$work/clone/build/$tool" ] ||
      fail "after the README's PATH line, ${tool##*/} is '$found'"
  done
  (cd "$work/clone" && eval "$line" && command -v sh > /dev/null) ||
    fail "the README's PATH line loses the PATH there was"
fi

help=$("$build/osklet-files/osklet-files" --help | tr -s ' \n' '  ')
default=${help#*(default: }
default=${default%%)*}
if [ "$default" = "$help" ] || [ -z "$default" ]; then
  fail "osklet-files --help gives no (default: ...) for -j"
else
  for document in README.md packaging/windows/README.txt.in \
                  man/osklet-files.1.in; do
    tr -s ' \r\n' '   ' < "$source_dir/$document" | grep -qF -- "$default" ||
      fail "$document does not give the default of -j as the help does:" \
           "$default"
  done
fi
exit $status
