#!/bin/sh
# Builds qn2areas with g++ and with clang, warnings as errors, and runs
# every test against both builds.
set -eu
cd "$(dirname "$0")/.."
. scripts/packages.sh
need_packages cmake make g++ clang libgtest-dev

jobs=$(nproc)
for compiler in g++ clang++; do
    dir=build/test-$compiler
    echo "=== $compiler"
    cmake -S . -B "$dir" -DCMAKE_CXX_COMPILER="$compiler" -DQN2AREAS_WERROR=ON -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$dir" -j "$jobs" >/dev/null
    ctest --test-dir "$dir" -j "$jobs" --output-on-failure
done
