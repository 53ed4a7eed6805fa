/*
 * Maps values, hashes, sets and lists onto four SQLite tables through statements prepared once per
 * open. open must succeed first: it checks the file, creates the schema and fills m_stmts, which
 * the reads and writes then use without testing it. Writes do not open a transaction themselves,
 * so a caller that needs several of them to stand or fall together brackets them with begin and
 * commit, and calls rollback on failure. Documents are validated on the way out, and a damaged one
 * is logged and left out rather than failing the read. The statements are shared by all calls, so
 * each use has to end in a reset before the next one binds.
 */
#include "keepsake/SqliteStore.h"

#include <sqlite3.h>

#include <mongo/bson/bson_validate.h>

#include "keepsake/PersistError.h"
#include "toolbox/LogCenter.h"

namespace persist {

namespace {

// IF NOT EXISTS leaves a table that is already there as it is, even with other columns; preparing
// the statements in open is what detects such a mismatch. WITHOUT ROWID stores rows in primary key
// order, so the rows of one table and key lie together and the ORDER BY reads need no sort.
const char* const kSchema =
    "CREATE TABLE IF NOT EXISTS kv_value(tbl BLOB NOT NULL, key BLOB NOT NULL, value BLOB NOT NULL,"
    " PRIMARY KEY(tbl, key)) WITHOUT ROWID;"
    "CREATE TABLE IF NOT EXISTS kv_hash(tbl BLOB NOT NULL, key BLOB NOT NULL, field BLOB NOT NULL,"
    " value BLOB NOT NULL, PRIMARY KEY(tbl, key, field)) WITHOUT ROWID;"
    "CREATE TABLE IF NOT EXISTS kv_set(tbl BLOB NOT NULL, key BLOB NOT NULL, member BLOB NOT NULL,"
    " PRIMARY KEY(tbl, key, member)) WITHOUT ROWID;"
    "CREATE TABLE IF NOT EXISTS kv_list(tbl BLOB NOT NULL, key BLOB NOT NULL, idx INTEGER NOT NULL,"
    " value BLOB NOT NULL, PRIMARY KEY(tbl, key, idx)) WITHOUT ROWID;";

// Milliseconds to wait for another connection's lock before a statement fails.
const int kBusyTimeoutMs = 5000;

// One prepared statement; `run` scopes bind/step/reset so a statement never stays mid-step.
class Stmt {
public:
    Stmt() = default;
    // Not copyable, since two owners of one handle would finalise it twice.
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;
    // Finalising a null handle does nothing, so a statement that was never prepared, or failed to
    // prepare, is destroyed without a special case.
    ~Stmt() { sqlite3_finalize(m_stmt); }

    // Call once per object: a second call would overwrite the handle without finalising it. The
    // persistent flag tells SQLite that the statement will be kept and reused for long.
    int prepare(sqlite3* db, const char* sql) {
        return sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &m_stmt, nullptr);
    }
    sqlite3_stmt* get() const { return m_stmt; }

    // Binds the texts as BLOBs at parameters 1..n; a non-null pointer keeps "" a zero-length BLOB.
    // Bound bytes are not copied: every caller binds all parameters, steps and resets while the
    // texts and documents it binds are alive, so a statement never steps over stale bindings.
    void bindTexts(std::initializer_list<const std::string*> texts) {
        // SQLite numbers parameters from 1. The list holds pointers because a list of strings
        // would hold copies that die when this call returns, while the unretained bindings would
        // still point at them.
        int i = 1;
        for (const std::string* t : texts)
            sqlite3_bind_blob(m_stmt, i++, t->empty() ? "" : t->data(), static_cast<int>(t->size()), SQLITE_STATIC);
    }
    // The index follows the texts bound before it: 3 after table and key, 4 after table, key and
    // field.
    void bindDoc(int index, const bson::BSONObj& doc) {
        sqlite3_bind_blob(m_stmt, index, doc.objdata(), doc.objsize(), SQLITE_STATIC);
    }
    void bindInt(int index, long long v) { sqlite3_bind_int64(m_stmt, index, v); }
    int step() { return sqlite3_step(m_stmt); }
    void reset() { sqlite3_reset(m_stmt); }

