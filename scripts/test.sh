#!/bin/sh
# Builds and checks everything, warnings as errors:
#   the g++ build and all tests against it, with SSE2 and O_TMPFILE and
#   without either;
#   a clang build under AddressSanitizer and UndefinedBehaviorSanitizer,
#   and all tests against it;
#   clang-tidy and cppcheck on the project's sources;
#   the fuzzer, for a bounded time (QN2AREAS_FUZZ_SECONDS, default 60);
#   the Windows build, cross-compiled with mingw-w64, and the end-to-end
#   tests against it under Wine;
#   the DOS build, and the end-to-end tests against it under DOSBox;
#   the manual page, and the Debian package: built by scripts/package.sh,
#   checked by lintian, installed, tried and removed again (when run as root);
#   the release archives, made twice from the committed HEAD and compared,
#   and the Windows and DOS downloads tried on the sample;
#   the benchmark, once at a small size.
# Every check runs, also after one failed; each failure is named, the last
# line counts them, and the exit status is 1 when any failed.
set -eu
cd "$(dirname "$0")/.."
. scripts/packages.sh
need_packages cmake make g++ clang libclang-rt-14-dev libgtest-dev clang-tidy cppcheck \
    g++-mingw-w64-x86-64-posix wine wine64 man-db groff-base dpkg-dev file \
    build-essential debhelper lintian g++-multilib dosbox git zip unzip strace

jobs=$(nproc)
export WINEPREFIX="$(pwd)/build/wine-prefix" WINEDEBUG=-all
corpus=$(mktemp -d)
cleanup() {
    rm -rf "$corpus"
    wineserver -k 2>/dev/null || true
}
trap cleanup EXIT

# Runs one check, a function of this script, in a process of its own, in
# which any failed command ends the check.
passed=0
failed=0
failures=
check() {
    printf '\n=== %s\n' "$1"
    ( set -e; "$2" ) &
    if wait $!; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        failures="$failures
  $1"
        echo "FAILED: $1" >&2
    fi
}

