// A store that cannot be opened, is not a database or is damaged is refused with a clear error and
// a log line; the service then refuses every operation instead of pretending to store.
#include <fstream>

#include <sqlite3.h>

#include "KeepsakeFixture.h"

namespace {

using keepsake_test::docOf;
using keepsake_test::kTradeTable;
using keepsake_test::ScopedErrorLog;
using keepsake_test::ScratchDir;

// Each bad path is built in a scratch directory, handed to init(), and must give the expected
// error id, a log line and a service that refuses reads and writes. The content read before init()
// is compared with that read at the end, so the helpers both make the files and show them
// unchanged. Further tests cover a second init(), reuse after shutdown(), and single damaged rows,
// which are skipped while the rest of the store stays readable.
void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A path that cannot be opened gives an empty string, so the before and after comparison also
// works where no file exists. A directory gets a fixed text, since it has no bytes to read.
std::string readFile(const std::string& path) {
    if (boost::filesystem::is_directory(path)) return "<directory>";
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Fills a database with enough rows for several pages, then overwrites the middle of the file.
std::string damagedDatabase(const ScratchDir& dir) {
    const std::string path = dir.file("damaged.db");
    {
        // Scoped so that the service is gone before the file is read and overwritten.
        persist::CPersistService service;
        EXPECT_TRUE(service.init(path).isSuccess());
        for (int i = 0; i < 3000; ++i)
            service.asyncWriteData(kTradeTable, "key" + std::to_string(i), docOf("value", i), false);
    }
    std::string bytes = readFile(path);
    EXPECT_GT(bytes.size(), 64u * 1024);
    // Keeps the first 8192 and the last 4096 bytes, so the SQLite file header stays intact and the
    // damage lies deeper in. The filler varies with the position: offset 8192 gets 0xA5, offset
    // 8193 gets 0xBA.
    for (size_t i = 8192; i < bytes.size() - 4096; ++i) bytes[i] = static_cast<char>(0xA5 ^ (i * 31));
    writeFile(path, bytes);
    return path;
}

struct BadPath {
    const char* name;
    // A plain function pointer, so lambdas without captures and damagedDatabase both fit. It
    // creates what the case needs inside the test's own directory and returns the path to open.
    std::string (*make)(const ScratchDir&);
    int errorId;
};

const BadPath kBadPaths[] = {
    {"NotADatabase",
     [](const ScratchDir& d) {
         writeFile(d.file("text.db"), std::string(8192, 'x'));
         return d.file("text.db");
     },
     persist::PERSIST_ERROR_CORRUPT},
    {"DamagedDatabase", damagedDatabase, persist::PERSIST_ERROR_CORRUPT},
    {"Directory",
     [](const ScratchDir& d) {
         boost::filesystem::create_directory(d.file("dir.db"));
         return d.file("dir.db");
     },
     persist::PERSIST_ERROR_OPEN},
    {"UnderARegularFile",
     [](const ScratchDir& d) {
         writeFile(d.file("plain"), "x");
         return d.file("plain") + "/store.db";
     },
     persist::PERSIST_ERROR_OPEN},
    {"MissingDirectory", [](const ScratchDir& d) { return d.file("no/such/dir/store.db"); },
     persist::PERSIST_ERROR_OPEN},
    {"EmptyPath", [](const ScratchDir&) { return std::string(); }, persist::PERSIST_ERROR_OPEN},
};

// GoogleTest finds this by argument lookup and prints the case name instead of raw bytes.
void PrintTo(const BadPath& p, std::ostream* os) { *os << p.name; }

class KeepsakeOpenFailure : public ::testing::TestWithParam<BadPath> {};

TEST_P(KeepsakeOpenFailure, InitFailsClearlyAndOperationsAreRefused) {
    ScratchDir dir;
    const std::string path = GetParam().make(dir);
    const std::string before = readFile(path);
    ScopedErrorLog log;
    persist::CPersistService service;

    utils::YVError e = service.init(path);
    EXPECT_EQ(e.errorID(), GetParam().errorId) << e.toString();
    EXPECT_FALSE(e.errorMsg().empty());
    EXPECT_TRUE(log->any("cannot open persist store")) << "no error line";
    EXPECT_FALSE(service.isOpen());

    EXPECT_FALSE(service.asyncWriteData(kTradeTable, "k", docOf("v", 1), false));
    EXPECT_FALSE(service.writeData(kTradeTable, "k", docOf("v", 1), false));
    EXPECT_FALSE(service.asyncWriteHashDatas("h", {"f"}, {docOf("v", 1)}, false, kTradeTable, false));
    EXPECT_FALSE(service.asyncWriteSetStrDatas("s", {"a"}, kTradeTable));
    EXPECT_FALSE(service.asyncWriteListDatas("l", {docOf("v", 1)}, false, ""));
    EXPECT_FALSE(service.removeData(kTradeTable, "k"));
    // Five bytes is an empty BSON document: a four-byte length and the closing zero.
    EXPECT_EQ(service.readData(kTradeTable, "k").objsize(), 5);
    std::map<std::string, bson::BSONObj> hash;
    EXPECT_FALSE(service.readHashDatas("h", hash, kTradeTable, false));
    std::set<std::string> set;
    // -1 marks a failed read; an absent key in an open store gives 0.
    EXPECT_EQ(service.readSetStrDatas("s", set, kTradeTable), -1);
    EXPECT_TRUE(log->any("refused: persist service not open"));
    EXPECT_TRUE(log->any("readData failed, table ZwTradeData key k: persist service not open"));
    service.flush();  // nothing queued: returns at once
    service.shutdown();

    // The refused file is left exactly as it was.
    EXPECT_EQ(readFile(path), before);
}

// The case names become part of the test names, so keep them to letters, digits and underscores,
// as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Paths, KeepsakeOpenFailure, ::testing::ValuesIn(kBadPaths),
                         [](const ::testing::TestParamInfo<BadPath>& p) { return p.param.name; });

// A refused second init() must leave the first store in use: the value written to a.db is still
// readable afterwards. Shutting down twice is allowed, a write after that is refused and leaves no
// row, and the same object can be opened again.
TEST(KeepsakeLifecycle, SecondInitIsRefusedAndReinitAfterShutdownWorks) {
    ScratchDir dir;
    persist::CPersistService service;
    ASSERT_TRUE(service.init(dir.file("a.db")).isSuccess());
    service.asyncWriteData(kTradeTable, "k", docOf("v", 1), false);
    {
        ScopedErrorLog log;
        EXPECT_EQ(service.init(dir.file("b.db")).errorID(), persist::PERSIST_ERROR_STATE);
        EXPECT_TRUE(log->any("already open"));
    }
    EXPECT_EQ(service.readData(kTradeTable, "k")["v"].numberInt(), 1);
    service.shutdown();
    service.shutdown();
    EXPECT_FALSE(service.asyncWriteData(kTradeTable, "late", docOf("v", 2), false));
    ASSERT_TRUE(service.init(dir.file("a.db")).isSuccess());
    EXPECT_EQ(service.readData(kTradeTable, "k")["v"].numberInt(), 1);
    EXPECT_EQ(service.readData(kTradeTable, "late").objsize(), 5);
}

TEST(KeepsakeDamagedRow, DocumentThatIsNotBsonIsSkippedWithALogLine) {
    ScratchDir dir;
    const std::string path = dir.file("rows.db");
    {
        persist::CPersistService service;
        ASSERT_TRUE(service.init(path).isSuccess());
        service.asyncWriteData(kTradeTable, "good", docOf("v", 1), false);
        service.asyncWriteData(kTradeTable, "bad", docOf("v", 2), false);
        service.asyncWriteHashDatas("h", {"good", "bad"}, {docOf("v", 1), docOf("v", 2)}, false, kTradeTable, false);
    }
    // Another program damages two stored documents behind the service's back.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    // The keys are cast because SQLite never finds a text value equal to a blob, so a bare 'bad'
    // would match no blob key.
    ASSERT_EQ(sqlite3_exec(db,
                           "UPDATE kv_value SET value = x'0500000001' WHERE key = CAST('bad' AS BLOB);"
                           "UPDATE kv_hash SET value = x'ffffff7f00' WHERE field = CAST('bad' AS BLOB);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // sqlite3_changes() counts the last statement alone, here the kv_hash update. The reads below
    // show that the kv_value row was changed too.
    EXPECT_EQ(sqlite3_changes(db), 1);
    sqlite3_close(db);

    ScopedErrorLog log;
    persist::CPersistService service;
    ASSERT_TRUE(service.init(path).isSuccess());
    // Reads like an absent key; the log line checked below is what tells the two apart.
    EXPECT_EQ(service.readData(kTradeTable, "bad").objsize(), 5);
    EXPECT_EQ(service.readData(kTradeTable, "good")["v"].numberInt(), 1);
    auto all = service.readAllData(kTradeTable, ".*");
    EXPECT_EQ(all.size(), 1u);
    EXPECT_EQ(all.count("good"), 1u);
    std::map<std::string, bson::BSONObj> hash;
    EXPECT_TRUE(service.readHashDatas("h", hash, kTradeTable, false));
    EXPECT_EQ(hash.size(), 1u);
    EXPECT_EQ(hash.count("good"), 1u);
    EXPECT_TRUE(log->any("damaged document skipped, table ZwTradeData key bad"));
    EXPECT_TRUE(log->any("damaged document skipped, table ZwTradeData key h field bad"));
}

}  // namespace
