#!/usr/bin/env bash
# Shows that raw-map-access.sh passes on this tree and fails on planted breaks: a calculator
# file copied to a temporary tree with a raw map access planted in it, one break at a time.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
check="$here/raw-map-access.sh"
victim=Dealcore/base/calculator/CalculatorSubjects.cpp
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failed=0

if ! bash "$check" "$repo" >"$tmp/tree.out"; then
    echo "raw-map-access selftest: the check fails on the tree itself"
    cat "$tmp/tree.out"
    failed=1
fi

# plant NAME LINE: the victim with LINE appended must make the check fail.
plant() {
    local name="$1" line="$2"
    rm -rf "$tmp/tree"
    mkdir -p "$tmp/tree/$(dirname "$victim")"
    cp "$repo/$victim" "$tmp/tree/$victim"
    printf '%s\n' "$line" >>"$tmp/tree/$victim"
    if bash "$check" "$tmp/tree" >"$tmp/plant.out"; then
        echo "raw-map-access selftest: not caught: $name"
        failed=1
    elif ! grep -q "$victim" "$tmp/plant.out"; then
        echo "raw-map-access selftest: $name caught without naming the file"
        failed=1
    fi
}

plant "a reference bound out of a live map" \
    '    CAccountData::RecordMap& subjects = *account->getMapDataRef(CStkSubjects::TYPE_ID);'
plant "an entry written through a scope that closes at once" \
    '    account->getMapDataRef(CStkSubjects::TYPE_ID)[key] = subject;'
plant "every map taken raw" '    CAccountData::TypeRecordMap& all = *account->getDatas();'
plant "the record table used outside the store" '    RecordTable& table = tableOf(account);'
plant "a view cast to a live map" \
    '    auto& m = const_cast<CAccountData::RecordMap&>(*view);'

# The forms the check allows, planted the same way, pass.
rm -rf "$tmp/tree"
mkdir -p "$tmp/tree/$(dirname "$victim")"
cp "$repo/$victim" "$tmp/tree/$victim"
cat >>"$tmp/tree/$victim" <<'CPP'
    CAccountData::LiveRecords live = account->getMapDataRef(CStkSubjects::TYPE_ID);
    for (const auto& entry : account->getMapDataRef(CStkSubjects::TYPE_ID)) {
    account->getMapDataRef(CStkSubjects::TYPE_ID).clear();
CPP
if ! bash "$check" "$tmp/tree" >"$tmp/allowed.out"; then
    echo "raw-map-access selftest: an allowed form is reported"
    cat "$tmp/allowed.out"
    failed=1
fi

[ $failed -eq 0 ] && echo "raw-map-access selftest: ok"
exit $failed
