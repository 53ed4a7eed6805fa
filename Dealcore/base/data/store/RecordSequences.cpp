#include "Dealcore/base/data/store/RecordSequences.h"

namespace zavodurez {

// An array out of step with its map lets go of its records at once (a removed record is not kept
// alive) and is rebuilt at its next request.
void RecordSequences::drop(Followed& f) {
    f.built = false;
    f.records.clear();
    f.slots.clear();
}

RecordSequences::Followed* RecordSequences::find(int typeId) {
    for (Followed& f : m_followed)
        if (f.typeId == typeId) return &f;
    return nullptr;
}

void RecordSequences::noteStored(int typeId, const IData* previous, const IDataPtr& record) {
    Followed* f = find(typeId);
    if (!f || !f->built) return;
    if (previous && record && record->getBaseId() == typeId) {
        const auto slot = f->slots.find(previous);
        if (slot != f->slots.end()) {
            const size_t at = slot->second;
            f->records[at] = record;
            if (record.get() != previous) {
                f->slots.erase(slot);
                f->slots.emplace(record.get(), at);
            }
            // A record filed again after a change in place is read again as well.
            m_figures.noteStored(typeId, at, f->build, *record);
            return;
        }
    }
    drop(*f);
}

void RecordSequences::noteRemoved(int typeId) {
    if (Followed* f = find(typeId)) drop(*f);
}

void RecordSequences::reset() {
    for (Followed& f : m_followed) drop(f);
}

const RecordSequences::Sequence& RecordSequences::of(int typeId, const RecordMap& records) {
    Followed* f = find(typeId);
    if (!f) {
        m_followed.push_back(Followed{typeId, false, 0, 0, Sequence()});
        f = &m_followed.back();
    }
    if (!f->built || f->mapSize != records.size()) {
        f->records.clear();
        f->slots.clear();
        f->records.reserve(records.size());
        f->slots.reserve(records.size());
        for (const auto& entry : records)
            if (entry.second && entry.second->getBaseId() == typeId) {
                f->slots.emplace(entry.second.get(), f->records.size());
                f->records.push_back(entry.second);
            }
        f->mapSize = records.size();
        f->build = ++m_builds;
        f->built = true;
    }
    return f->records;
}

}  // namespace zavodurez
