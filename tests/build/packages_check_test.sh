#!/bin/bash
# make check's first step (tests/packages check) with the real dpkg, on a
# list of packages that no machine has besides dpkg itself: the missing
# ones that make check needs come in one apt-get line and stop it, those
# whose tests are skipped come in lines of their own, the ones marked lean
# without their recommended packages. With nothing missing it says nothing.
# usage: packages_check_test.sh SOURCE_DIR
set -u
source_dir=$1
if ! command -v dpkg-query > /dev/null; then
  echo "skipped: dpkg not found: install dpkg"
  exit 77
fi
work=$(mktemp -d "$PWD/packages.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
script=$source_dir/tests/packages
sudo=
[ "$(id -u)" -eq 0 ] || sudo="sudo "
status=0

cat > "$work/list" <<'LIST'
# a comment, then an empty line

dpkg              check      installed everywhere
absent-one        build      never installed
absent-two        check      never installed
absent-three      test       never installed
absent-four       test,lean  never installed
absent-five       ci         not make check's
absent-six        extra      not make check's
LIST
expected="make check needs these packages, which are not installed:
  ${sudo}apt-get install absent-one absent-two
make check: the tests that need these packages will be skipped:
  ${sudo}apt-get install absent-three
  ${sudo}apt-get install --no-install-recommends absent-four
Install the first ones, then run make check again."
actual=$(sh "$script" --list "$work/list" check)
result=$?
if [ "$actual" != "$expected" ] || [ $result -ne 1 ]; then
  printf -- '--- expected, status 1\n%s\n--- said, status %d\n%s\n' \
    "$expected" $result "$actual"
  status=1
fi

# What CI installs, by need and by its lean mark.
for query in "--lean test:absent-four" "--full build check test:absent-one
absent-two
absent-three" "ci extra:absent-five
absent-six"; do
  options=${query%%:*} expected=${query#*:}
  # shellcheck disable=SC2086
  actual=$(sh "$script" --list "$work/list" missing $options)
  if [ "$actual" != "$expected" ]; then
    printf -- '--- missing %s: expected\n%s\n--- said\n%s\n' "$options" \
      "$expected" "$actual"
    status=1
  fi
done

printf 'dpkg check installed everywhere\n' > "$work/list"
actual=$(sh "$script" --list "$work/list" check)
result=$?
if [ -n "$actual" ] || [ $result -ne 0 ]; then
  printf -- '--- nothing missing, yet (status %d)\n%s\n' $result "$actual"
  status=1
fi
exit $status
