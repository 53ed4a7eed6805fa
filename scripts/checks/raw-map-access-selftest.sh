#!/usr/bin/env bash
# Shows that raw-map-access.sh passes on this tree and fails on planted breaks: a calculator
# file copied to a temporary tree with a raw map access planted in it, one break at a time.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/plant-kit.bash"
kit_start "raw-map-access selftest" "$here/raw-map-access.sh" Dealcore/base/calculator/CalculatorSubjects.cpp

kit_plant "a reference bound out of a live map" \
    '    CAccountData::RecordMap& subjects = *account->getMapDataRef(CStkSubjects::TYPE_ID);'
kit_plant "an entry written through a scope that closes at once" \
    '    account->getMapDataRef(CStkSubjects::TYPE_ID)[key] = subject;'
kit_plant "every map taken raw" '    CAccountData::TypeRecordMap& all = *account->getDatas();'
kit_plant "the record table used outside the store" '    RecordTable& table = tableOf(account);'
kit_plant "a view cast to a live map" \
    '    auto& m = const_cast<CAccountData::RecordMap&>(*view);'
kit_plant "a reference kept to a scope's map" \
    '    CAccountData::LiveRecords live = account->getMapDataRef(CStkSubjects::TYPE_ID);
    CAccountData::RecordMap& kept = *live;'
kit_plant "a pointer kept to a scope's map" \
    '    auto live = account->getMapDataRef(CStkSubjects::TYPE_ID);
    m_subjects = &*live;'

# The forms the check allows, planted the same way, pass.
kit_allow '    CAccountData::LiveRecords live = account->getMapDataRef(CStkSubjects::TYPE_ID);
    for (const auto& entry : account->getMapDataRef(CStkSubjects::TYPE_ID)) {
    account->getMapDataRef(CStkSubjects::TYPE_ID).clear();
    CAccountData::LiveRecords rolled = account->getMapDataRef(CPositionDetail::TYPE_ID);
    roll(*rolled, date);
    rolled->insert(records.begin(), records.end());'

kit_end
