#!/bin/sh
# Builds the Debian package the Debian way (debhelper, dpkg-buildpackage)
# from a clean copy of this checkout in build/package/, and prints the
# path of the .deb as its last line.
#
# The version has one place, CMakeLists.txt, and the maintainer one,
# debian/control: the package's changelog entry is made from both here.
set -eu
cd "$(dirname "$0")/.."
. scripts/packages.sh
need_packages build-essential debhelper cmake dpkg-dev

version=$(sed -n 's/^project(qn2areas VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
maintainer=$(sed -n 's/^Maintainer: //p' debian/control)
out=build/package
tree=$out/qn2areas-$version
rm -rf "$out"
mkdir -p "$tree"
# What is checked in, without earlier builds.
tar --exclude=./build --exclude=./.git --exclude=./dist -cf - . | tar -xf - -C "$tree"
cat > "$tree/debian/changelog" <<CHANGES
qn2areas ($version) unstable; urgency=medium

  * Release $version.

 -- $maintainer  $(date -R ${SOURCE_DATE_EPOCH:+-d @$SOURCE_DATE_EPOCH})
CHANGES
if ! (cd "$tree" && dpkg-buildpackage -us -uc -b) > "$out/build.log" 2>&1; then
    tail -n 40 "$out/build.log" >&2
    echo "the package did not build; the whole log is in $out/build.log" >&2
    exit 1
fi
echo "$(pwd)/$out/qn2areas_${version}_$(dpkg --print-architecture).deb"