    std::string columnText(int col) const {
        // SQLite returns a null pointer for a zero-length BLOB, so null is read as the empty text
        // here. The bytes are copied because the pointer is valid only until the next step or
        // reset.
        const void* p = sqlite3_column_blob(m_stmt, col);
        int n = sqlite3_column_bytes(m_stmt, col);
        return p ? std::string(static_cast<const char*>(p), static_cast<size_t>(n)) : std::string();
    }
    // False when the column does not hold one intact BSON document.
    bool columnDoc(int col, bson::BSONObj& out) const {
        const char* p = static_cast<const char*>(sqlite3_column_blob(m_stmt, col));
        int n = sqlite3_column_bytes(m_stmt, col);
        // The smallest BSON document has 5 bytes: a 4-byte length and the terminating zero.
        if (!p || n < 5) return false;
        // Validation gets the column's size as its limit and comes before the view is built,
        // because BSONObj trusts the length written in its first bytes.
        if (!bson::validateBSON(p, static_cast<uint64_t>(n)).isOK()) return false;
        bson::BSONObj view(p);
        // Validation accepts a document followed by other bytes. A 5-byte document in an 8-byte
        // column gives objsize 5 against n = 8 and is refused here.
        if (view.objsize() != n) return false;
        // The view points into SQLite's memory, which the next step or reset invalidates; the
        // owned copy outlives the statement.
        out = view.getOwned();
        return true;
    }

private:
    sqlite3_stmt* m_stmt = nullptr;
};

// Resets the statement when a read or write leaves scope, releasing its read snapshot.
class ResetGuard {
public:
    explicit ResetGuard(Stmt& s) : m_s(s) {}
    ~ResetGuard() { m_s.reset(); }

private:
    Stmt& m_s;
};

// The detail is put directly after the key, so a non-empty one brings its own leading space.
void logBadDocument(const std::string& table, const std::string& key, const std::string& detail) {
    YV_LOG_ERROR(boost::format("keepsake: damaged document skipped, table %1% key %2%%3%") % table % key % detail);
}

}  // namespace

// Holds what close must destroy before the connection. Being defined here, it keeps the statement
// wrapper out of the header.
struct CSqliteStore::Statements {
    Stmt begin, commit, rollback;
    Stmt putValue, getValue, scanValues;
    Stmt delValue, delHash, delSet, delList;
    Stmt putHash, delHashField, getHash;
    Stmt putSet, getSet;
    Stmt putList, getList;
};

// Constructor and destructor are defined here because the unique_ptr member needs the complete
// Statements type.
CSqliteStore::CSqliteStore() = default;

CSqliteStore::~CSqliteStore() { close(); }

// sqlite3_errmsg describes the latest call on the connection, so build the error before making any
// other call on it, and before close, which clears m_db and so loses SQLite's text.
utils::YVError CSqliteStore::error(int id, const std::string& what) const {
    std::string msg = what + " (" + m_path + ")";
    if (m_db) msg += ": " + std::string(sqlite3_errmsg(m_db));
    return utils::YVError(id, msg);
}

utils::YVError CSqliteStore::exec(const char* sql) {
    char* err = nullptr;
    int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, &err);
    if (rc == SQLITE_OK) return utils::YVError();
    // The message is copied before err is freed; when SQLite gave none, the text for the result
    // code is used.
    std::string msg = err ? err : sqlite3_errstr(rc);
    sqlite3_free(err);
    // Extended codes carry the primary code in their low byte. SQLITE_CORRUPT_VTAB is 267, and 267
    // & 0xff = 11, which is SQLITE_CORRUPT, so it is still classed as corruption.
    int primary = rc & 0xff;
    int id = (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT) ? PERSIST_ERROR_CORRUPT : PERSIST_ERROR_OPEN;
    return utils::YVError(id, "cannot set up the database (" + m_path + "): " + msg);
}

