#pragma once
// PositionIndex: which position records (type 545) of a store hold each instrument, so that a
// quote reaches the positions of its instrument without a walk over all of them. Built on two
// other text fields it indexes other records the same way (orders by market and code).
//
// The index keeps each record beside its key, replaced with it: a look-up costs what the
// instrument holds, never a search of the store's table. An instrument's records can also be
// handed out whole as a shared snapshot (`snapshot`), which costs nothing however many the
// instrument holds: the index copies an instrument's records only when it changes them while a
// snapshot of them is still held, so a holder keeps what it was given. It hears of every change through
// the table's notices: a record filed under a new key or replacing another is placed at once; the
// same record filed again (perhaps changed in place, often only in its figures) and an instrument
// told as changed in place are checked at the next look-up, so a burst of such filings costs one
// check each at most (past the index's size they make it rebuild instead); a type-wide change, a
// live map and a reset make it rebuild at the next look-up (and at each while the map is out).
// Fields are read in place. Not thread-safe: the store calls it under its own lock.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "Dealcore/base/data/store/InstrumentFigures.h"
#include "Dealcore/base/data/store/InstrumentKeys.h"
#include "Dealcore/base/data/store/RecordTable.h"
#include "recstore/IData.h"

namespace zavodurez {

// An instrument's records under their store keys, in key order, as the index held them when
// asked. Reads like the map it holds (a range, `size`, `empty`, and a copy where a map is wanted).
class RecordSnapshot {
public:
    typedef RecordTable::RecordMap RecordMap;
    typedef RecordMap::const_iterator const_iterator;

    RecordSnapshot();
    explicit RecordSnapshot(const boost::shared_ptr<const RecordMap>& records) : m_records(records) {}

    const RecordMap& map() const { return *m_records; }
    operator const RecordMap&() const { return *m_records; }
    const_iterator begin() const { return m_records->begin(); }
    const_iterator end() const { return m_records->end(); }
    size_t size() const { return m_records->size(); }
    bool empty() const { return m_records->empty(); }

private:
    boost::shared_ptr<const RecordMap> m_records;  // never null
};

class PositionIndex : public RecordNotices {
public:
    typedef RecordTable::RecordMap RecordMap;
    typedef std::pair<std::string, std::string> InstrumentKey;  // (market, code)
    // A record's market and code members, read in place; both null for a record of another class.
    typedef std::pair<const std::string*, const std::string*> InstrumentFields;
    typedef InstrumentFields (*FieldReader)(const IData& record);

    // Positions by their market and code fields.
    explicit PositionIndex(const RecordTable& table);
    // Records of another type, by the fields the reader gives (fieldsOf<Record> for a record
    // class with m_strExchangeID and m_strInstrumentID); with `figures`, the index keeps them
    // beside its records (InstrumentFigures<F>, read back through `figures<F>`).
    PositionIndex(const RecordTable& table, int typeId, FieldReader reader,
                  std::unique_ptr<FigureKeeper> figures = std::unique_ptr<FigureKeeper>());

    template <class Record>
    static InstrumentFields fieldsOf(const IData& record) {
        const Record* typed = dynamic_cast<const Record*>(&record);
        if (!typed) return InstrumentFields(nullptr, nullptr);
        return InstrumentFields(&typed->m_strExchangeID, &typed->m_strInstrumentID);
    }

    // Appends to `out` the records of the index's type that hold the instrument, in key order.
    void find(const std::string& market, const std::string& code, std::vector<IDataPtr>& out);
    // The same records under their keys, without a copy: what later changes do to the index
    // leaves the snapshot as it was (the records themselves are the store's, shared).
    RecordSnapshot snapshot(const std::string& market, const std::string& code);
    // The figures the index keeps of the instrument's records, in key order (empty when it
    // keeps no F).
    template <class F>
    typename InstrumentFigures<F>::Snapshot figures(const std::string& market, const std::string& code) {
        prepareFigures();
        InstrumentFigures<F>* kept = dynamic_cast<InstrumentFigures<F>*>(m_figures.get());
        if (!kept) return InstrumentFigures<F>().of(InstrumentKey(market, code));
        return kept->of(InstrumentKey(market, code));
    }
    // Visits the figures of every instrument the index holds: visit(instrument, figures).
    template <class F, class Visit>
    void forEachFigures(Visit visit) {
        prepareFigures();
        if (InstrumentFigures<F>* kept = dynamic_cast<InstrumentFigures<F>*>(m_figures.get()))
            kept->forEach(visit);
    }
    // Indexes the map as it stands.
    void rebuild();

    void filed(int typeId, const std::string& key, const IData* previous, const IDataPtr& record) override;
    void removed(int typeId, const std::string& key, const IDataPtr& record) override;
    void changedInPlace(int typeId, const std::string& market, const std::string& code) override;
    void rawOpened(int typeId) override { dropIf(typeId); }
    void rawClosed(int typeId) override { dropIf(typeId); }
    void reset() override;
    std::string verify() override;

private:
    bool concerns(int typeId) const { return typeId == m_typeId || typeId == ANY_TYPE; }
    void dropIf(int typeId) {
        if (concerns(typeId)) m_built = false;
    }
    // Brings what was noted since the last look-up into the index.
    void prepare();
    // The same, and the figures built when none were asked for since the last reset: a store
    // whose figures nobody reads keeps none.
    void prepareFigures();
    void place(const std::string& key, const IDataPtr& record);
    void add(const std::string& key, const InstrumentKey& instrument, const IDataPtr& record);
    void erase(const std::string& key);
    InstrumentKey instrumentOf(const IData& record) const;
    bool holds(const IData& record, const InstrumentKey& instrument) const;
    typedef boost::shared_ptr<RecordMap> SharedRecords;
    // The instrument's records to change: a copy first when a snapshot still holds them.
    static RecordMap& writable(SharedRecords& records);
    // Files the record under its key in the instrument's records, unless it is there already.
    static void put(SharedRecords& records, const std::string& key, const IDataPtr& record);
    void dropFrom(const InstrumentKey& instrument, const std::string& key);
    typedef std::map<InstrumentKey, SharedRecords, InstrumentOrder> InstrumentRecords;
    static bool sameRecords(const InstrumentRecords& a, const InstrumentRecords& b);

    const RecordTable& m_table;
    int m_typeId;
    FieldReader m_reader;
    std::unique_ptr<FigureKeeper> m_figures;  // may be null
    bool m_figuresKept = false;                // m_figures follows the records

    bool m_built = false;
    // Looked up by whole key, once or twice per record filed: hashed (a tree of keys sharing the
    // account's long prefix cost a dozen scattered compares a look-up).
    std::unordered_map<std::string, InstrumentKey> m_instrumentOfKey;
    InstrumentRecords m_recordsOfInstrument;  // never null, never empty
    // Keys of records filed again, and instruments told as changed in place, since the last look-up.
    std::vector<std::string> m_filedAgain;
    std::set<InstrumentKey> m_changedInstruments;
};

}  // namespace zavodurez
