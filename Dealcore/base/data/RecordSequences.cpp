#include "Dealcore/base/data/RecordSequences.h"

#include <algorithm>

namespace zavodurez {

// An array out of step with its map lets go of its records at once (a removed record is not kept
// alive) and is rebuilt at its next request.
void RecordSequences::drop(Followed& f) {
    f.built = false;
    f.records.clear();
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
        Sequence::iterator at = std::find_if(f->records.begin(), f->records.end(),
                                             [previous](const IDataPtr& r) { return r.get() == previous; });
        if (at != f->records.end()) {
            *at = record;
            // A record filed again after a change in place is read again as well.
            m_figures.noteStored(typeId, static_cast<size_t>(at - f->records.begin()), f->build, *record);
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
        f->records.reserve(records.size());
        for (const auto& entry : records)
            if (entry.second && entry.second->getBaseId() == typeId) f->records.push_back(entry.second);
        f->mapSize = records.size();
        f->build = ++m_builds;
        f->built = true;
    }
    return f->records;
}

}  // namespace zavodurez
