#pragma once
// A walk over every record of a type in a large store waits on memory: the fields it reads lie
// on several cache lines of records spread over the heap. The walk asks for a record's lines a
// few records ahead, so that they arrive while it works on the current one.
#include <cstddef>
#include <vector>

#include "recstore/IData.h"

namespace zavodurez {

const std::size_t RECORD_PREFETCH_AHEAD = 16;

// The record's first `size` bytes: a walk that reads only the members near the front fetches
// fewer lines, so more records can be on their way at once.
inline void prefetchFront(const IData* record, std::size_t size) {
    if (!record) return;
    // A prefetch reads nothing and never faults, whatever the record's size.
    const char* bytes = reinterpret_cast<const char*>(record);
    const std::size_t LINE = 64;
    for (std::size_t at = 0; at < size; at += LINE) __builtin_prefetch(bytes + at);
}

template <class R>
inline void prefetchRecord(const IData* record) {
    prefetchFront(record, sizeof(R));
}

// Record i + RECORD_PREFETCH_AHEAD of a walk over `records` at place i.
template <class R>
inline void prefetchAhead(const std::vector<IDataPtr>& records, std::size_t i) {
    if (i + RECORD_PREFETCH_AHEAD < records.size()) prefetchRecord<R>(records[i + RECORD_PREFETCH_AHEAD].get());
}

// Each entry of a map of records, in order, the record RECORD_PREFETCH_AHEAD entries on asked
// for early (the walk to it takes the map's node misses one at a time, the records' lines come
// meanwhile).
template <class R, class Map, class Visit>
void forEachPrefetched(const Map& records, Visit visit) {
    auto ahead = records.begin();
    for (std::size_t n = 0; n < RECORD_PREFETCH_AHEAD && ahead != records.end(); ++n, ++ahead)
        prefetchRecord<R>(ahead->second.get());
    for (const auto& entry : records) {
        if (ahead != records.end()) {
            prefetchRecord<R>(ahead->second.get());
            ++ahead;
        }
        visit(entry);
    }
}

}  // namespace zavodurez
