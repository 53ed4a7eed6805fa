/*
 * Keeps, for each type asked for, an array of its records in the map's key order, built on request
 * and dropped or patched as the table's notices arrive. A replacement under a held key is patched
 * in place through the slot map; other changes of keys drop the array, and of builds it again. The
 * credit figures are told of each patch, drop and build, so that they stay in step place by place.
 */
#include "Dealcore/base/data/store/RecordSequences.h"

namespace zavodurez {

// An array out of step with its map lets go of its records at once (a removed record is not kept
// alive) and is rebuilt at its next request.
void RecordSequences::drop(Followed& f) {
    f.built = false;
    f.records.clear();
    f.slots.clear();
    m_figures.noteRebuilt(f.typeId);
}

void RecordSequences::dropType(int typeId) {
    for (Followed& f : m_followed)
        if (typeId == ANY_TYPE || f.typeId == typeId) drop(f);
}

RecordSequences::Followed* RecordSequences::find(int typeId) {
    for (Followed& f : m_followed)
        if (f.typeId == typeId) return &f;
    return nullptr;
}

void RecordSequences::filed(int typeId, const std::string&, const IData* previous, const IDataPtr& record) {
    Followed* f = find(typeId);
    if (!f || !f->built) return;
    // Patching needs a record that stood in the array, a successor of the type's own id and one
    // place per record.
    if (previous && record && record->getBaseId() == typeId && !f->twice) {
        const auto slot = f->slots.find(previous);
        if (slot != f->slots.end()) {
            const size_t at = slot->second;
            f->records[at] = record;
            // The slot map goes by address, so a new record needs a new entry for the same place;
            // the same record filed again keeps its own.
            if (record.get() != previous) {
                f->slots.erase(slot);
                f->slots.emplace(record.get(), at);
            }
            // A record filed again after a change in place is read again as well.
            m_figures.noteStored(typeId, at, *record);
            return;
        }
    }
    // A new key would shift the places after it. A predecessor with another type id was never in
    // the array and has no slot, so its replacement also needs a rebuild.
    drop(*f);
}

void RecordSequences::removed(int typeId, const std::string&, const IDataPtr&) {
    if (Followed* f = find(typeId)) drop(*f);
}

void RecordSequences::reset() { dropType(ANY_TYPE); }

void RecordSequences::build(Followed& f) {
    const RecordMap& records = m_table.map(f.typeId);
    f.records.clear();
    f.slots.clear();
    f.records.reserve(records.size());
    f.slots.reserve(records.size());
    f.twice = false;
    for (const auto& entry : records)
        if (entry.second && entry.second->getBaseId() == f.typeId) {
            // The size before the push is the record's place. A record under two keys, say at
            // places 2 and 5, is pushed twice but keeps slot 2, and the failed second emplace sets
            // the flag.
            if (!f.slots.emplace(entry.second.get(), f.records.size()).second) f.twice = true;
            f.records.push_back(entry.second);
        }
    f.built = true;
    m_figures.noteRebuilt(f.typeId);
}

const RecordSequences::Sequence& RecordSequences::of(int typeId) {
    Followed* f = find(typeId);
    if (!f) {
        m_followed.push_back(Followed{typeId, false, false, Sequence(), {}});
        f = &m_followed.back();
    }
    // While the map is out live it can change without a notice, so even a built array is made anew
    // at each request.
    if (!f->built || m_table.isOpen(typeId)) build(*f);
    return f->records;
}

std::string RecordSequences::verify() {
    for (Followed& f : m_followed) {
        if (!f.built) continue;
        // Rebuilt first, since changes through a live map are not faults of the array.
        if (m_table.isOpen(f.typeId)) build(f);
        Sequence fresh;
        for (const auto& entry : m_table.map(f.typeId))
            if (entry.second && entry.second->getBaseId() == f.typeId) fresh.push_back(entry.second);
        // Compares pointers place by place, so an equal count with a swapped or replaced record
        // still shows as a difference.
        if (fresh != f.records)
            return "record sequence of type " + std::to_string(f.typeId) + ": " + std::to_string(f.records.size()) +
                   " records, the map holds " + std::to_string(fresh.size()) +
                   (fresh.size() == f.records.size() ? " in another order or other records" : "");
    }
    std::string difference = verifyFigures<CreditFigures::Subject>();
    if (difference.empty()) difference = verifyFigures<CreditFigures::Position>();
    if (difference.empty()) difference = verifyFigures<CreditFigures::Contract>();
    return difference;
}

}  // namespace zavodurez
