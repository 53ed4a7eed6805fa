/*
 * Keeps two maps in step, record key to instrument and instrument to its records, so that a key
 * stands under one instrument at a time. Notices from the table either change the maps at once or
 * only leave a mark: a noted key, a noted instrument, or m_built turned off. Look-ups call prepare
 * first, which settles those marks or rebuilds from the table. Records are handed out as shared
 * maps, so a change goes through a copy while a snapshot is held. Figures, once asked for, follow
 * the same additions and drops until the next reset.
 */
#include "Dealcore/base/data/store/PositionIndex.h"

#include <boost/make_shared.hpp>

#include "recstore/records/CPositionDetail.h"

namespace zavodurez {

namespace {

// Records filed again that may wait for a look-up beyond the index's own size.
const size_t FILED_AGAIN_SLACK = 64;

// A null field reads as empty text, so a record the reader does not know is filed under the
// instrument of two empty texts. The static gives the returned reference something that outlives
// the call.
const std::string& textOf(const std::string* field) {
    static const std::string none;
    return field ? *field : none;
}

// One empty map serves every default snapshot, which keeps the snapshot's pointer from being null
// without allocating a map for each look-up that finds nothing.
const boost::shared_ptr<const RecordTable::RecordMap>& noRecords() {
    static const boost::shared_ptr<const RecordTable::RecordMap> none =
        boost::make_shared<const RecordTable::RecordMap>();
    return none;
}

}  // namespace

RecordSnapshot::RecordSnapshot() : m_records(noRecords()) {}

// The index's own pointer counts as one, so a higher count means a snapshot shares the map.
// Replacing the pointer leaves the old map to its holders.
PositionIndex::RecordMap& PositionIndex::writable(SharedRecords& records) {
    // Only look-ups under the store's lock hand out snapshots: a count read as more than one
    // at worst copies once for nothing.
    if (records.use_count() > 1) records = boost::make_shared<RecordMap>(*records);
    return *records;
}

void PositionIndex::put(SharedRecords& records, const std::string& key, const IDataPtr& record) {
    RecordMap::iterator at = records->lower_bound(key);
    const bool present = at != records->end() && at->first == key;
    // Leaving before the copy below means that filing an unchanged record costs nothing even while
    // a snapshot is held.
    if (present && at->second == record) return;
    if (records.use_count() > 1) {
        writable(records);
        // The earlier iterator belongs to the map left to the snapshot, so the place is found
        // again in the copy. The copy has the same keys, so `present` still holds.
        at = records->lower_bound(key);
    }
    if (present)
        at->second = record;
    else
        records->emplace_hint(at, key, record);
}

PositionIndex::PositionIndex(const RecordTable& table)
    : PositionIndex(table, CPositionDetail::TYPE_ID, &PositionIndex::fieldsOf<CPositionDetail>) {}

PositionIndex::PositionIndex(const RecordTable& table, int typeId, FieldReader reader,
                             std::unique_ptr<FigureKeeper> figures)
    : m_table(table), m_typeId(typeId), m_reader(reader), m_figures(std::move(figures)) {}

PositionIndex::InstrumentKey PositionIndex::instrumentOf(const IData& record) const {
    const InstrumentFields fields = m_reader(record);
    return InstrumentKey(textOf(fields.first), textOf(fields.second));
}

// Compares the two texts in place, where instrumentOf would copy both into a key.
bool PositionIndex::holds(const IData& record, const InstrumentKey& instrument) const {
    const InstrumentFields fields = m_reader(record);
    return textOf(fields.second) == instrument.second && textOf(fields.first) == instrument.first;
}

void PositionIndex::filed(int typeId, const std::string& key, const IData* previous, const IDataPtr& record) {
    // While the index is not built a notice can be dropped, since the next look-up reads the whole
    // table.
    if (typeId != m_typeId || !m_built) return;
    // A key new to the table is new to the index, which holds what the table holds.
    if (!previous && record) {
        add(key, instrumentOf(*record), record);
        return;
    }
    // Another record under a known key is placed at once, and a null record makes place erase the
    // key.
    if (!record || previous != record.get()) {
        place(key, record);
        return;
    }
    // A record filed twice in a row (silently, then published) is checked once.
    if (!m_filedAgain.empty() && m_filedAgain.back() == key) return;
    // More than the index holds: a rebuild costs less than the checks.
    if (m_filedAgain.size() >= m_instrumentOfKey.size() + FILED_AGAIN_SLACK) {
        // With 100 keys indexed up to 164 notes may wait; a filing that finds 164 waiting clears
        // the index, and later notices are ignored until it is rebuilt.
        reset();
        return;
    }
    m_filedAgain.push_back(key);
}

void PositionIndex::removed(int typeId, const std::string& key, const IDataPtr&) {
    if (typeId == m_typeId && m_built) erase(key);
}

void PositionIndex::changedInPlace(int typeId, const std::string& market, const std::string& code) {
    // A quote moves no record to another instrument.
    if (!concerns(typeId) || !m_built) return;
    // With no instrument named, any record may have changed, so the whole index is given up
    // instead of noting one instrument.
    if (market.empty() && code.empty())
        m_built = false;
    else
        m_changedInstruments.insert(InstrumentKey(market, code));
}

void PositionIndex::place(const std::string& key, const IDataPtr& record) {
    if (!record) {
        erase(key);
        return;
    }
    const auto known = m_instrumentOfKey.find(key);
    // While the instrument is unchanged only the record pointer is replaced, and the key's entry
    // stays as it is.
    if (known != m_instrumentOfKey.end() && holds(*record, known->second)) {
        InstrumentRecords::iterator records = m_recordsOfInstrument.find(known->second);
        if (records != m_recordsOfInstrument.end()) {
            put(records->second, key, record);
            // The same record filed again may have changed in place: its figures are read again.
            if (m_figuresKept) m_figures->put(known->second, key, record);
            return;
        }
    }
    // Reached for an unknown key or a record whose instrument changed; add takes a moved key out
    // of its old instrument.
    add(key, instrumentOf(*record), record);
}

void PositionIndex::erase(const std::string& key) {
    const auto known = m_instrumentOfKey.find(key);
    if (known == m_instrumentOfKey.end()) return;
    // The instrument is passed by reference out of the key's entry, so that entry may be erased
    // only after this call.
    dropFrom(known->second, key);
    m_instrumentOfKey.erase(known);
}

void PositionIndex::dropFrom(const InstrumentKey& instrument, const std::string& key) {
    InstrumentRecords::iterator records = m_recordsOfInstrument.find(instrument);
    if (records == m_recordsOfInstrument.end() || !records->second->count(key)) return;
    if (m_figuresKept) m_figures->drop(instrument, key);
    // The last record takes the instrument's entry with it, so no empty record map stays behind. A
    // snapshot of that map lives on through its own pointer.
    if (records->second->size() == 1) {
        m_recordsOfInstrument.erase(records);
        return;
    }
    writable(records->second).erase(key);
}

void PositionIndex::add(const std::string& key, const InstrumentKey& instrument, const IDataPtr& record) {
    const auto known = m_instrumentOfKey.try_emplace(key, instrument);
    // try_emplace keeps the old instrument of a known key. A key held under (M, A) whose record
    // now reads (M, B) is dropped from A here, then filed under B below.
    if (!known.second && known.first->second != instrument) {
        dropFrom(known.first->second, key);
        known.first->second = instrument;
    }
    if (m_figuresKept) m_figures->put(instrument, key, record);
    SharedRecords& records = m_recordsOfInstrument[instrument];
    if (!records) records = boost::make_shared<RecordMap>();
    put(records, key, record);
}

void PositionIndex::reset() {
    m_built = false;
    m_filedAgain.clear();
    m_changedInstruments.clear();
    m_instrumentOfKey.clear();
    m_recordsOfInstrument.clear();
    if (m_figures) m_figures->clear();
    // With the flag off, a rebuild files records without reading their figures; prepareFigures
    // fills them in when they are next asked for.
    m_figuresKept = false;
}

void PositionIndex::rebuild() {
    reset();
    m_instrumentOfKey.reserve(m_table.map(m_typeId).size());
    for (const auto& entry : m_table.map(m_typeId))
        if (entry.second) add(entry.first, instrumentOf(*entry.second), entry.second);
    m_built = true;
}

void PositionIndex::prepare() {
    // Pending notes need no handling on this path, because rebuild starts with a reset that clears
    // them.
    if (!m_built || m_table.isOpen(m_typeId)) {
        rebuild();
        return;
    }
    // A record filed again is the one the index holds under its key (a filing of another
    // record or a removal reached the index when it happened): only a change in place of its
    // market or code is left to find, without a search of the table.
    for (const std::string& key : m_filedAgain) {
        const auto known = m_instrumentOfKey.find(key);
        // A key noted and then removed is no longer indexed, so its note is passed over.
        if (known == m_instrumentOfKey.end()) continue;
        const auto held = m_recordsOfInstrument.find(known->second);
        if (held == m_recordsOfInstrument.end()) continue;
        const RecordMap::const_iterator entry = held->second->find(key);
        if (entry == held->second->end() || !entry->second) continue;
        if (holds(*entry->second, known->second)) {
            // It may have changed in place all the same: its figures are read again.
            if (m_figuresKept) m_figures->put(known->second, key, entry->second);
            continue;
        }
        const IDataPtr record = entry->second;  // adding changes the map it is read from
        add(key, instrumentOf(*record), record);
    }
    m_filedAgain.clear();
    const RecordMap& records = m_table.map(m_typeId);
    for (const InstrumentKey& instrument : m_changedInstruments) {
        InstrumentRecords::const_iterator keys = m_recordsOfInstrument.find(instrument);
        if (keys == m_recordsOfInstrument.end()) continue;
        std::vector<std::string> told;  // placing may change the map
        told.reserve(keys->second->size());
        for (const auto& entry : *keys->second) told.push_back(entry.first);
        for (const std::string& key : told) {
            RecordMap::const_iterator it = records.find(key);
            // The record is read from the table here, not from the index; a key the table no
            // longer has gives a null pointer, and place erases it.
            place(key, it == records.end() ? IDataPtr() : it->second);
        }
    }
    m_changedInstruments.clear();
}

void PositionIndex::prepareFigures() {
    // This must come before the flag is tested: a rebuild inside it turns m_figuresKept off, and
    // the figures are then filled from the new records.
    prepare();
    if (!m_figures || m_figuresKept) return;
    for (const auto& instrument : m_recordsOfInstrument)
        for (const auto& entry : *instrument.second) m_figures->put(instrument.first, entry.first, entry.second);
    m_figuresKept = true;
}

void PositionIndex::find(const std::string& market, const std::string& code, std::vector<IDataPtr>& out) {
    const RecordSnapshot records = snapshot(market, code);
    out.reserve(out.size() + records.size());
    for (const auto& entry : records)
        if (entry.second) out.push_back(entry.second);
}

RecordSnapshot PositionIndex::snapshot(const std::string& market, const std::string& code) {
    prepare();
    InstrumentRecords::const_iterator records = m_recordsOfInstrument.find(InstrumentRef(market, code));
    if (records == m_recordsOfInstrument.end()) return RecordSnapshot();
    // Sharing the map raises its use count, which is what makes the next change to this instrument
    // copy first.
    return RecordSnapshot(records->second);
}

bool PositionIndex::sameRecords(const InstrumentRecords& a, const InstrumentRecords& b) {
    if (a.size() != b.size()) return false;
    // Both maps use the same order, so walking them side by side pairs equal instruments, and the
    // size test keeps j within b. Records are compared by pointer, not by content.
    for (InstrumentRecords::const_iterator i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j)
        if (i->first != j->first || *i->second != *j->second) return false;
    return true;
}

// Checks the index against a second one built from the same table and names the first difference
// found. An empty text means agreement, or an index not built, which has nothing to compare.
std::string PositionIndex::verify() {
    if (!m_built) return std::string();
    // Pending notes are settled first, otherwise a change still waiting for a look-up would be
    // reported as a difference.
    prepare();
    PositionIndex fresh(m_table, m_typeId, m_reader,
                        m_figuresKept ? m_figures->emptyCopy() : std::unique_ptr<FigureKeeper>());
    fresh.rebuild();
    if (fresh.m_instrumentOfKey == m_instrumentOfKey && sameRecords(fresh.m_recordsOfInstrument, m_recordsOfInstrument)) {
        if (!m_figuresKept) return std::string();
        fresh.prepareFigures();
        const std::string figures = m_figures->differenceFrom(*fresh.m_figures);
        if (figures.empty()) return std::string();
        return "instrument index of type " + std::to_string(m_typeId) + ": " + figures;
    }
    for (const auto& entry : fresh.m_instrumentOfKey) {
        const auto known = m_instrumentOfKey.find(entry.first);
        if (known == m_instrumentOfKey.end() || known->second != entry.second)
            return "instrument index of type " + std::to_string(m_typeId) + ": record " + entry.first + " of " +
                   entry.second.first + " " + entry.second.second + " is " +
                   (known == m_instrumentOfKey.end() ? std::string("missing")
                                                     : "under " + known->second.first + " " + known->second.second);
    }
    // The loop above finds keys missing or under another instrument; this one finds keys that only
    // this index holds.
    for (const auto& entry : m_instrumentOfKey)
        if (!fresh.m_instrumentOfKey.count(entry.first))
            return "instrument index of type " + std::to_string(m_typeId) + ": holds " + entry.first +
                   ", which the map does not";
    // Left for the case where every key has the right instrument but the records filed under the
    // instruments differ.
    return "instrument index of type " + std::to_string(m_typeId) + ": instruments, keys and records disagree";
}

}  // namespace zavodurez
