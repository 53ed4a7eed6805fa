#pragma once
// PositionIndex: which position records (type 545) of a store hold each instrument, so that a
// quote reaches the positions of its instrument without a walk over all of them. Built on two
// other text fields it indexes other records the same way (orders by market and code).
//
// The index keeps record keys only; a look-up fetches the records from the store's own map,
// so a record replaced under its key is always the one returned. The store tells it of the
// records it files (noteStored); everything else (removals, whole-map replacement, direct
// changes through the store's map references) is caught on look-up: a map whose size differs
// from the index, or a key that is gone or holds another instrument, makes the index rebuild
// itself from the map. The same record object filed again under its key (changed in place,
// often only in its figures) is checked at the next look-up, so a burst of such updates costs
// the index one check each at most; past the index's size they make it rebuild instead.
// Fields are read in place. Not thread-safe: the store calls it under its own lock.
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "recstore/IData.h"

namespace zavodurez {

class PositionIndex {
public:
    typedef std::map<std::string, IDataPtr> RecordMap;
    typedef std::pair<std::string, std::string> InstrumentKey;  // (market, code)
    // A record's market and code members, read in place; both null for a record of another class.
    typedef std::pair<const std::string*, const std::string*> InstrumentFields;
    typedef InstrumentFields (*FieldReader)(const IData& record);

    // Positions by their market and code fields.
    PositionIndex();
    // Records of another type, by the fields the reader gives (fieldsOf<Record> for a record
    // class with m_strExchangeID and m_strInstrumentID).
    explicit PositionIndex(FieldReader reader);

    template <class Record>
    static InstrumentFields fieldsOf(const IData& record) {
        const Record* typed = dynamic_cast<const Record*>(&record);
        if (!typed) return InstrumentFields(nullptr, nullptr);
        return InstrumentFields(&typed->m_strExchangeID, &typed->m_strInstrumentID);
    }

    // A position record was filed under `key`; nothing until the first look-up built the index.
    void noteStored(const std::string& key, const IDataPtr& record);
    // The record already filed under `key` was filed there again; its instrument may have
    // changed in place. Checked at the next look-up.
    void noteFiledAgain(const std::string& key, const IDataPtr& record);
    // Appends to `out` the records of `positions` (the store's map of type 545) that hold the
    // instrument, in key order.
    void find(const RecordMap& positions, const std::string& market, const std::string& code,
              std::vector<IDataPtr>& out);
    // Forgets everything; the next look-up rebuilds.
    void reset();
    // Indexes the map as it stands.
    void rebuild(const RecordMap& positions);

private:
    void add(const std::string& key, const InstrumentKey& instrument);
    // Brings the records filed again into the index, those still filed.
    void checkFiledAgain(const RecordMap& records);
    // False when the index disagrees with the map for this instrument.
    bool collect(const RecordMap& positions, const InstrumentKey& instrument, std::vector<IDataPtr>& out) const;
    InstrumentKey instrumentOf(const IData& record) const;
    // Does the record hold this instrument?
    bool holds(const IData& record, const InstrumentKey& instrument) const;

    FieldReader m_reader;

    bool m_built = false;
    // Map entries without a record (counted, so that the sizes compare).
    size_t m_emptyEntries = 0;
    std::map<std::string, InstrumentKey> m_instrumentOfKey;
    std::map<InstrumentKey, std::set<std::string> > m_keysOfInstrument;
    // Records filed again since the last look-up, in filing order. The address is only compared
    // with the record the map holds under the key, so a record gone since is never reached.
    std::vector<std::pair<std::string, const IData*> > m_filedAgain;
};

}  // namespace zavodurez
