#!/bin/sh
# Times qn2areas against a plain copy of the same synthetic area list:
# in memory against `dd bs=256K`, on disk against `dd bs=256K conv=fsync`
# (qn2areas syncs its new list too), and against `tr a-z A-Z`; the two of
# each pair run in turn, and the median of the pairs' ratios is reported.
# Then lists of the size sysops have, and the peak memory of qn2areas at
# 1,000,000 and 10,000,000 areas. bench/convert_speed times the conversion
# alone, for each scan the processor has.
# Usage: bench/run.sh [AREAS] [--quick]
#   AREAS    areas in the list (default 1000000, about 55 MB)
#   --quick  skip the peak memory runs on 1,000,000 and 10,000,000 areas
# QN2AREAS_BENCH_DIR: the directory in memory (default /dev/shm);
# QN2AREAS_BENCH_DISK_DIR: the one on disk (default the system's
# temporary directory); QN2AREAS_BENCH_RUNS: pairs run (default 11).
set -eu
cd "$(dirname "$0")/.."
areas=${1:-1000000}
quick=${2:-}
runs=${QN2AREAS_BENCH_RUNS:-11}
. scripts/packages.sh
need_packages cmake make g++

cmake -S . -B build/bench -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/bench -j "$(nproc)" >/dev/null
bin=$(pwd)/build/bench
tools=$bin/bench
memory=${QN2AREAS_BENCH_DIR:-/dev/shm}
[ -d "$memory" ] && [ -w "$memory" ] || memory=${TMPDIR:-/tmp}
disk=${QN2AREAS_BENCH_DISK_DIR:-${TMPDIR:-/tmp}}
work=$(mktemp -d "$memory/qn2areas-bench.XXXXXX")
diskwork=$(mktemp -d "$disk/qn2areas-bench.XXXXXX")
trap 'rm -rf "$work" "$diskwork"' EXIT INT TERM

# One run: prints "seconds peak-KiB". Each works in the directory given.
qn2areas_in() { (cd "$1" && rm -f AREAS.BBS && "$tools/runstat" - /dev/null "$bin/qn2areas" QN.BBS 2>/dev/null); }
dd_in() { (cd "$1" && rm -f copy && "$tools/runstat" - /dev/null dd if=QN.BBS of=copy bs=256K status=none); }
dd_sync_in() { (cd "$1" && rm -f copy && "$tools/runstat" - /dev/null dd if=QN.BBS of=copy bs=256K conv=fsync status=none); }
tr_in() { (cd "$1" && rm -f copy && "$tools/runstat" QN.BBS copy tr a-z A-Z); }
# Over the list it wrote before, which it then reads (up to 4 MiB) first.
qn2areas_over_in() { (cd "$1" && "$tools/runstat" - /dev/null "$bin/qn2areas" QN.BBS 2>/dev/null); }
# Keeping the links of the list there: the run leaves the same list again.
qn2areas_keep_in() { (cd "$1" && "$tools/runstat" - /dev/null "$bin/qn2areas" --keep-links QN.BBS 2>/dev/null); }

