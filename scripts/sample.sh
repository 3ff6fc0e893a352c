#!/bin/sh
# Builds qn2areas and converts the sample list samples/QN.BBS into
# build/sample/AREAS.BBS, then shows the result.
set -eu
cd "$(dirname "$0")/.."
. scripts/packages.sh
need_packages cmake make g++

cmake -S . -B build/release -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j "$(nproc)" >/dev/null
mkdir -p build/sample
cd build/sample
../release/qn2areas ../../samples/QN.BBS
echo "--- build/sample/AREAS.BBS:"
cat AREAS.BBS
