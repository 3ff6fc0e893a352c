#!/bin/sh
# The cost of qn2areas at the sizes of real lists and beyond, as a table:
# for each size, a regeneration over the list it wrote before (in memory,
# against `dd bs=256K` copying the same source), and `--keep-links` over
# a list whose every area has two links (against that plain regeneration);
# then the same on disk (against `dd bs=256K conv=fsync`, since qn2areas
# syncs its new list too), an old list of 100,000 lines of one tag, the
# DOS program under DOSBox against the DOS program of an earlier commit,
# and the peak memory. The two of each pair run in turn, after a warm-up, and
# the median of the pairs' ratios is reported beside its goal.
# bench/convert_speed times the conversion alone, for each scan.
# Usage: bench/run.sh [LARGEST] [--quick]
#   LARGEST  the largest list in the table (default 1000000 areas, 55 MB)
#   --quick  fewer pairs, and no peak memory run on 10,000,000 areas
# QN2AREAS_BENCH_DIR: the directory in memory (default /dev/shm);
# QN2AREAS_BENCH_DISK_DIR: the one on disk (default the system's
# temporary directory); QN2AREAS_BENCH_DOS=0 leaves out DOS.
set -eu
cd "$(dirname "$0")/.."
largest=${1:-1000000}
quick=${2:-}
. scripts/packages.sh
need_packages cmake make g++ valgrind
dos=${QN2AREAS_BENCH_DOS:-1}
[ "$dos" = 0 ] || need_packages g++-multilib dosbox git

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

# One run in a directory: prints "seconds peak-KiB".
regenerate() { (cd "$1" && "$tools/runstat" - /dev/null "$bin/qn2areas" -q QN.BBS 2>/dev/null); }
first_conversion() { (cd "$1" && rm -f AREAS.BBS && "$tools/runstat" - /dev/null "$bin/qn2areas" -q QN.BBS 2>/dev/null); }
keep_links() { (cd "$1" && "$tools/runstat" - /dev/null "$bin/qn2areas" -q --keep-links QN.BBS 2>/dev/null); }
copy() { (cd "$1" && rm -f copy && "$tools/runstat" - /dev/null dd if=QN.BBS of=copy bs=256K status=none); }
copy_synced() { (cd "$1" && rm -f copy && "$tools/runstat" - /dev/null dd if=QN.BBS of=copy bs=256K conv=fsync status=none); }

