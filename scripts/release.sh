#!/bin/sh
# Builds the downloads of this release into dist/, from a clean copy of the
# committed HEAD, and prints the paths it made, one a line:
#   qn2areas-VERSION.tar.gz         the source, as git archive gives it
#   qn2areas_VERSION_amd64.deb      the Debian package
#   qn2areas-VERSION-win64.zip      qn2areas.exe with its texts, CR LF; the
#                                   README is the users' (doc/readme.txt)
#   dos/QN2AREAS.ZIP                a FreeDOS package (8.3 names, ASCII, CR LF)
#   SHA256SUMS                      for all of the above, as sha256sum -c reads
# The same commit gives the same bytes, wherever and whenever it is built:
# every time is the commit's (SOURCE_DATE_EPOCH), every order sorted, every
# owner 0, every build path mapped away, every binary stripped.
# --dirty builds the working tree as it is, for trying; never for a release.
set -eu
cd "$(dirname "$0")/.."
top=$(pwd)
. scripts/packages.sh
need_packages git cmake make g++ g++-mingw-w64-x86-64-posix g++-multilib binutils-mingw-w64-x86-64 \
    build-essential debhelper dpkg-dev zip groff-base

dirty=
[ "${1:-}" = --dirty ] && dirty=1
if [ -z "$dirty" ] && [ -n "$(git status --porcelain)" ]; then
    echo "release.sh: the working tree has uncommitted changes; commit them, or give --dirty to try" >&2
    exit 1
fi

version=$(sed -n 's/^project(qn2areas VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
export SOURCE_DATE_EPOCH TZ=UTC LC_ALL=C
dist=$top/dist
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
rm -rf "$dist"
mkdir -p "$dist/dos"

# The source: the commit, or with --dirty the tracked files as they are.
name=qn2areas-$version
if [ -z "$dirty" ]; then
    git archive --format=tar --prefix="$name/" HEAD | gzip -n -9 > "$dist/$name.tar.gz"
else
    git ls-files -z -co --exclude-standard | tar --null -T - --transform "s,^,$name/," --sort=name --mtime="@$SOURCE_DATE_EPOCH" \
        --owner=0 --group=0 --numeric-owner -cf - | gzip -n -9 > "$dist/$name.tar.gz"
fi
tar -xzf "$dist/$name.tar.gz" -C "$work"
tree=$work/$name
cd "$tree"

# Text for other systems: CR LF line ends, and for DOS nothing past 7-bit
# ASCII (DOS would show other bytes as its code page's letters).
crlf() { sed 's/$/\r/' "$1"; }
ascii_crlf() { grep -v "$(printf '[\200-\377]')" "$1" | sed 's/$/\r/'; }
manual_text() { groff -man -Tascii -P-cbou man/qn2areas.1; }

# Fixed times and sorted names for a zip of the folder $1, run from its parent.
zip_folder() {
    find "$1" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
    find "$1" | sort | zip -X -q -D "$2" -@
}


# Windows.
cmake -S . -B "$work/windows" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DBUILD_TESTING=OFF \
    -DCMAKE_BUILD_TYPE=Release -DQN2AREAS_REPRODUCIBLE=ON -DQN2AREAS_RELEASE=ON >/dev/null
cmake --build "$work/windows" -j "$(nproc)" >/dev/null
win=$work/win/$name
mkdir -p "$win/samples"
x86_64-w64-mingw32-strip -o "$win/qn2areas.exe" "$work/windows/qn2areas.exe"
crlf doc/readme.txt > "$win/README.txt"
crlf doc/guide.md > "$win/GUIDE.txt"
crlf doc/examples/NIGHTLY.BAT > "$win/NIGHTLY.BAT"
crlf LICENSE > "$win/LICENSE.txt"
manual_text | sed 's/$/\r/' > "$win/qn2areas.txt"
cp samples/QN.BBS "$win/samples/QN.BBS"
(cd "$work/win" && zip_folder "$name" "$dist/$name-win64.zip")

# DOS, as a FreeDOS package: its name from the zip's, which the LSM's matches.
cmake -S . -B "$work/dos" -DCMAKE_TOOLCHAIN_FILE=cmake/msdos.cmake -DCMAKE_BUILD_TYPE=Release \
    -DQN2AREAS_REPRODUCIBLE=ON -DQN2AREAS_RELEASE=ON >/dev/null
cmake --build "$work/dos" -j "$(nproc)" >/dev/null
dos=$work/dospkg
mkdir -p "$dos/APPINFO" "$dos/BIN" "$dos/DOC/QN2AREAS"
cp "$work/dos/QN2AREAS.EXE" "$dos/BIN/QN2AREAS.EXE"
crlf doc/readme.txt > "$dos/DOC/QN2AREAS/README.TXT"
crlf doc/guide.md > "$dos/DOC/QN2AREAS/GUIDE.TXT"
crlf doc/examples/NIGHTLY.BAT > "$dos/DOC/QN2AREAS/NIGHTLY.BAT"
ascii_crlf LICENSE > "$dos/DOC/QN2AREAS/LICENSE.TXT"
manual_text | ascii_crlf /dev/stdin > "$dos/DOC/QN2AREAS/QN2AREAS.TXT"
cp samples/QN.BBS "$dos/DOC/QN2AREAS/QN.BBS"
entered=$(date -d "@$SOURCE_DATE_EPOCH" +%Y-%m-%d)
sed 's/$/\r/' > "$dos/APPINFO/QN2AREAS.LSM" <<LSM
Begin3
Title:          qn2areas
Version:        $version
Entered-date:   $entered
Description:    Converts a Quenmarel area list (QN.BBS) into AREAS.BBS
Keywords:       fidonet, areas.bbs, bbs, echomail, squish, jam
Author:         qn2areas authors
Maintained-by:  qn2areas authors
Platforms:      DOS (386 or later, DOS 3.3 or later), FreeDOS, DOSBox
Copying-policy: MIT
End
LSM
(cd "$dos" && zip_folder APPINFO "$dist/dos/QN2AREAS.ZIP" && zip_folder BIN "$dist/dos/QN2AREAS.ZIP" \
    && zip_folder DOC "$dist/dos/QN2AREAS.ZIP")

# Debian.
deb=$(./scripts/package.sh | tail -n 1)
cp "$deb" "$dist/"

cd "$dist"
sha256sum "$name.tar.gz" "$(basename "$deb")" "$name-win64.zip" dos/QN2AREAS.ZIP > SHA256SUMS
for made in "$name.tar.gz" "$(basename "$deb")" "$name-win64.zip" dos/QN2AREAS.ZIP SHA256SUMS; do
    echo "$dist/$made"
done
