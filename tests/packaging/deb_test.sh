#!/bin/bash
# `cpack -G DEB` makes one .deb whose control fields are filled in, which
# holds exactly the listed files under /usr, whose changelog is of its
# version, whose copyright file is machine-readable, whose description
# names each of its programs, and whose tools run. The listing that
# INSTALL_MD shows, under its `dpkg-deb -c` line, is the package's own
# where the package has osklet-lsp, as the build of that listing has.
# usage: deb_test.sh CPACK CPACK_CONFIG NAME VERSION INSTALL_MD FILE...
set -u
cpack=$1 config=$2 name=$3 version=$4 install_md=$5
shift 5
work=$(mktemp -d "$PWD/deb.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT
"$cpack" -G DEB --config "$config" -B "$work" > "$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; exit 1; }

debs=("$work"/*.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
  echo "expected one .deb in $work, found: ${debs[*]}"
  exit 1
fi
deb=${debs[0]}
status=0
case $(basename "$deb") in
  "${name}_${version}_"*.deb) ;;
  *) echo "unexpected file name $(basename "$deb")"; status=1 ;;
esac

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = "$name" ] || { echo "Package: $(field Package)"; status=1; }
[ "$(field Version)" = "$version" ] || { echo "Version: $(field Version)"; status=1; }
[ "$(field Section)" = devel ] || { echo "Section: $(field Section)"; status=1; }
for f in Maintainer Description Architecture Depends; do
  [ -n "$(field $f)" ] || { echo "the field $f is empty"; status=1; }
done

if ! diff <(printf './usr/%s\n' "$@" | sort) \
          <(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sort); then
  echo "packaged files differ from the list above (< expected, > found)"
  status=1
fi

dpkg-deb -c "$deb" | awk '{print $6}' > "$work/listing" || exit 1
if grep -qx '\./usr/bin/osklet-lsp' "$work/listing"; then
  # The lines of the console block after the `$ dpkg-deb -c` command.
  shown=$(awk '/^\$ dpkg-deb -c / { on = 1; next }
               on && /^(\$ |```)/ { exit }
               on { print }' "$install_md")
  if [ -z "$shown" ]; then
    echo "$install_md shows no listing after a \$ dpkg-deb -c line"
    status=1
  elif ! diff <(echo "$shown" | LC_ALL=C sort) <(LC_ALL=C sort "$work/listing"); then
    echo "$install_md's listing differs from the package's (< shown, > dpkg-deb -c):" \
         "put the package's in its place"
    status=1
  fi
fi

dpkg-deb -x "$deb" "$work/root" || exit 1
# The description names every program the package carries.
description=$(field Description)
for program in "$work"/root/usr/bin/*; do
  program=$(basename "$program")
  grep -qE "(^|[^a-z-])$program([^a-z-]|$)" <<< "$description" ||
    { echo "the description does not name $program"; status=1; }
done
doc=$work/root/usr/share/doc/$name
first=$(zcat "$doc/changelog.gz" | head -n 1)
case $first in
  "$name ($version) "*) ;;
  *) echo "the changelog's first entry is not $name $version: $first"; status=1 ;;
esac
first=$(head -n 1 "$doc/copyright")
case $first in
  Format:\ https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/) ;;
  *) echo "the copyright file is not machine-readable: $first"; status=1 ;;
esac
found=$(printf 'a  b\n' | "$work/root/usr/bin/osklet")
[ "$found" = "-:1:3:double spaces" ] ||
  { echo "packaged osklet printed: $found"; status=1; }
found=$("$work/root/usr/bin/vantrel" a b C | sed -n 3p)
[ "$found" = "class A" ] || { echo "packaged vantrel printed: $found"; status=1; }
exit $status
