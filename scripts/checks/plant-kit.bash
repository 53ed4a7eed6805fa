# Sourced by the self-tests that copy one file of the tree to a scratch tree, plant a line in it
# and run a check over the copy (a library, not a check: run.sh runs only *.sh).
#   kit_start NAME CHECK VICTIM   the check must pass on the tree itself
#   kit_plant WHAT LINE [first]   the victim with LINE appended (or put first) must fail, naming it
#   kit_allow LINES [first]       the victim with LINES added must pass
#   kit_switch VICTIM             the plants and allows after it go into another file
#   kit_end                       prints "NAME: ok" and exits with the result
kit_start() {
    kit_name="$1" kit_check="$2" kit_victim="$3"
    kit_repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
    kit_tmp=$(mktemp -d)
    trap 'rm -rf "$kit_tmp"' EXIT
    kit_failed=0
    if ! bash "$kit_check" "$kit_repo" >"$kit_tmp/tree.out"; then
        echo "$kit_name: the check fails on the tree itself"
        cat "$kit_tmp/tree.out"
        kit_failed=1
    fi
}

# kit_copy LINES [first]: the scratch tree holds the victim with LINES added.
kit_copy() {
    rm -rf "$kit_tmp/tree"
    mkdir -p "$kit_tmp/tree/$(dirname "$kit_victim")"
    if [ "${2:-}" = first ]; then
        { printf '%s\n' "$1"; cat "$kit_repo/$kit_victim"; } >"$kit_tmp/tree/$kit_victim"
    else
        { cat "$kit_repo/$kit_victim"; printf '%s\n' "$1"; } >"$kit_tmp/tree/$kit_victim"
    fi
}

kit_plant() {
    kit_copy "$2" "${3:-}"
    if bash "$kit_check" "$kit_tmp/tree" >"$kit_tmp/plant.out"; then
        echo "$kit_name: not caught: $1"
        kit_failed=1
    elif ! grep -q "$kit_victim" "$kit_tmp/plant.out"; then
        echo "$kit_name: $1 caught without naming the file"
        kit_failed=1
    fi
}

kit_allow() {
    kit_copy "$1" "${2:-}"
    if ! bash "$kit_check" "$kit_tmp/tree" >"$kit_tmp/allowed.out"; then
        echo "$kit_name: an allowed form is reported"
        cat "$kit_tmp/allowed.out"
        kit_failed=1
    fi
}

kit_switch() { kit_victim="$1"; }

kit_end() {
    [ "$kit_failed" -eq 0 ] && echo "$kit_name: ok"
    exit "$kit_failed"
}
