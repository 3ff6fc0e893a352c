#!/bin/bash
# The bash completion of qn2areas, run in plain bash on a folder whose
# names hold spaces and other shell characters: each name is offered as
# one word, however much of it was typed and however it was quoted.
# Usage: completion_test.sh COMPLETION_FILE
set -eu
. "$1"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir"
touch "Qn list.bbs" "QN.BBS" "it's.bbs" 'a$b;c.bbs'
failed=0
# expect WORD... -- OFFERED...: completing the last word gives OFFERED.
expect() {
    local words=() want=()
    while [ "$1" != -- ]; do words+=("$1"); shift; done
    shift
    want=("$@")
    COMP_WORDS=(qn2areas "${words[@]}")
    COMP_CWORD=${#words[@]}
    _qn2areas
    local got
    got=$(printf '[%s]' "${COMPREPLY[@]}")
    if [ "$got" != "$(printf '[%s]' "${want[@]}")" ]; then
        echo "completing ${words[*]}: got $got" >&2
        failed=1
    fi
}
expect Qn -- "Qn list.bbs"
expect 'Qn\ l' -- "Qn list.bbs"
expect '"Qn l' -- "Qn list.bbs"
expect "it\\'" -- "it's.bbs"
expect 'a\$' -- 'a$b;c.bbs'
expect -o Qn -- "Qn list.bbs"
expect --keep -- --keep-links --keep-case --keep-paths --keep
expect --keep "" --
expect --ex -- --exclude
expect --exclude "" --
expect --dr -- --drop-links
expect --so -- --source-order
expect --c -- --check --crlf
expect --l -- --lf --log
expect --log Qn -- "Qn list.bbs"
expect --origin "" --
[ "$failed" = 0 ] && echo "completion: every name offered whole"
exit "$failed"