utils::YVError CSqliteStore::open(const std::string& path) {
    // Opening an open store drops the old connection first, so a failed open leaves the store
    // closed and not on its former file.
    close();
    m_path = path;
    if (path.empty()) return utils::YVError(PERSIST_ERROR_OPEN, "empty database path");

    int rc = sqlite3_open_v2(path.c_str(), &m_db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open usually still yields a handle. It holds the error text, so the message is
        // built first and close releases the handle after.
        utils::YVError e = error(PERSIST_ERROR_OPEN, "cannot open database");
        close();
        return e;
    }
    sqlite3_extended_result_codes(m_db, 1);
    // Set before the first statement touches the file, so the setup statements below also wait for
    // a lock held by another connection.
    sqlite3_busy_timeout(m_db, kBusyTimeoutMs);

    // SQLite quietly falls back to read-only on a file it may not write; every queued write
    // would then fail later, so refuse now.
    if (sqlite3_db_readonly(m_db, "main") == 1) {
        close();
        return utils::YVError(PERSIST_ERROR_OPEN, "database is read-only (" + path + ")");
    }
    // Touching the header first tells "not a database" apart from "cannot write here".
    utils::YVError e = exec("SELECT count(*) FROM sqlite_master");
    if (e.isSuccess()) e = exec("PRAGMA journal_mode=WAL");
    // Unlike WAL mode, which is recorded in the file, this setting belongs to the connection and
    // has to be made on every open.
    if (e.isSuccess()) e = exec("PRAGMA synchronous=FULL");
    if (e.isSuccess()) {
        // A damaged page found now refuses the store instead of losing data on a later write.
        sqlite3_stmt* check = nullptr;
        // Stepped by hand because exec drops rows, and the verdict is in the rows: a single "ok",
        // or one row per problem, joined below with "; ".
        rc = sqlite3_prepare_v2(m_db, "PRAGMA quick_check", -1, &check, nullptr);
        std::string verdict;
        if (rc == SQLITE_OK) {
            while ((rc = sqlite3_step(check)) == SQLITE_ROW) {
                const unsigned char* t = sqlite3_column_text(check, 0);
                if (!verdict.empty()) verdict += "; ";
                verdict += t ? reinterpret_cast<const char*>(t) : "";
            }
        }
        sqlite3_finalize(check);
        // Both tests are needed: rc catches a check that could not be prepared or broke off, the
        // verdict one that ran to its end and found damage. With no row read, SQLite's own message
        // stands in for the verdict.
        if (rc != SQLITE_DONE || verdict != "ok")
            e = utils::YVError(PERSIST_ERROR_CORRUPT, "database is damaged (" + path + "): " +
                                                          (verdict.empty() ? sqlite3_errmsg(m_db) : verdict));
    }
    if (e.isSuccess()) e = exec(kSchema);
    if (e.isSuccess()) {
        m_stmts.reset(new Statements);
        struct {
            Stmt* stmt;
            const char* sql;
        } const plan[] = {
            {&m_stmts->begin, "BEGIN IMMEDIATE"},
            {&m_stmts->commit, "COMMIT"},
            {&m_stmts->rollback, "ROLLBACK"},
            {&m_stmts->putValue, "INSERT OR REPLACE INTO kv_value(tbl, key, value) VALUES(?1, ?2, ?3)"},
            {&m_stmts->getValue, "SELECT value FROM kv_value WHERE tbl = ?1 AND key = ?2"},
            {&m_stmts->scanValues, "SELECT key, value FROM kv_value WHERE tbl = ?1 AND key >= ?2 ORDER BY key"},
            {&m_stmts->delValue, "DELETE FROM kv_value WHERE tbl = ?1 AND key = ?2"},
            {&m_stmts->delHash, "DELETE FROM kv_hash WHERE tbl = ?1 AND key = ?2"},
            {&m_stmts->delSet, "DELETE FROM kv_set WHERE tbl = ?1 AND key = ?2"},
            {&m_stmts->delList, "DELETE FROM kv_list WHERE tbl = ?1 AND key = ?2"},
            {&m_stmts->putHash, "INSERT OR REPLACE INTO kv_hash(tbl, key, field, value) VALUES(?1, ?2, ?3, ?4)"},
            {&m_stmts->delHashField, "DELETE FROM kv_hash WHERE tbl = ?1 AND key = ?2 AND field = ?3"},
            {&m_stmts->getHash, "SELECT field, value FROM kv_hash WHERE tbl = ?1 AND key = ?2 ORDER BY field"},
            {&m_stmts->putSet, "INSERT OR IGNORE INTO kv_set(tbl, key, member) VALUES(?1, ?2, ?3)"},
            {&m_stmts->getSet, "SELECT member FROM kv_set WHERE tbl = ?1 AND key = ?2"},
            {&m_stmts->putList, "INSERT INTO kv_list(tbl, key, idx, value) VALUES(?1, ?2, ?3, ?4)"},
            {&m_stmts->getList, "SELECT value FROM kv_list WHERE tbl = ?1 AND key = ?2 ORDER BY idx"},
        };
        // Preparing resolves tables and columns, so this must follow the schema step. The first
        // failure ends the loop, and the close below finalises those already prepared.
        for (const auto& p : plan) {
            if (p.stmt->prepare(m_db, p.sql) != SQLITE_OK) {
                e = error(PERSIST_ERROR_CORRUPT, std::string("schema does not fit: ") + p.sql);
                break;
            }
        }
    }
    if (!e.isSuccess()) {
        close();
        return e;
    }
    return utils::YVError();
}