# pair NAME GOAL A B DIR: runs A and B in turn in DIR, after one warm-up
# each, and prints their medians and the median of the ratios A/B.
pair() {
    name=$1 goal=$2 a=$3 b=$4 dir=$5
    "$a" "$dir" > /dev/null
    "$b" "$dir" > /dev/null
    : > "$work/pairs"
    i=0
    while [ "$i" -lt "$runs" ]; do
        ta=$("$a" "$dir")
        tb=$("$b" "$dir")
        echo "$ta $tb" >> "$work/pairs"
        i=$((i + 1))
    done
    awk -v name="$name" -v goal="$goal" '
        { a[NR] = $1; b[NR] = $3; r[NR] = $1 / $3 }
        function median(v, n,   i, j, t) {
            for (i = 2; i <= n; i++) for (j = i; j > 1 && v[j - 1] > v[j]; j--) { t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
            return v[int((n + 1) / 2)]
        }
        END {
            n = NR; ma = median(a, n); mb = median(b, n); mr = median(r, n)
            printf "%-44s %.4f s against %.4f s: ratio %.2f", name, ma, mb, mr
            if (goal != "") printf "  (goal: at most %s)", goal
            printf "\n"
        }' "$work/pairs"
}

"$tools/make_area_list" "$areas" > "$work/QN.BBS"
cp "$work/QN.BBS" "$diskwork/QN.BBS"
bytes=$(wc -c < "$work/QN.BBS")
echo "$areas areas, $(awk -v b="$bytes" 'BEGIN { printf "%.1f", b / 1e6 }') MB; medians of $runs pairs run in turn"
echo "in memory: $memory; on disk: $disk"
pair "in memory, qn2areas / dd bs=256K" 1.0 qn2areas_in dd_in "$work"
pair "in memory, qn2areas / tr a-z A-Z" "" qn2areas_in tr_in "$work"
pair "on disk, qn2areas / dd bs=256K conv=fsync" 1.0 qn2areas_in dd_sync_in "$diskwork"

# AREAS.BBS must hold the header and one line for every area.
lines=$(wc -l < "$diskwork/AREAS.BBS")
if [ "$lines" -ne $((areas + 3)) ]; then
    echo "bench: AREAS.BBS has $lines lines, expected $((areas + 3))" >&2
    exit 1
fi

# Regenerating: over its own earlier output, against a first list; each
# in a directory of its own.
mkdir -p "$work/over" "$work/first" "$work/keep" "$work/plain"
cp "$work/QN.BBS" "$work/over/QN.BBS"
cp "$work/QN.BBS" "$work/first/QN.BBS"
(cd "$work/over" && "$bin/qn2areas" -q QN.BBS 2>/dev/null)
over_run() { qn2areas_over_in "$work/over"; }
first_run() { qn2areas_in "$work/first"; }
pair "over its own output, qn2areas / a first list" "" over_run first_run "$work"
# The cost of that first look alone: the same run with --force, which
# does not read the old list, also replaces a list of the same size.
over_force_run() { (cd "$work/over" && "$tools/runstat" - /dev/null "$bin/qn2areas" --force QN.BBS 2>/dev/null); }
pair "over its own output, qn2areas / with --force" 1.05 over_run over_force_run "$work"

# --keep-links: 100,000 areas with three links each, against a plain run
# of the same source.
"$tools/make_area_list" 100000 > "$work/keep/QN.BBS"
cp "$work/keep/QN.BBS" "$work/plain/QN.BBS"
(cd "$work/keep" && "$bin/qn2areas" -q QN.BBS 2>/dev/null \
    && awk 'NR > 3 { sub(/ \r$/, " 1:2/3 1:2/4 1:2/5 \r") } { print }' AREAS.BBS > linked && mv linked AREAS.BBS)
keep_run() { qn2areas_keep_in "$work/keep"; }
plain_run() { qn2areas_in "$work/plain"; }
pair "100,000 areas, --keep-links / a plain run" 2.0 keep_run plain_run "$work"
set -- $(keep_run)
awk -v kb="$2" 'BEGIN { printf "100,000 areas, --keep-links: qn2areas peak %.1f MiB (goal: at most 8 MiB)\n", kb / 1024 }'
if [ "$(grep -c '1:2/3 1:2/4 1:2/5 ' "$work/keep/AREAS.BBS")" -ne 100000 ]; then
    echo "bench: --keep-links lost links" >&2
    exit 1
fi

# Lists of the size sysops have: in memory against cp, on disk against a
# synced copy.
mkdir -p "$work/small"
"$tools/make_area_list" 5254 > "$work/small/QN.BBS"
cp_in() { (cd "$1" && rm -f copy && "$tools/runstat" - /dev/null cp QN.BBS copy); }
pair "5,254 areas in memory, qn2areas / cp" 1.0 qn2areas_in cp_in "$work/small"
"$tools/make_area_list" 5000 > "$diskwork/QN.BBS"
pair "5,000 areas on disk, qn2areas / dd conv=fsync" 1.0 qn2areas_in dd_sync_in "$diskwork"

if [ "$quick" != --quick ]; then
    for big in 1000000 10000000; do
        "$tools/make_area_list" "$big" > "$work/QN.BBS"
        set -- $(qn2areas_in "$work")
        awk -v n="$big" -v kb="$2" 'BEGIN { printf "%d areas: qn2areas peak %.1f MiB (goal: at most 4 MiB)\n", n, kb / 1024 }'
    done
fi
