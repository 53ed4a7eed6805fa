#include "Dealcore/base/data/store/PositionIndex.h"

#include "recstore/records/CPositionDetail.h"

namespace zavodurez {

namespace {

// Records filed again that may wait for a look-up beyond the index's own size.
const size_t FILED_AGAIN_SLACK = 64;

const std::string& textOf(const std::string* field) {
    static const std::string none;
    return field ? *field : none;
}

}  // namespace

PositionIndex::PositionIndex() : PositionIndex(&PositionIndex::fieldsOf<CPositionDetail>) {}

PositionIndex::PositionIndex(FieldReader reader) : m_reader(reader) {}

PositionIndex::InstrumentKey PositionIndex::instrumentOf(const IData& record) const {
    const InstrumentFields fields = m_reader(record);
    return InstrumentKey(textOf(fields.first), textOf(fields.second));
}

bool PositionIndex::holds(const IData& record, const InstrumentKey& instrument) const {
    const InstrumentFields fields = m_reader(record);
    return textOf(fields.second) == instrument.second && textOf(fields.first) == instrument.first;
}

void PositionIndex::noteStored(const std::string& key, const IDataPtr& record) {
    if (!m_built || !record) return;
    // Filed again under its key with the same instrument: nothing moves.
    std::map<std::string, InstrumentKey>::const_iterator known = m_instrumentOfKey.find(key);
    if (known != m_instrumentOfKey.end() && holds(*record, known->second)) return;
    add(key, instrumentOf(*record));
}

void PositionIndex::noteFiledAgain(const std::string& key, const IDataPtr& record) {
    if (!m_built || !record) return;
    // More than the index holds: a rebuild costs less than the checks.
    if (m_filedAgain.size() >= m_instrumentOfKey.size() + FILED_AGAIN_SLACK) {
        reset();
        return;
    }
    m_filedAgain.emplace_back(key, record.get());
}

void PositionIndex::checkFiledAgain(const RecordMap& records) {
    // A record replaced or removed since was noted or is caught by the checks of find.
    for (const auto& entry : m_filedAgain) {
        RecordMap::const_iterator it = records.find(entry.first);
        if (it != records.end() && it->second.get() == entry.second) noteStored(entry.first, it->second);
    }
    m_filedAgain.clear();
}

void PositionIndex::add(const std::string& key, const InstrumentKey& instrument) {
    std::map<std::string, InstrumentKey>::iterator known = m_instrumentOfKey.find(key);
    if (known != m_instrumentOfKey.end()) {
        if (known->second == instrument) return;
        std::map<InstrumentKey, std::set<std::string> >::iterator old = m_keysOfInstrument.find(known->second);
        if (old != m_keysOfInstrument.end()) {
            old->second.erase(key);
            if (old->second.empty()) m_keysOfInstrument.erase(old);
        }
        known->second = instrument;
    } else {
        m_instrumentOfKey.insert(std::make_pair(key, instrument));
    }
    m_keysOfInstrument[instrument].insert(key);
}

void PositionIndex::reset() {
    m_built = false;
    m_emptyEntries = 0;
    m_filedAgain.clear();
    m_instrumentOfKey.clear();
    m_keysOfInstrument.clear();
}

void PositionIndex::rebuild(const RecordMap& positions) {
    reset();
    for (const auto& entry : positions) {
        if (entry.second)
            add(entry.first, instrumentOf(*entry.second));
        else
            ++m_emptyEntries;
    }
    m_built = true;
}

bool PositionIndex::collect(const RecordMap& positions, const InstrumentKey& instrument,
                            std::vector<IDataPtr>& out) const {
    std::map<InstrumentKey, std::set<std::string> >::const_iterator keys = m_keysOfInstrument.find(instrument);
    if (keys == m_keysOfInstrument.end()) return true;
    const size_t start = out.size();
    for (const std::string& key : keys->second) {
        RecordMap::const_iterator it = positions.find(key);
        if (it == positions.end() || !it->second || !holds(*it->second, instrument)) {
            out.resize(start);
            return false;
        }
        out.push_back(it->second);
    }
    return true;
}

void PositionIndex::find(const RecordMap& positions, const std::string& market, const std::string& code,
                         std::vector<IDataPtr>& out) {
    checkFiledAgain(positions);
    if (!m_built || positions.size() != m_instrumentOfKey.size() + m_emptyEntries) rebuild(positions);
    const InstrumentKey instrument(market, code);
    if (collect(positions, instrument, out)) return;
    rebuild(positions);
    collect(positions, instrument, out);
}

}  // namespace zavodurez
