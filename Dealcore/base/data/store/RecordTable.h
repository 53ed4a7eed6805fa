#pragma once
// RecordTable: the records of one account store by type id and key, and the one place that
// writes them. Every structure derived from the records (the indexes, the record sequences and
// their credit figures, the bigger-side margin sums) implements RecordNotices, registers once
// (listen) and hears of every change the table makes:
//  - a record filed under its key (a new key, a replacement, or the same record filed again,
//    perhaps changed in place), a record removed, every map replaced or emptied (reset);
//  - records changed in place and told (changedInPlace): of one instrument or of a whole type;
//  - a type's map handed out live (rawOpened) and its live scope closed again (rawClosed):
//    anything in that map may have changed; while it is open (isOpen) a structure reads it
//    afresh at each question.
// Structures read the maps they need back from the table (a const reference given at their
// construction), so a question never takes a map from its caller.
//
// Not thread-safe: the store calls it under its own record lock.
#include <map>
#include <string>
#include <vector>

#include "recstore/IData.h"

namespace zavodurez {

class RecordTable;

class RecordNotices {
public:
    // A type id that names every type (record type ids are positive).
    static const int ANY_TYPE = -1;
    // Of changedInPlace: the records a quote of the instrument revalues in place (positions,
    // their statistics, contracts); a quote changes no record's instrument or key.
    static const int QUOTED = -2;

    virtual ~RecordNotices() = default;
    // `record` was filed under `key` of the type where `previous` stood (null for a new key; the
    // same record when filed again).
    virtual void filed(int typeId, const std::string& key, const IData* previous, const IDataPtr& record) = 0;
    // The record under `key` left the type's map.
    virtual void removed(int typeId, const std::string& key, const IDataPtr& record) = 0;
    // Records of the type (ANY_TYPE: of every type) were changed in place: those of the
    // instrument, or every one when market and code are both empty. An instrument names what
    // the records held when last filed or told.
    virtual void changedInPlace(int typeId, const std::string& market, const std::string& code) = 0;
    // The type's map (ANY_TYPE: every map) went out live, or its live scope closed.
    virtual void rawOpened(int typeId) = 0;
    virtual void rawClosed(int typeId) = 0;
    // Every map was replaced or emptied.
    virtual void reset() = 0;
    // The first difference from the same structure built afresh from the table, or empty.
    virtual std::string verify() = 0;
};

class RecordTable {
public:
    typedef std::map<std::string, IDataPtr> RecordMap;
    typedef std::map<int, RecordMap> TypeRecordMap;

    RecordTable() = default;
    RecordTable(const RecordTable&) = delete;
    RecordTable& operator=(const RecordTable&) = delete;

    // Registers a structure for every notice from now on; it must outlive the table's use.
    void listen(RecordNotices& notices) { m_listeners.push_back(&notices); }

    // --- reads ---
    // The record under the key, or null; an unknown type is not added.
    IDataPtr find(int typeId, const std::string& key) const;
    // The type's map, or a shared empty one.
    const RecordMap& map(int typeId) const;
    const TypeRecordMap& all() const { return m_records; }
    // Is the type's map (or every map) out live?
    bool isOpen(int typeId) const { return m_openAll > 0 || openCount(typeId) > 0; }

    // --- writes ---
    void file(int typeId, const std::string& key, const IDataPtr& record);
    // False when nothing was filed under the key.
    bool remove(int typeId, const std::string& key);
    // Removes every record of the type that `pred` (const IDataPtr&) picks; creates the type's map.
    template <class Pred>
    void removeWhere(int typeId, Pred pred) {
        RecordMap& records = m_records[typeId];
        for (RecordMap::iterator it = records.begin(); it != records.end();) {
            if (!pred(it->second)) {
                ++it;
                continue;
            }
            const std::string key = it->first;
            const IDataPtr record = it->second;
            it = records.erase(it);
            for (RecordNotices* n : m_listeners) n->removed(typeId, key, record);
        }
    }
    // Every map replaced by a copy of `records`, or emptied.
    void replaceAll(const TypeRecordMap& records);
    void clear();
    // Told of records changed in place (see RecordNotices::changedInPlace).
    void changedInPlace(int typeId, const std::string& market = std::string(), const std::string& code = std::string());

    // --- live maps (the store's scopes only) ---
    // The type's map (created when missing) or every map, live until the matching close.
    RecordMap& open(int typeId);
    TypeRecordMap& openAll();
    void close(int typeId);
    void closeAll();

    // The first structure that differs from a fresh build, as a text; empty when none does.
    std::string verify() const;

private:
    int openCount(int typeId) const;

    TypeRecordMap m_records;
    std::vector<RecordNotices*> m_listeners;
    std::map<int, int> m_open;  // live scopes by type
    int m_openAll = 0;
};

}  // namespace zavodurez
