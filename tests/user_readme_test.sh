#!/bin/sh
# The README that the downloads hand to users: at most 79 columns, 7-bit
# ASCII (the DOS package shows it as it stands), and written for users:
# nothing about building qn2areas or developing it.
# Usage: user_readme_test.sh FILE
set -u
failed=0
if awk 'length > 79 { printf "line %d is %d columns wide\n", FNR, length; bad = 1 } END { exit bad }' "$1"; then
    :
else
    failed=1
fi
# Kept with LF line ends: the downloads give each line its CR.
if LC_ALL=C grep -n "$(printf '\r')" "$1"; then
    echo "CR line ends (above); the release adds them"
    failed=1
fi
if LC_ALL=C grep -n "$(printf '[\200-\377]')" "$1"; then
    echo "bytes past 7-bit ASCII (above)"
    failed=1
fi
if grep -n -i -E 'cmake|apt-get|scripts/|g\+\+|ctest|clang|git clone|build/|test\.sh|src/' "$1"; then
    echo "build or development instructions (above)"
    failed=1
fi
[ "$failed" = 0 ] && echo "user README: fits 79 columns, ASCII, no build instructions"
exit "$failed"
