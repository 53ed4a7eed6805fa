#!/usr/bin/env bash
# No Dealcore code outside the account store (Dealcore/base/data/store/) reaches the store's
# record maps raw: a live map (getMapDataRef, getDatas) is held by a named scope
# (CAccountData::LiveRecords / LiveTypeRecords, or auto), walked by a range-for, or used with one
# member that returns a value (clear, erase, size, empty, count) in the same statement; the
# record table itself and a const_cast of a read-only view's map are the store's only; and the
# address of a scope's map is not kept (a reference or pointer bound to *scope or &*scope, or
# taken through scope.operator), since it would outlive the scope's lock and notice.
# Prints each hit and exits non-zero when there is one.
#   raw-map-access.sh [ROOT]   ROOT: the tree to check (default: this repository)
set -uo pipefail
root="${1:-$(cd "$(dirname "$0")/../.." && pwd)}"
cd "$root" || exit 2
[ -d Dealcore ] || { echo "raw-map-access: no Dealcore/ under $root"; exit 2; }

sources=$(find Dealcore \( -name '*.h' -o -name '*.cpp' \) -not -path 'Dealcore/base/data/store/*' | sort)
failed=0

report() {
    echo "raw-map-access: $1"
    echo "$2" | sed 's/^/  /'
    failed=1
}

# grep_lines REGEX: file:line:text of every source line matching REGEX.
grep_lines() {
    [ -n "$sources" ] || return 0
    # shellcheck disable=SC2086
    grep -nHE "$1" $sources || true
}

hits=$(grep_lines '\bRecordTable\b|const_cast<[^>]*RecordMap')
[ -n "$hits" ] && report "the record table and the maps behind a view belong to the store" "$hits"

call='(getMapDataRef[[:space:]]*\([^;]*\)|getDatas[[:space:]]*\([[:space:]]*\))'
named="(LiveRecords|LiveTypeRecords|auto)[[:space:]]+[A-Za-z_][A-Za-z0-9_]*[[:space:]]*=[^;=]*${call}[[:space:]]*;"
ranged="for[[:space:]]*\(.*:.*${call}[[:space:]]*\)[[:space:]]*\{?[[:space:]]*$"
valued="${call}[[:space:]]*\.[[:space:]]*(clear|erase|size|empty|count)[[:space:]]*\("
hits=$(grep_lines "(getMapDataRef|getDatas)[[:space:]]*\(" | grep -vE "$named|$ranged|$valued" \
       | grep -vE '^[^:]+:[0-9]+:[[:space:]]*//' || true)
[ -n "$hits" ] && report "a live map outside a named scope, a range-for or a value-returning call" "$hits"

# kept_addresses FILE: the lines that bind a reference or pointer to the map of one of the
# file's named live scopes.
kept_addresses() {
    local file="$1" names
    names=$(grep -oE "(LiveRecords|LiveTypeRecords|auto)[[:space:]]+[A-Za-z_][A-Za-z0-9_]*[[:space:]]*=[^;=]*${call}" "$file" |
            sed -E 's/^(LiveRecords|LiveTypeRecords|auto)[[:space:]]+([A-Za-z_][A-Za-z0-9_]*).*/\2/' | sort -u | paste -sd'|')
    [ -n "$names" ] || return 0
    grep -nHE "(&|\*)[[:space:]]*[A-Za-z_][A-Za-z0-9_]*[[:space:]]*=[[:space:]]*&?[[:space:]]*\*[[:space:]]*($names)\b|&[[:space:]]*\*[[:space:]]*($names)\b|\b($names)[[:space:]]*\.[[:space:]]*operator\b" \
        "$file" | grep -vE '^[^:]+:[0-9]+:[[:space:]]*//' || true
}
hits=$(for f in $sources; do kept_addresses "$f"; done)
[ -n "$hits" ] && report "the address of a live scope's map kept (it would outlive the scope)" "$hits"

exit $failed
