#!/bin/sh
# Times qn2areas against `tr a-z A-Z` on the same synthetic area list.
# Usage: bench/run.sh [AREAS] [--quick]
#   AREAS    areas in the list (default 1000000, about 55 MB)
#   --quick  skip the extra run on 10,000,000 areas
# QN2AREAS_BENCH_DIR picks the directory to work in (default /dev/shm,
# so that the disk's speed doesn't hide the converter's);
# QN2AREAS_BENCH_RUNS the number of timed runs (default 7).
set -eu
cd "$(dirname "$0")/.."
areas=${1:-1000000}
quick=${2:-}
runs=${QN2AREAS_BENCH_RUNS:-7}
. scripts/packages.sh
need_packages cmake make g++

cmake -S . -B build/bench -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/bench -j "$(nproc)" >/dev/null
bin=$(pwd)/build/bench
tools=$bin/bench
base=${QN2AREAS_BENCH_DIR:-/dev/shm}
[ -d "$base" ] && [ -w "$base" ] || base=${TMPDIR:-/tmp}
work=$(mktemp -d "$base/qn2areas-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM
cd "$work"

"$tools/make_area_list" "$areas" > QN.BBS
bytes=$(wc -c < QN.BBS)

# One run of each: prints "seconds peak-KiB".
run_qn2areas() { rm -f AREAS.BBS; "$tools/runstat" - /dev/null "$bin/qn2areas" "$1"; }
run_tr() { rm -f tr.out; "$tools/runstat" QN.BBS tr.out tr a-z A-Z; }

run_qn2areas QN.BBS > /dev/null
run_tr > /dev/null
: > qn.times
: > tr.times
i=0
while [ "$i" -lt "$runs" ]; do
    run_qn2areas QN.BBS >> qn.times
    run_tr >> tr.times
    i=$((i + 1))
done

# AREAS.BBS must hold the header and one line for every area.
lines=$(wc -l < AREAS.BBS)
if [ "$lines" -ne $((areas + 3)) ]; then
    echo "bench: AREAS.BBS has $lines lines, expected $((areas + 3))" >&2
    exit 1
fi

median() { sort -n "$1" | awk '{ t[NR] = $1 } END { print t[int((NR + 1) / 2)] }'; }
peak() { sort -k2 -n "$1" | tail -n 1 | awk '{ print $2 }'; }
report() {
    awk -v name="$1" -v t="$2" -v kb="$3" -v bytes="$bytes" 'BEGIN {
        printf "%-9s median %.4f s  %7.1f MB/s  peak %.1f MiB\n", name, t, bytes / 1e6 / t, kb / 1024 }'
}
qn=$(median qn.times)
tr=$(median tr.times)
echo "$areas areas, $(awk -v b="$bytes" 'BEGIN { printf "%.1f", b / 1e6 }') MB, in $base, median of $runs runs"
report qn2areas "$qn" "$(peak qn.times)"
report tr "$tr" "$(peak tr.times)"
awk -v a="$qn" -v b="$tr" 'BEGIN { printf "ratio qn2areas/tr: %.2f\n", a / b }'

if [ "$quick" != --quick ]; then
    rm -f QN.BBS AREAS.BBS tr.out
    "$tools/make_area_list" 10000000 > BIG.BBS
    set -- $(run_qn2areas BIG.BBS)
    awk -v kb="$2" 'BEGIN { printf "10000000 areas: qn2areas peak %.1f MiB\n", kb / 1024 }'
fi