# ratio RUNS A DIR_A B DIR_B: runs A and B in turn, after a warm-up of
# each, and prints the median of the ratios A/B, then the medians of A and
# of B in seconds.
ratio() {
    runs=$1 a=$2 adir=$3 b=$4 bdir=$5
    "$a" "$adir" > /dev/null
    "$b" "$bdir" > /dev/null
    : > "$work/pairs"
    i=0
    while [ "$i" -lt "$runs" ]; do
        echo "$("$a" "$adir") $("$b" "$bdir")" >> "$work/pairs"
        i=$((i + 1))
    done
    awk '
        { a[NR] = $1; b[NR] = $3; r[NR] = $1 / $3 }
        function median(v, n,   i, j, t) {
            for (i = 2; i <= n; i++) for (j = i; j > 1 && v[j - 1] > v[j]; j--) { t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
            return v[int((n + 1) / 2)]
        }
        END { printf "%.2f %.4f %.4f\n", median(r, NR), median(a, NR), median(b, NR) }' "$work/pairs"
}

# A directory holding a source of N areas and the list qn2areas made of
# it; with "linked", every area of that list has two links.
prepare() {
    dir=$1 n=$2
    mkdir -p "$dir"
    "$tools/make_area_list" "$n" > "$dir/QN.BBS"
    (cd "$dir" && rm -f AREAS.BBS && "$bin/qn2areas" -q --force QN.BBS 2>/dev/null)
    if [ "${3:-}" = linked ]; then
        awk 'NR > 3 { sub(/ \r$/, " 1:2/3 1:2/4 \r") } { print }' "$dir/AREAS.BBS" > "$dir/linked"
        mv "$dir/linked" "$dir/AREAS.BBS"
    fi
}

# goal N SMALL LARGE: the goal at N areas, SMALL up to 20,000.
goal() { [ "$1" -le 20000 ] && echo "$2" || echo "$3"; }
# Whether "ratio" is within "goal"; no goal, none.
mark() { [ "$2" = none ] || awk -v r="$1" -v g="$2" 'BEGIN { print (r <= g ? "" : "  (missed)") }'; }
# "RATIO (goal at most GOAL)", or the ratio alone where there is no goal.
beside() { [ "$2" = none ] && echo "$1" || echo "$1 (goal at most $2)$(mark "$1" "$2")"; }

echo "medians of pairs run in turn; in memory: $memory, on disk: $disk"
# A regeneration over the list it wrote before finds it unchanged, and
# writes nothing; a first conversion writes the whole list.
printf '%-10s %-34s %-34s %-34s\n' "areas" "regeneration / dd bs=256K" "first conversion / dd bs=256K" \
    "--keep-links / regeneration"
for n in 100 1000 5254 20000 100000 1000000; do
    [ "$n" -le "$largest" ] || break
    runs=11
    [ "$n" -le 20000 ] && runs=31
    [ "$quick" = --quick ] && runs=7
    prepare "$work/plain" "$n"
    prepare "$work/keep" "$n" linked
    kept=$n
    set -- $(ratio "$runs" regenerate "$work/plain" copy "$work/plain")
    plain=$1 plainGoal=$(goal "$n" 1.0 1.25)
    if [ "$(wc -l < "$work/plain/AREAS.BBS")" -ne $((n + 3)) ]; then
        echo "bench: AREAS.BBS of $n areas has the wrong number of lines" >&2
        exit 1
    fi
    mkdir -p "$work/first"
    cp "$work/plain/QN.BBS" "$work/first/QN.BBS"
    set -- $(ratio "$runs" first_conversion "$work/first" copy "$work/first")
    first=$1 firstGoal=$(goal "$n" 0.9 none)
    set -- $(ratio "$runs" keep_links "$work/keep" regenerate "$work/plain")
    keep=$1 keepGoal=$(goal "$n" 1.5 2.0)
    if [ "$(grep -c ' 1:2/3 1:2/4 ' "$work/keep/AREAS.BBS")" -ne "$n" ]; then
        echo "bench: --keep-links lost links at $n areas" >&2
        exit 1
    fi
    printf '%-10s %-34s %-34s %-34s\n' "$n" "$(beside "$plain" "$plainGoal")" "$(beside "$first" "$firstGoal")" \
        "$(beside "$keep" "$keepGoal")"
done

# --keep-links with the source in another order than the old list: 5,000
# areas shuffled, against the same source in the old list's order.
if [ "$largest" -ge 5000 ]; then
    prepare "$work/keep" 5000 linked
    mkdir -p "$work/shuffled"
    awk 'NR % 2 == 1' "$work/keep/QN.BBS" > "$work/shuffled/QN.BBS"
    awk 'NR % 2 == 0' "$work/keep/QN.BBS" >> "$work/shuffled/QN.BBS"
    cp "$work/keep/AREAS.BBS" "$work/shuffled/OLD.BBS"
    cp "$work/keep/AREAS.BBS" "$work/keep/OLD.BBS"
    # Each run finds the old list again, not the one the last run made.
    keep_from_old() { cp "$1/OLD.BBS" "$1/AREAS.BBS" && keep_links "$1"; }
    set -- $(ratio 11 keep_from_old "$work/shuffled" keep_from_old "$work/keep")
    printf -- '--keep-links, 5,000 areas, source shuffled / in order: %s (goal at most 1.5)%s\n' "$1" "$(mark "$1" 1.5)"
fi

# The instructions each run of 20,000 areas takes, counted by valgrind's
# callgrind, free of the machine's noise: the same figure on any machine.
if [ "$largest" -ge 20000 ]; then
    # instructions DIR ARGS...: the instructions a run in DIR takes, in millions.
    instructions() {
        dir=$1
        shift
        (cd "$dir" && valgrind --tool=callgrind --callgrind-out-file=/dev/null "$bin/qn2areas" "$@" 2>&1 >/dev/null) |
            awk '/Collected :/ { printf "%.1f", $NF / 1e6 }'
    }
    prepare "$work/plain" 20000
    prepare "$work/keep" 20000 linked
    mkdir -p "$work/first" "$work/shuffled"
    cp "$work/plain/QN.BBS" "$work/first/QN.BBS"
    rm -f "$work/first/AREAS.BBS"
    awk 'NR % 2 == 1' "$work/keep/QN.BBS" > "$work/shuffled/QN.BBS"
    awk 'NR % 2 == 0' "$work/keep/QN.BBS" >> "$work/shuffled/QN.BBS"
    cp "$work/keep/AREAS.BBS" "$work/shuffled/AREAS.BBS"
    regeneration=$(instructions "$work/plain" -q QN.BBS)
    first=$(instructions "$work/first" -q QN.BBS)
    keeping=$(instructions "$work/keep" -q --keep-links QN.BBS)
    shuffled=$(instructions "$work/shuffled" -q --keep-links QN.BBS)
    over=$(awk -v a="$shuffled" -v b="$keeping" 'BEGIN { printf "%.2f", a / b }')
    echo "instructions, 20,000 areas (millions; callgrind):"
    printf '  regeneration over an unchanged list: %s (goal at most 4)%s\n' "$regeneration" "$(mark "$regeneration" 4)"
    printf '  first conversion: %s (goal at most 4)%s\n' "$first" "$(mark "$first" 4)"
    printf '  --keep-links over an unchanged list, two links an area: %s (goal at most 10)%s\n' "$keeping" \
        "$(mark "$keeping" 10)"
    printf '  --keep-links, source shuffled: %s, %s times the same in order (goal at most 2)%s\n' "$shuffled" "$over" \
        "$(mark "$over" 2)"
fi

# On disk, where the new list and its directory are synced.
for n in 5000 1000000; do
    [ "$n" -le "$largest" ] || break
    prepare "$diskwork" "$n"
    set -- $(ratio 11 regenerate "$diskwork" copy_synced "$diskwork")
    printf 'on disk, %s areas, regeneration / dd conv=fsync: %s (goal at most 1.25)%s\n' "$n" "$1" "$(mark "$1" 1.25)"
done

# An old list of 100,000 lines of one tag (with the same links, which
# merge into one line), which the source lists once, against 100,000
# distinct areas that it lists.
if [ "$largest" -ge 100000 ]; then
    prepare "$work/keep" 100000 linked
    kept=100000
    mkdir -p "$work/repeated"
    "$tools/make_area_list" 100000 > "$work/repeated/QN.BBS"
    printf 'c:\\bbs\\one  ONE.ECHO  msg\r\n' >> "$work/repeated/QN.BBS"
    awk 'NR <= 3 { print; next } { print "C:\\BBS\\ONE ONE.ECHO 1:2/3 1:2/4\r" }' "$work/keep/AREAS.BBS" \
        > "$work/repeated/OLD.BBS"
    # Each run finds the old list again, not the one the last run made.
    keep_repeated() { cp "$1/OLD.BBS" "$1/AREAS.BBS" && keep_links "$1"; }
    set -- $(ratio 5 keep_repeated "$work/repeated" keep_links "$work/keep")
    printf -- '--keep-links, 100,000 lines of one tag / of distinct tags: %s (%s s)\n' "$1" "$2"
fi

# DOS: the program under DOSBox, at the fixed pace of a slow 386 (3,000
# cycles a millisecond), so that the program's own time outweighs the
# emulator's start, which is taken off: a regeneration and --keep-links
# over 1,051 areas, against the DOS program of ef2fb51, the last commit
# before the conversion's work on one core, built from the same clone.
dos_reference=ef2fb51
if [ "$dos" != 0 ] && ! git cat-file -e "$dos_reference^{commit}" 2>/dev/null; then
    echo "DOS: left out, as this clone lacks commit $dos_reference"
    dos=0
fi
if [ "$dos" != 0 ]; then
    cmake --no-warn-unused-cli -S . -B build/bench-dos -DCMAKE_TOOLCHAIN_FILE=cmake/msdos.cmake -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build build/bench-dos -j "$(nproc)" >/dev/null
    reference=build/bench-dos-$dos_reference
    if [ ! -f "$reference/source/CMakeLists.txt" ]; then
        rm -rf "$reference"
        mkdir -p "$reference/source"
        git archive "$dos_reference" | tar -xf - -C "$reference/source"
    fi
    cmake --no-warn-unused-cli -S "$reference/source" -B "$reference/build" -DCMAKE_TOOLCHAIN_FILE=cmake/msdos.cmake \
        -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$reference/build" -j "$(nproc)" >/dev/null
    dos_now=$(pwd)/build/bench-dos/QN2AREAS.EXE
    dos_before=$(pwd)/$reference/build/QN2AREAS.EXE
    dos_launcher=$(pwd)/tests/dos/dosbox-run
    export QN2AREAS_DOS_CYCLES="fixed 3000" SDL_VIDEODRIVER=dummy
    dos_seconds() { "$tools/runstat" /dev/null /dev/null "$dos_launcher" "$@" | cut -d' ' -f1; }
    # The emulator's start: the median of three runs that only print the version.
    dos_start=$(for i in 1 2 3; do dos_seconds "$dos_now" --version; done | sort -n | sed -n 2p)
    # One run in a directory, as "ratio" takes it: its seconds past the start.
    past_start() { awk -v s="$dos_start" '{ printf "%.4f 0\n", $1 - s }'; }
    dos_regenerate_now() { (cd "$1" && dos_seconds "$dos_now" -q QN.BBS | past_start); }
    dos_regenerate_before() { (cd "$1" && dos_seconds "$dos_before" -q QN.BBS | past_start); }
    # Each --keep-links run finds the old list again, not the one the last run made.
    dos_keep_now() { (cd "$1" && cp OLD.BBS AREAS.BBS && dos_seconds "$dos_now" -q --keep-links QN.BBS | past_start); }
    dos_keep_before() { (cd "$1" && cp OLD.BBS AREAS.BBS && dos_seconds "$dos_before" -q --keep-links QN.BBS | past_start); }
    prepare "$work/dos" 1051
    prepare "$work/doskeep" 1051 linked
    cp "$work/doskeep/AREAS.BBS" "$work/doskeep/OLD.BBS"
    dos_runs=5
    [ "$quick" = --quick ] && dos_runs=3
    set -- $(ratio "$dos_runs" dos_regenerate_now "$work/dos" dos_regenerate_before "$work/dos")
    printf 'DOS, 1,051 areas, regeneration / the DOS program of %s: %s (%s s against %s s; goal at most 1.0)%s\n' \
        "$dos_reference" "$1" "$2" "$3" "$(mark "$1" 1.0)"
    set -- $(ratio "$dos_runs" dos_keep_now "$work/doskeep" dos_keep_before "$work/doskeep")
    printf 'DOS, 1,051 areas, --keep-links / the DOS program of %s: %s (%s s against %s s; goal at most 1.0)%s\n' \
        "$dos_reference" "$1" "$2" "$3" "$(mark "$1" 1.0)"
    if [ "$(grep -c ' 1:2/3 1:2/4 ' "$work/doskeep/AREAS.BBS")" -ne 1051 ]; then
        echo "bench: the DOS program lost links" >&2
        exit 1
    fi
fi

set -- $(keep_links "$work/keep")
awk -v kb="$2" -v n="$kept" 'BEGIN { printf "peak memory, --keep-links at %d areas: %.1f MiB (goal at most 8 MiB at 100000)\n", n, kb / 1024 }'
if [ "$quick" != --quick ]; then
    "$tools/make_area_list" 10000000 > "$work/plain/QN.BBS"
    rm -f "$work/plain/AREAS.BBS"
    set -- $(regenerate "$work/plain")
    awk -v kb="$2" 'BEGIN { printf "peak memory, 10,000,000 areas: %.1f MiB (goal at most 4 MiB)\n", kb / 1024 }'
fi
