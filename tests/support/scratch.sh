# Sourced by a test script first: $work, a folder of its own under the
# current one (in the build tree), named NAME.XXXXXX and removed at the
# end; $status, 0 until fail() says what failed.
# usage: source scratch.sh NAME
work=$(mktemp -d "$PWD/$1.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
status=0
fail() {
  echo "FAIL: $*"
  status=1
}
