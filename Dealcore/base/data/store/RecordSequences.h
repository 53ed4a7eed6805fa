#pragma once
// RecordSequences: the records of chosen types in key order, each type in one array, so that a
// walk over every record of a type (the credit figures, the repayment of contracts) reads no map
// nodes and can fetch the records it reads next ahead of use. A type is followed from the first
// time it is asked for. An array holds the records filed under their own type id only (the
// store files every record so; an entry put through the store's map references may differ), so
// a walk reads no record to learn its type.
//
// The arrays hold the records themselves (shared pointers), never copies of their members, so a
// record changed in place is read as it now stands. The store tells the sequences of every record
// it files (noteStored) and of removals and whole-map changes (reset): a record filed under a key
// already held takes its predecessor's place; a new key or a removal makes the array rebuild from
// the map at the next request. A map whose size differs from the one the array was built from
// (records added or erased through the store's map references) is rebuilt as well. Beside the
// arrays of subjects, positions and contracts stand the copies of their credit figures
// (CreditFigures), read again as the arrays change. Not thread-safe: the store calls it under its
// own lock.
#include <deque>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "Dealcore/base/data/store/CreditFigures.h"
#include "recstore/IData.h"

namespace zavodurez {

class RecordSequences {
public:
    typedef std::map<std::string, IDataPtr> RecordMap;
    typedef std::vector<IDataPtr> Sequence;

    // `record` was filed under a key of its type that held `previous` (null for a new key).
    void noteStored(int typeId, const IData* previous, const IDataPtr& record);
    // Records of the type (of one instrument) were changed in place without being filed.
    void noteChanged(int typeId) { m_figures.noteChanged(typeId); }
    void noteChanged(int typeId, const std::string& market, const std::string& code) {
        m_figures.noteChanged(typeId, market, code);
    }
    // A record of the type was removed.
    void noteRemoved(int typeId);
    // Records of any type may have changed keys; every array rebuilds at its next request.
    void reset();
    // The records of `records` (the store's map of the type) in key order. Hold the store lock
    // while using it; the store's next change of the type's keys may rebuild it.
    const Sequence& of(int typeId, const RecordMap& records);
    // The credit figures of of(F::TYPE_ID, records), place by place; valid as long as that array.
    template <class F>
    const std::vector<F>& figures(const RecordMap& records) {
        const Sequence& sequence = of(F::TYPE_ID, records);
        return m_figures.of<F>(sequence, find(F::TYPE_ID)->build);
    }
    const CreditFigures& figureIds() const { return m_figures; }

private:
    struct Followed {
        int typeId;
        bool built;
        // The size of the map the array was built from.
        size_t mapSize;
        // Which build of the store's arrays this one is.
        uint64_t build;
        Sequence records;
        // Where each record stands in `records` (its first place), so a filing finds its slot
        // without a walk.
        std::unordered_map<const IData*, size_t> slots;
    };
    Followed* find(int typeId);
    static void drop(Followed& f);

    // Few types, searched in order; a deque keeps the arrays handed out in place when a type is added.
    std::deque<Followed> m_followed;
    uint64_t m_builds = 0;
    CreditFigures m_figures;
};

}  // namespace zavodurez