// May be called at any time, also twice or after a half-finished open; open and the destructor
// rely on that.
void CSqliteStore::close() {
    m_stmts.reset();  // statements are finalised before the connection goes
    if (m_db) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

namespace {

// Runs a statement that returns no rows.
bool runWrite(Stmt& s) {
    // The guard resets the statement on failure too. Without the reset, the next bind on it would
    // be refused as misuse.
    ResetGuard g(s);
    return s.step() == SQLITE_DONE;
}

}  // namespace

utils::YVError CSqliteStore::begin() {
    // The one check for an open database among the transaction and write calls; commit and the
    // writes rely on a begin that succeeded. BEGIN IMMEDIATE takes the write lock here, so waiting
    // for another writer happens before anything is written.
    if (!m_db) return utils::YVError(PERSIST_ERROR_STATE, "database not open");
    return runWrite(m_stmts->begin) ? utils::YVError() : error(PERSIST_ERROR_IO, "cannot begin a transaction");
}

utils::YVError CSqliteStore::commit() {
    return runWrite(m_stmts->commit) ? utils::YVError() : error(PERSIST_ERROR_IO, "commit failed");
}

void CSqliteStore::rollback() {
    // SQLite ends the transaction by itself after some errors, such as a full disk. Autocommit is
    // then on again and there is nothing to undo, so the call does nothing, as it does on a closed
    // store.
    if (m_db && !sqlite3_get_autocommit(m_db)) runWrite(m_stmts->rollback);
}

utils::YVError CSqliteStore::putValue(const std::string& table, const std::string& key, const bson::BSONObj& doc) {
    Stmt& s = m_stmts->putValue;
    s.bindTexts({&table, &key});
    s.bindDoc(3, doc);
    return runWrite(s) ? utils::YVError() : error(PERSIST_ERROR_IO, "cannot write value " + key);
}

utils::YVError CSqliteStore::removeKey(const std::string& table, const std::string& key) {
    // A key may hold data in all four tables, so each is cleared. Deleting no rows is also a
    // success. A failure midway leaves the earlier deletes to the caller's rollback.
    for (Stmt* s : {&m_stmts->delValue, &m_stmts->delHash, &m_stmts->delSet, &m_stmts->delList}) {
        s->bindTexts({&table, &key});
        if (!runWrite(*s)) return error(PERSIST_ERROR_IO, "cannot remove " + key);
    }
    return utils::YVError();
}

utils::YVError CSqliteStore::putHashFields(const std::string& table, const std::string& key,
                                           const std::vector<std::string>& names,
                                           const std::vector<bson::BSONObj>& docs) {
    Stmt& s = m_stmts->putHash;
    // Pairs by position and stops at the shorter list. A name given twice keeps its last document,
    // since the later row replaces the earlier; fields not named stay as they are.
    for (size_t i = 0; i < names.size() && i < docs.size(); ++i) {
        s.bindTexts({&table, &key, &names[i]});
        s.bindDoc(4, docs[i]);
        if (!runWrite(s)) return error(PERSIST_ERROR_IO, "cannot write hash field " + key + " " + names[i]);
    }
    return utils::YVError();
}

utils::YVError CSqliteStore::removeHashFields(const std::string& table, const std::string& key,
                                              const std::vector<std::string>& names) {
    Stmt& s = m_stmts->delHashField;
    for (const std::string& name : names) {
        s.bindTexts({&table, &key, &name});
        if (!runWrite(s)) return error(PERSIST_ERROR_IO, "cannot remove hash field " + key + " " + name);
    }
    return utils::YVError();
}

utils::YVError CSqliteStore::replaceSet(const std::string& table, const std::string& key,
                                        const std::set<std::string>& members) {
    // The old members go first, because inserting alone would merge the two sets. An empty set
    // therefore just leaves the key without members.
    m_stmts->delSet.bindTexts({&table, &key});
    if (!runWrite(m_stmts->delSet)) return error(PERSIST_ERROR_IO, "cannot clear set " + key);
    Stmt& s = m_stmts->putSet;
    for (const std::string& m : members) {
        s.bindTexts({&table, &key, &m});
        if (!runWrite(s)) return error(PERSIST_ERROR_IO, "cannot write set member of " + key);
    }
    return utils::YVError();
}

utils::YVError CSqliteStore::replaceList(const std::string& table, const std::string& key,
                                         const std::vector<bson::BSONObj>& docs) {
    // Clearing first is required: putList is a plain INSERT and would fail on an index the old
    // list already used.
    m_stmts->delList.bindTexts({&table, &key});
    if (!runWrite(m_stmts->delList)) return error(PERSIST_ERROR_IO, "cannot clear list " + key);
    Stmt& s = m_stmts->putList;
    for (size_t i = 0; i < docs.size(); ++i) {
        s.bindTexts({&table, &key});
        // The position becomes the sort key of getList: three documents are stored under 0, 1 and
        // 2 and come back in that order.
        s.bindInt(3, static_cast<long long>(i));
        s.bindDoc(4, docs[i]);
        if (!runWrite(s)) return error(PERSIST_ERROR_IO, "cannot write list item of " + key);
    }
    return utils::YVError();
}

utils::YVError CSqliteStore::getValue(const std::string& table, const std::string& key, bson::BSONObj& out,
                                      bool& found) {
    found = false;
    Stmt& s = m_stmts->getValue;
    s.bindTexts({&table, &key});
    ResetGuard g(s);
    int rc = s.step();
    if (rc == SQLITE_ROW) {
        // A damaged document counts as not found, with success returned and `out` left unchanged,
        // so the caller sees the same as for an absent key.
        found = s.columnDoc(0, out);
        if (!found) logBadDocument(table, key, "");
        return utils::YVError();
    }
    return rc == SQLITE_DONE ? utils::YVError() : error(PERSIST_ERROR_IO, "cannot read value " + key);
}

utils::YVError CSqliteStore::scanValues(const std::string& table, const std::string& prefix,
                                        const std::function<bool(const std::string&)>& accept,
                                        std::vector<std::pair<std::string, bson::BSONObj>>& out) {
    Stmt& s = m_stmts->scanValues;
    s.bindTexts({&table, &prefix});
    ResetGuard g(s);
    int rc;
    while ((rc = s.step()) == SQLITE_ROW) {
        std::string key = s.columnText(0);
        // Keys compare bytewise, so those sharing a prefix are adjacent. With prefix "ab" the scan
        // starts at the first key >= "ab", takes "ab", "ab1" and "abc", and ends at "b". An empty
        // prefix matches every key and reads the whole table.
        if (key.compare(0, prefix.size(), prefix) != 0) return utils::YVError();  // past the prefix range
        // Asked before the document is decoded, so rejected keys cost no validation. The statement
        // is mid-step here, so `accept` must not start another scan on this store.
        if (!accept(key)) continue;
        bson::BSONObj doc;
        if (s.columnDoc(1, doc))
            out.emplace_back(std::move(key), doc);
        else
            logBadDocument(table, key, "");
    }
    return rc == SQLITE_DONE ? utils::YVError() : error(PERSIST_ERROR_IO, "cannot scan values " + prefix);
}

utils::YVError CSqliteStore::getHash(const std::string& table, const std::string& key,
                                     std::map<std::string, bson::BSONObj>& out) {
    Stmt& s = m_stmts->getHash;
    s.bindTexts({&table, &key});
    ResetGuard g(s);
    int rc;
    // Fields are added to `out`, which is not cleared; after an error it may hold those read so
    // far.
    while ((rc = s.step()) == SQLITE_ROW) {
        std::string field = s.columnText(0);
        bson::BSONObj doc;
        if (s.columnDoc(1, doc))
            out[field] = doc;
        else
            logBadDocument(table, key, " field " + field);
    }
    return rc == SQLITE_DONE ? utils::YVError() : error(PERSIST_ERROR_IO, "cannot read hash " + key);
}

utils::YVError CSqliteStore::getSet(const std::string& table, const std::string& key, std::set<std::string>& out) {
    Stmt& s = m_stmts->getSet;
    s.bindTexts({&table, &key});
    ResetGuard g(s);
    int rc;
    while ((rc = s.step()) == SQLITE_ROW) out.insert(s.columnText(0));
    return rc == SQLITE_DONE ? utils::YVError() : error(PERSIST_ERROR_IO, "cannot read set " + key);
}

utils::YVError CSqliteStore::getList(const std::string& table, const std::string& key,
                                     std::vector<bson::BSONObj>& out) {
    Stmt& s = m_stmts->getList;
    s.bindTexts({&table, &key});
    ResetGuard g(s);
    int rc;
    // Skipped items leave no gap: if the middle one of three is damaged, `out` gains two documents
    // and the third moves up one position.
    while ((rc = s.step()) == SQLITE_ROW) {
        bson::BSONObj doc;
        if (s.columnDoc(0, doc))
            out.push_back(doc);
        else
            logBadDocument(table, key, " list item " + std::to_string(out.size()));
    }
    return rc == SQLITE_DONE ? utils::YVError() : error(PERSIST_ERROR_IO, "cannot read list " + key);
}

}  // namespace persist
