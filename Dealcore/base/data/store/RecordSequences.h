#pragma once
// RecordSequences: the records of chosen types in key order, each type in one array, so that a
// walk over every record of a type (the credit figures, the repayment of contracts) reads no map
// nodes and can fetch the records it reads next ahead of use. A type is followed from the first
// time it is asked for. An array holds the records filed under their own type id only, so a walk
// reads no record to learn its type.
//
// The arrays hold the records themselves (shared pointers), never copies of their members, so a
// record changed in place is read as it now stands. The sequences hear of every change through
// the store table's notices: a record filed under a key already held takes its predecessor's
// place; a new key, a removal, a live map and a reset make the array rebuild from the map at the
// next request (and at each while the map is out). Beside the arrays of subjects, positions and
// contracts stand the copies of their credit figures (CreditFigures), to which the notices pass
// on. Not thread-safe: the store calls it under its own lock.
#include <deque>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "Dealcore/base/data/store/CreditFigures.h"
#include "Dealcore/base/data/store/RecordTable.h"
#include "recstore/IData.h"

namespace zavodurez {

class RecordSequences : public RecordNotices {
public:
    typedef RecordTable::RecordMap RecordMap;
    typedef std::vector<IDataPtr> Sequence;

    explicit RecordSequences(const RecordTable& table) : m_table(table) {}

    // The records of the type in key order. Hold the store lock while using it; the store's next
    // change of the type's keys may rebuild it.
    const Sequence& of(int typeId);
    // The credit figures of of(F::TYPE_ID), place by place; valid as long as that array.
    template <class F>
    const std::vector<F>& figures() {
        return m_figures.of<F>(of(F::TYPE_ID));
    }

    void filed(int typeId, const std::string& key, const IData* previous, const IDataPtr& record) override;
    void removed(int typeId, const std::string& key, const IDataPtr& record) override;
    void changedInPlace(int typeId, const std::string& market, const std::string& code) override {
        m_figures.noteChanged(typeId, market, code);
    }
    void rawOpened(int typeId) override { dropType(typeId); }
    void rawClosed(int typeId) override { dropType(typeId); }
    void reset() override;
    std::string verify() override;

private:
    struct Followed {
        int typeId;
        bool built;
        // A record filed under two keys (changed in place in a member of its key, then filed
        // again): a filing then rebuilds, so that both places are read again.
        bool twice;
        Sequence records;
        // Where each record stands in `records` (its first place), so a filing finds its slot
        // without a walk.
        std::unordered_map<const IData*, size_t> slots;
    };
    Followed* find(int typeId);
    void drop(Followed& f);
    void dropType(int typeId);
    void build(Followed& f);
    template <class F>
    std::string verifyFigures() {
        Followed* f = find(F::TYPE_ID);
        return f && f->built ? m_figures.verify<F>(f->records) : std::string();
    }

    const RecordTable& m_table;
    // Few types, searched in order; a deque keeps the arrays handed out in place when a type is added.
    std::deque<Followed> m_followed;
    CreditFigures m_figures;
};

}  // namespace zavodurez
