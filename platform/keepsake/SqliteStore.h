#pragma once
// IKeyValueStore on one SQLite 3 file in WAL mode with synchronous=FULL, so a committed batch
// survives a killed process and a power loss alike.
//
// Caller text never reaches SQL: the schema is fixed (kv_value, kv_hash, kv_set, kv_list, each
// keyed by the logical table name as a column) and tables, keys, fields and members are bound
// parameters stored as BLOBs, so any bytes are kept verbatim and ordered bytewise.
//
// Not thread-safe (see IKeyValueStore); the connection is opened without SQLite's own mutex.
#include <memory>

#include "keepsake/IKeyValueStore.h"

struct sqlite3;
struct sqlite3_stmt;

namespace persist {

class CSqliteStore : public IKeyValueStore {
public:
    CSqliteStore();
    ~CSqliteStore() override;
    CSqliteStore(const CSqliteStore&) = delete;
    CSqliteStore& operator=(const CSqliteStore&) = delete;

    // `path` is a file name (":memory:" for a private in-memory store); it is not read as a URI.
    utils::YVError open(const std::string& path) override;
    void close() override;
    bool isOpen() const override { return m_db != nullptr; }

    utils::YVError begin() override;
    utils::YVError commit() override;
    void rollback() override;

    utils::YVError putValue(const std::string& table, const std::string& key, const bson::BSONObj& doc) override;
    utils::YVError removeKey(const std::string& table, const std::string& key) override;
    utils::YVError putHashFields(const std::string& table, const std::string& key,
                                 const std::vector<std::string>& names,
                                 const std::vector<bson::BSONObj>& docs) override;
    utils::YVError removeHashFields(const std::string& table, const std::string& key,
                                    const std::vector<std::string>& names) override;
    utils::YVError replaceSet(const std::string& table, const std::string& key,
                              const std::set<std::string>& members) override;
    utils::YVError replaceList(const std::string& table, const std::string& key,
                               const std::vector<bson::BSONObj>& docs) override;

    utils::YVError getValue(const std::string& table, const std::string& key, bson::BSONObj& out,
                            bool& found) override;
    utils::YVError scanValues(const std::string& table, const std::string& prefix,
                              const std::function<bool(const std::string&)>& accept,
                              std::vector<std::pair<std::string, bson::BSONObj>>& out) override;
    utils::YVError getHash(const std::string& table, const std::string& key,
                           std::map<std::string, bson::BSONObj>& out) override;
    utils::YVError getSet(const std::string& table, const std::string& key, std::set<std::string>& out) override;
    utils::YVError getList(const std::string& table, const std::string& key,
                           std::vector<bson::BSONObj>& out) override;

private:
    struct Statements;

    utils::YVError error(int id, const std::string& what) const;
    utils::YVError exec(const char* sql);

    sqlite3* m_db = nullptr;
    std::unique_ptr<Statements> m_stmts;  // prepared once per open
    std::string m_path;                   // for messages
};

}  // namespace persist
