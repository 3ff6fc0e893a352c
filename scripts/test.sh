#!/bin/sh
# Builds and checks everything, warnings as errors:
#   the g++ build and all tests against it;
#   a clang build under AddressSanitizer and UndefinedBehaviorSanitizer,
#   and all tests against it;
#   clang-tidy and cppcheck on the project's sources;
#   the fuzzer, for a bounded time (QN2AREAS_FUZZ_SECONDS, default 60);
#   the benchmark, once at a small size.
set -eu
cd "$(dirname "$0")/.."
. scripts/packages.sh
need_packages cmake make g++ clang libclang-rt-14-dev libgtest-dev clang-tidy cppcheck

jobs=$(nproc)
step() { printf '\n=== %s\n' "$*"; }

configure_and_test() {
    dir=$1
    shift
    cmake -S . -B "$dir" -DQN2AREAS_WERROR=ON -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
    cmake --build "$dir" -j "$jobs" >/dev/null
    ctest --test-dir "$dir" -j "$jobs" --output-on-failure
}

step "g++ build and tests"
configure_and_test build/test-gcc -DCMAKE_CXX_COMPILER=g++

step "clang build under ASan and UBSan, and tests"
configure_and_test build/test-clang-sanitize -DCMAKE_CXX_COMPILER=clang++ -DQN2AREAS_SANITIZE=ON \
    -DQN2AREAS_FUZZ=ON -DCMAKE_EXPORT_COMPILE_COMMANDS=ON

step "clang-tidy"
git ls-files 'src/*.cpp' 'bench/*.cpp' 'tests/*.cpp' | grep -v -e '/fuzz/' -e '_windows\.cpp$' |
    xargs -P "$jobs" -n 1 clang-tidy -p build/test-clang-sanitize --quiet 2>/dev/null
echo "clang-tidy: clean"

step "cppcheck"
cppcheck --enable=warning,performance,portability --std=c++20 --library=googletest --library=posix \
    --error-exitcode=1 --inline-suppr --quiet -I src -I tests src bench tests
echo "cppcheck: clean"

step "fuzzing for ${QN2AREAS_FUZZ_SECONDS:-60} s"
# New inputs go to a scratch folder; a finding is written to build/fuzz/.
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
mkdir -p build/fuzz
if ! build/test-clang-sanitize/tests/fuzz/area_list_fuzz -max_total_time="${QN2AREAS_FUZZ_SECONDS:-60}" \
    -max_len=4096 -print_final_stats=1 -artifact_prefix=build/fuzz/ "$corpus" tests/fuzz/corpus \
    > build/fuzz/log 2>&1; then
    tail -n 40 build/fuzz/log
    echo "fuzzing found a fault; the input is in build/fuzz/" >&2
    exit 1
fi
grep -E '^(Done|stat::number_of_executed_units)' build/fuzz/log || true

step "benchmark at 20,000 areas"
bench/run.sh 20000 --quick