# The end-to-end tests against another build, through a launcher, in
# parallel shards: each case starts a whole emulator.
e2e_shards() {
    launcher=$1
    program=$2
    shards=$jobs
    [ "$shards" -gt 8 ] && shards=8
    logs=$(mktemp -d)
    pids=
    i=0
    while [ "$i" -lt "$shards" ]; do
        GTEST_TOTAL_SHARDS=$shards GTEST_SHARD_INDEX=$i QN2AREAS_LAUNCHER=$launcher QN2AREAS_PROGRAM=$program \
            build/test-gcc/tests/e2e_tests > "$logs/$i" 2>&1 &
        pids="$pids $!"
        i=$((i + 1))
    done
    shards_failed=0
    for pid in $pids; do
        wait "$pid" || shards_failed=1
    done
    cat "$logs"/* | grep -E -A 6 '^\[  FAILED  \] Run|Failure$' || true
    ok=$(cat "$logs"/* | grep -c '^\[       OK \]' || true)
    skipped=$(cat "$logs"/* | grep -c '^\[  SKIPPED \] .*(' || true)
    # Runs that Wine ended before the program wrote a byte, run again.
    again=$(cat "$logs"/* | grep -c '^run_program: wine ended a run' || true)
    rm -rf "$logs"
    echo "end-to-end under $(basename "$launcher"): $ok passed, $skipped skipped$([ "$again" = 0 ] || echo ", run again where Wine lost the start: $again")"
    [ "$shards_failed" = 0 ] || { echo "end-to-end tests failed under $(basename "$launcher")" >&2; exit 1; }
}

configure_and_test() {
    dir=$1
    shift
    cmake -S . -B "$dir" -DQN2AREAS_WERROR=ON -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
    cmake --build "$dir" -j "$jobs" >/dev/null
    ctest --test-dir "$dir" -j "$jobs" --output-on-failure --no-tests=error
}

gcc_tests() {
    configure_and_test build/test-gcc -DCMAKE_CXX_COMPILER=g++
}

plain_tests() {
    configure_and_test build/test-gcc-plain -DCMAKE_CXX_COMPILER=g++ -DQN2AREAS_NO_SIMD=ON -DQN2AREAS_NAMED_TEMPORARY=ON
}

sanitizer_tests() {
    configure_and_test build/test-clang-sanitize -DCMAKE_CXX_COMPILER=clang++ -DQN2AREAS_SANITIZE=ON \
        -DQN2AREAS_FUZZ=ON -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
}

tidy() {
    # The sources of the Linux build; the fuzzer is built with flags of its own.
    find src bench tests -name '*.cpp' ! -path 'tests/fuzz/*' ! -path 'src/platform/windows/*' ! -path 'src/platform/dos/*' | sort |
        xargs -P "$jobs" -n 1 clang-tidy -p build/test-clang-sanitize --quiet 2>/dev/null
        echo "clang-tidy: clean"
}

static_check() {
    cppcheck --enable=warning,performance,portability --std=c++20 --library=googletest --library=posix \
        --error-exitcode=1 --inline-suppr --quiet -I src -I tests src bench tests
    echo "cppcheck: clean"
}

# New inputs go to a scratch folder; a finding is written to build/fuzz/.
fuzz() {
    mkdir -p build/fuzz
    if ! build/test-clang-sanitize/tests/fuzz/area_list_fuzz -max_total_time="${QN2AREAS_FUZZ_SECONDS:-60}" \
        -max_len=4096 -print_final_stats=1 -artifact_prefix=build/fuzz/ "$corpus" tests/fuzz/corpus \
        > build/fuzz/log 2>&1; then
        tail -n 40 build/fuzz/log
        echo "fuzzing found a fault; the input is in build/fuzz/" >&2
        exit 1
    fi
    grep -E '^(Done|stat::number_of_executed_units)' build/fuzz/log || true
}

windows_tests() {
    cmake -S . -B build/windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DBUILD_TESTING=OFF \
        -DQN2AREAS_WERROR=ON -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build build/windows -j "$jobs" >/dev/null
    file build/windows/qn2areas.exe
    # A first run creates the prefix, with messages of its own; a server kept
    # running makes every later start quick.
    mkdir -p "$WINEPREFIX"
    # (A server already running for this prefix serves as well.)
    wineserver -p 2>/dev/null || true
    wine build/windows/qn2areas.exe >/dev/null 2>&1 || true
    e2e_shards wine "$(pwd)/build/windows/qn2areas.exe"
}

dos_tests() {
    cmake -S . -B build/dos -DCMAKE_TOOLCHAIN_FILE=cmake/msdos.cmake -DQN2AREAS_WERROR=ON \
        -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build build/dos -j "$jobs" >/dev/null
    printf 'build/dos/QN2AREAS.EXE: %s bytes, %s\n' "$(wc -c < build/dos/QN2AREAS.EXE)" "$(head -c 2 build/dos/QN2AREAS.EXE)"
    e2e_shards "$(pwd)/tests/dos/dosbox-run" "$(pwd)/build/dos/QN2AREAS.EXE"
}

manual() {
    warnings=$(groff -man -ww -z man/qn2areas.1 2>&1)
    if [ -n "$warnings" ]; then
        echo "$warnings" >&2
        exit 1
    fi
    man -l man/qn2areas.1 >/dev/null
    # Its text, as the downloads carry it, fits 79 columns.
    if groff -man -Tascii -P-cbou man/qn2areas.1 | awk 'length > 79 { print; wide = 1 } END { exit !wide }'; then
        echo "man/qn2areas.1: lines wider than 79 columns (above)" >&2
        exit 1
    fi
    echo "man/qn2areas.1: no warnings"
}

debian_package() {
    deb=$(./scripts/package.sh | tail -n 1)
    dpkg-deb --info "$deb" | grep -E 'Package|Version|Depends'
    # The completion, the README and the sample list ship with the program.
    # The contents listed into a file first: grep -q stopping early would
    # break dpkg-deb's pipe, and it says so.
    contents=$(mktemp)
    dpkg-deb -c "$deb" > "$contents"
    for shipped in usr/share/bash-completion/completions/qn2areas usr/share/doc/qn2areas/README.md.gz \
        usr/share/doc/qn2areas/readme.txt.gz usr/share/doc/qn2areas/guide.md.gz \
        usr/share/doc/qn2areas/examples/qn2areas.cron usr/share/doc/qn2areas/examples/NIGHTLY.BAT \
        usr/share/doc/qn2areas/examples/QN.BBS; do
        if ! grep -q " \./$shipped\$" "$contents"; then
            echo "$deb lacks /$shipped" >&2
            rm -f "$contents"
            exit 1
        fi
    done
    rm -f "$contents"
    # No error and no warning; informational tags are shown, not failed.
    if ! report=$(lintian --fail-on error,warning --display-info "$deb" 2>&1); then
        printf '%s\n' "$report" >&2
        echo "lintian found errors or warnings in $deb" >&2
        exit 1
    fi
    printf '%s\n' "$report" | grep -v 'running with root privileges' || true
    echo "lintian: no error, no warning"
    if [ "$(id -u)" = 0 ]; then
        if dpkg-query -W qn2areas >/dev/null 2>&1; then
            echo "qn2areas is installed already; not trying the package" >&2
        else
            dpkg -i "$deb" >/dev/null
            status=0
            version=$(cd / && env PATH=/usr/bin:/bin qn2areas --version) || status=$?
            page=$(man -w qn2areas) || status=$?
            dpkg -r qn2areas >/dev/null
            want="qn2areas $(sed -n 's/^project(qn2areas VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)"
            if [ "$status" != 0 ] || [ "$(printf '%s' "$version" | tr -d '\r')" != "$want" ]; then
                echo "the installed qn2areas did not run as it should: $version" >&2
                exit 1
            fi
            echo "installed: $(printf '%s' "$version" | tr -d '\r') from PATH, man page at $page; removed again"
        fi
    else
        echo "not root: the package was built but not installed"
    fi
}

releases() {
    # Two clones of the committed HEAD, in different places, made at different times.
    releases=$(mktemp -d)
    top=$(pwd)
    origin=.
    if ! git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
        # A tree that is no git checkout (an unpacked archive): its files, as
        # one commit of a repository of their own.
        origin=$releases/origin
        mkdir -p "$origin"
        tar --exclude=./build --exclude=./dist -cf - . | tar -xf - -C "$origin"
        (cd "$origin" && git init -q && git add -A \
            && GIT_AUTHOR_DATE=2026-01-01T00:00:00Z GIT_COMMITTER_DATE=2026-01-01T00:00:00Z \
                git -c user.name=qn2areas -c user.email=qn2areas@localhost commit -q -m "the tree tested")
    fi
    git clone -q "$origin" "$releases/one/qn2areas"
    git clone -q "$origin" "$releases/two/copy/qn2areas"
    (cd "$releases/one/qn2areas" && ./scripts/release.sh > ../made.txt)
    sleep 1
    (cd "$releases/two/copy/qn2areas" && ./scripts/release.sh > /dev/null)
    one=$releases/one/qn2areas/dist
    if ! cmp "$one/SHA256SUMS" "$releases/two/copy/qn2areas/dist/SHA256SUMS"; then
        diff "$one/SHA256SUMS" "$releases/two/copy/qn2areas/dist/SHA256SUMS" >&2 || true
        echo "two releases of one commit differ" >&2
        exit 1
    fi
    (cd "$one" && sha256sum -c --quiet SHA256SUMS)
    version=$(sed -n 's/^project(qn2areas VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
    # What the Linux build makes of the sample, to compare each download's with.
    mkdir -p "$releases/linux"
    (cd "$releases/linux" && "$top/build/test-gcc/qn2areas" -q "$top/samples/QN.BBS")
    # Windows: unpacked into a new folder, the sample converted there under Wine.
    mkdir -p "$releases/win"
    (cd "$releases/win" && unzip -q "$one/qn2areas-$version-win64.zip" && cd "qn2areas-$version" \
        && wine qn2areas.exe -q samples/QN.BBS)
    cmp "$releases/linux/AREAS.BBS" "$releases/win/qn2areas-$version/AREAS.BBS"
    # Both downloads hand users their own README, each line ending in one
    # CR LF, never CR CR LF (checked below, once both are unpacked).
    sed 's/$/\r/' doc/readme.txt > "$releases/readme.txt"
    cmp "$releases/readme.txt" "$releases/win/qn2areas-$version/README.txt"
    sed 's/$/\r/' doc/guide.md > "$releases/guide.txt"
    cmp "$releases/guide.txt" "$releases/win/qn2areas-$version/GUIDE.txt"
    # DOS: every name 8.3 and upper-case, the LSM's fields, and the program run
    # from the unpacked package under DOSBox.
    if unzip -Z1 "$one/dos/QN2AREAS.ZIP" | grep -v -E '^([A-Z0-9_]{1,8}(\.[A-Z0-9_]{1,3})?/)*[A-Z0-9_]{1,8}(\.[A-Z0-9_]{1,3})?$'; then
        echo "names in the DOS package that are not 8.3 and upper-case (above)" >&2
        exit 1
    fi
    mkdir -p "$releases/dos"
    (cd "$releases/dos" && unzip -q "$one/dos/QN2AREAS.ZIP")
    for field in Begin3 Title: Version: Entered-date: Description: Keywords: Author: Maintained-by: Platforms: \
        Copying-policy: End; do
        grep -q "^$field" "$releases/dos/APPINFO/QN2AREAS.LSM" || { echo "the LSM lacks $field" >&2; exit 1; }
    done
    if grep -l "$(printf '[\200-\377]')" "$releases/dos/DOC/QN2AREAS/"*.TXT; then
        echo "DOS texts with bytes past 7-bit ASCII (above)" >&2
        exit 1
    fi
    cmp "$releases/readme.txt" "$releases/dos/DOC/QN2AREAS/README.TXT"
    cmp "$releases/guide.txt" "$releases/dos/DOC/QN2AREAS/GUIDE.TXT"
    if LC_ALL=C grep -l "$(printf '\r\r')" "$releases/win/qn2areas-$version/"*.txt "$releases/dos/DOC/QN2AREAS/"*.TXT; then
        echo "texts in a download with CR CR LF line ends (above)" >&2
        exit 1
    fi
    (cd "$releases/dos/DOC/QN2AREAS" && "$top/tests/dos/dosbox-run" "$releases/dos/BIN/QN2AREAS.EXE" -q QN.BBS < /dev/null)
    cmp "$releases/linux/AREAS.BBS" "$releases/dos/DOC/QN2AREAS/AREAS.BBS"
    sed "s|$releases/one/qn2areas/||" "$releases/one/made.txt"
    rm -rf "$releases"
    echo "releases: reproducible, sums hold, the Windows and DOS downloads convert the sample as Linux does"
}

benchmark() {
    bench/run.sh 20000 --quick
}

check "g++ build and tests" gcc_tests
check "g++ build without SSE2 and without O_TMPFILE, as on other processors and file systems, and tests" plain_tests
check "clang build under ASan and UBSan, and tests" sanitizer_tests
check "clang-tidy" tidy
check "cppcheck" static_check
check "fuzzing for ${QN2AREAS_FUZZ_SECONDS:-60} s" fuzz
check "Windows build, and the end-to-end tests under Wine" windows_tests
check "DOS build, and the end-to-end tests under DOSBox" dos_tests
check "manual page" manual
check "Debian package: built, checked by lintian, installed, tried and removed" debian_package
check "release archives: made twice in two fresh copies, byte for byte, and each tried" releases
check "benchmark at 20,000 areas" benchmark

[ "$failed" = 0 ] || printf '\nfailed:%s\n' "$failures"
printf '\nchecks: %d passed, %d failed\n' "$passed" "$failed"
[ "$failed" = 0 ]
