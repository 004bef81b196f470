#!/bin/bash
# `cmake --install` puts exactly the listed files under a fresh prefix, with
# the version filled into the manual pages.
# usage: install_test.sh CMAKE BUILD_DIR VERSION FILE...
set -u
cmake=$1 build=$2 version=$3
shift 3
prefix=$(mktemp -d "$PWD/install.XXXXXX") || exit 1
trap 'rm -rf "$prefix"' EXIT
"$cmake" --install "$build" --prefix "$prefix" > /dev/null || exit 1

status=0
if ! diff <(printf '%s\n' "$@" | sort) \
          <(cd "$prefix" && find . -type f | sed 's|^\./||' | sort); then
  echo "installed files differ from the list above (< expected, > found)"
  status=1
fi
for file in "$@"; do
  case $file in
    */osklet|*/vantrel|*/osklet-files|*.exe|*/pre-commit)
      [ -x "$prefix/$file" ] || { echo "$file is not executable"; status=1; } ;;
    *.1|*.1.gz)
      # zcat -f reads a page whether it is gzipped or not.
      if ! zcat -f "$prefix/$file" | head -n 1 | grep -qF " $version\""; then
        echo "$file does not name version $version"
        status=1
      fi
      if zcat -f "$prefix/$file" | grep -n '@[A-Za-z_]*@'; then
        echo "$file keeps unreplaced @...@ names"
        status=1
      fi ;;
  esac
done
exit $status
