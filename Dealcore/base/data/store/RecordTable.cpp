/*
 * Holds the records by type and key and tells the listeners, in the order they registered, of each
 * change. A write alters the map first and sends its notice afterwards, so a listener that reads
 * the table back sees the new state. Live maps are counted per type and for all types together,
 * and the counts are likewise updated before the notice.
 */
#include "Dealcore/base/data/store/RecordTable.h"

namespace zavodurez {

IDataPtr RecordTable::find(int typeId, const std::string& key) const {
    TypeRecordMap::const_iterator type = m_records.find(typeId);
    if (type == m_records.end()) return IDataPtr();
    RecordMap::const_iterator it = type->second.find(key);
    return it == type->second.end() ? IDataPtr() : it->second;
}

const RecordTable::RecordMap& RecordTable::map(int typeId) const {
    // Static, so the reference stays valid after the return. It does not turn into the type's map
    // once a record is filed: ask again then.
    static const RecordMap none;
    TypeRecordMap::const_iterator type = m_records.find(typeId);
    return type == m_records.end() ? none : type->second;
}

int RecordTable::openCount(int typeId) const {
    std::map<int, int>::const_iterator it = m_open.find(typeId);
    return it == m_open.end() ? 0 : it->second;
}

void RecordTable::file(int typeId, const std::string& key, const IDataPtr& record) {
    IDataPtr& slot = m_records[typeId][key];
    // Taken before the slot is overwritten. The slot may have been the last owner, so listeners
    // may compare this address but must not read through it.
    const IData* previous = slot.get();
    // The same record needs no assignment, but the notice still goes out, as its members may have
    // changed.
    if (slot != record) slot = record;
    for (RecordNotices* n : m_listeners) n->filed(typeId, key, previous, record);
}

bool RecordTable::remove(int typeId, const std::string& key) {
    TypeRecordMap::iterator type = m_records.find(typeId);
    if (type == m_records.end()) return false;
    RecordMap::iterator it = type->second.find(key);
    if (it == type->second.end()) return false;
    // Keeps the record alive through the notices, after the map has let go of it.
    const IDataPtr record = it->second;
    type->second.erase(it);
    for (RecordNotices* n : m_listeners) n->removed(typeId, key, record);
    return true;
}

void RecordTable::replaceAll(const TypeRecordMap& records) {
    m_records = records;
    for (RecordNotices* n : m_listeners) n->reset();
}

void RecordTable::clear() {
    m_records.clear();
    for (RecordNotices* n : m_listeners) n->reset();
}

void RecordTable::changedInPlace(int typeId, const std::string& market, const std::string& code) {
    for (RecordNotices* n : m_listeners) n->changedInPlace(typeId, market, code);
}

RecordTable::RecordMap& RecordTable::open(int typeId) {
    // Scopes nest: after two opens, one close leaves a count of 1 and the type still open.
    ++m_open[typeId];
    for (RecordNotices* n : m_listeners) n->rawOpened(typeId);
    return m_records[typeId];
}

RecordTable::TypeRecordMap& RecordTable::openAll() {
    ++m_openAll;
    for (RecordNotices* n : m_listeners) n->rawOpened(RecordNotices::ANY_TYPE);
    return m_records;
}

void RecordTable::close(int typeId) {
    std::map<int, int>::iterator it = m_open.find(typeId);
    // The entry goes at zero. The notice below is sent at inner closes too, while the type still
    // counts as open.
    if (it != m_open.end() && --it->second == 0) m_open.erase(it);
    for (RecordNotices* n : m_listeners) n->rawClosed(typeId);
}

void RecordTable::closeAll() {
    // Scopes of single types are counted apart, so a type opened by itself stays open after this.
    if (m_openAll > 0) --m_openAll;
    for (RecordNotices* n : m_listeners) n->rawClosed(RecordNotices::ANY_TYPE);
}

std::string RecordTable::verify() const {
    for (RecordNotices* n : m_listeners) {
        std::string difference = n->verify();
        if (!difference.empty()) return difference;
    }
    return std::string();
}

}  // namespace zavodurez
