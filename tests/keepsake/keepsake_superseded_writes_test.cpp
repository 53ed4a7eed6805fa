// Whole-value writes that a later one of the same table and key replaces inside one transaction
// are never applied; every other write is, in its order; the write-by-write retry of a failed
// transaction applies them all.
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "KeepsakeFixture.h"
#include "keepsake/SqliteStore.h"
#include "support/Wait.h"

namespace {

using keepsake_test::docOf;
using keepsake_test::kTradeTable;

// The SQLite store, noting every value written ("table/key=v"), refusing those under "poison",
// and, once armed, holding the writer in its next begin() until released: what is queued
// meanwhile goes into that transaction.
class CountingStore : public persist::CSqliteStore {
public:
    utils::YVError begin() override {
        {
            std::unique_lock<std::mutex> lk(m_mutex);
            if (m_armed) {
                m_armed = false;
                m_held = true;
                m_cv.notify_all();
                m_cv.wait(lk, [&] { return !m_held; });
            }
        }
        return CSqliteStore::begin();
    }
    utils::YVError putValue(const std::string& table, const std::string& key, const bson::BSONObj& doc) override {
        {
            std::lock_guard<std::mutex> lk(m_mutex);
            m_puts.push_back(table + "/" + key + "=" + std::to_string(doc.getIntField("v")));
        }
        if (key == "poison") return utils::YVError(persist::PERSIST_ERROR_IO, "disk refused the write");
        return CSqliteStore::putValue(table, key, doc);
    }

    void arm() {
        std::lock_guard<std::mutex> lk(m_mutex);
        m_armed = true;
    }
    void waitHeld() {
        std::unique_lock<std::mutex> lk(m_mutex);
        m_cv.wait(lk, [&] { return m_held; });
    }
    void release() {
        std::lock_guard<std::mutex> lk(m_mutex);
        m_held = false;
        m_cv.notify_all();
    }
    // The values written under table/key, in order.
    std::vector<std::string> puts(const std::string& tableKey) const {
        std::lock_guard<std::mutex> lk(m_mutex);
        std::vector<std::string> out;
        for (const std::string& p : m_puts)
            if (p.compare(0, tableKey.size() + 1, tableKey + "=") == 0) out.push_back(p.substr(tableKey.size() + 1));
        return out;
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_armed = false;
    bool m_held = false;
    std::vector<std::string> m_puts;
};

class SupersededWritesTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_store = new CountingStore;
        m_service.reset(new persist::CPersistService(std::unique_ptr<persist::IKeyValueStore>(m_store)));
        ASSERT_TRUE(m_service->init(m_dir.file("store.db")).isSuccess());
    }

    // What `queue` writes goes into one transaction, after a first write "first": the writer
    // is held in the transaction's begin() until all of it is queued.
    void inOneTransaction(const std::function<void()>& queue) {
        m_store->arm();
        service().asyncWriteData(kTradeTable, "first", docOf("v", 0), false);
        m_store->waitHeld();
        queue();
        m_store->release();
        service().flush();
    }
    void put(const std::string& key, int v, const std::string& table = kTradeTable) {
        ASSERT_TRUE(service().asyncWriteData(table, key, docOf("v", v), false));
    }
    // Starts a synchronous call on a thread of its own and returns once it is queued.
    void queueFromThread(const std::function<bool()>& call) {
        const std::size_t before = service().queuedBytes();
        m_callers.emplace_back([this, call] {
            const bool ok = call();
            std::lock_guard<std::mutex> lk(m_answersMutex);
            m_answers.push_back(ok);
        });
        ASSERT_TRUE(testsupport::waitUntil([&] { return service().queuedBytes() > before; }));
    }
    std::vector<bool> answers() {
        for (std::thread& t : m_callers) t.join();
        m_callers.clear();
        return m_answers;
    }
    int valueOf(const std::string& key, const std::string& table = kTradeTable) {
        const bson::BSONObj doc = service().readData(table, key);
        return doc.hasField("v") ? doc.getIntField("v") : -1;
    }
    persist::CPersistService& service() { return *m_service; }

    keepsake_test::ScratchDir m_dir{"keepsake"};
    CountingStore* m_store = nullptr;
    std::unique_ptr<persist::CPersistService> m_service;
    std::vector<std::thread> m_callers;
    std::mutex m_answersMutex;
    std::vector<bool> m_answers;
};

typedef std::vector<std::string> Puts;

TEST_F(SupersededWritesTest, OnlyTheLastValueOfAKeyIsWritten) {
    inOneTransaction([&] {
        for (int v = 1; v <= 4; ++v) put("k", v);
        put("other", 1);
        put("k", 9, "OtherTable");
        queueFromThread([&] { return service().writeData(kTradeTable, "k", docOf("v", 5), false); });
        ASSERT_TRUE(service().asyncWriteDatas(kTradeTable, {"pair", "k", "pair"},
                                              {docOf("v", 1), docOf("v", 6), docOf("v", 2)}, false));
        put("last", 1);
    });
    EXPECT_EQ(std::vector<bool>{true}, answers());
    struct Row {
        const char* tableKey;
        Puts puts;
    } rows[] = {
        {"ZwTradeData/k", {"6"}},      {"ZwTradeData/pair", {"2"}},  {"ZwTradeData/other", {"1"}},
        {"OtherTable/k", {"9"}},       {"ZwTradeData/first", {"0"}}, {"ZwTradeData/last", {"1"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.tableKey);
        EXPECT_EQ(r.puts, m_store->puts(r.tableKey));
    }
    EXPECT_EQ(6, valueOf("k"));
    EXPECT_EQ(2, valueOf("pair"));
    EXPECT_EQ(9, valueOf("k", "OtherTable"));
}

// A key's writes of other kinds keep their place between its value writes: a value held back is
// applied before a removal of its key, never after it.
TEST_F(SupersededWritesTest, OtherKindsOfWriteKeepTheirOrder) {
    inOneTransaction([&] {
        put("gone", 1);
        queueFromThread([&] { return service().removeData(kTradeTable, "gone"); });
        put("back", 1);
        queueFromThread([&] { return service().removeData(kTradeTable, "back"); });
        put("back", 2);
        put("mixed", 1);
        ASSERT_TRUE(service().asyncWriteHashDatas("mixed", {"f"}, {docOf("v", 7)}, false, kTradeTable, false));
        ASSERT_TRUE(service().asyncWriteSetStrDatas("mixed", {"a", "b"}, kTradeTable));
        put("mixed", 3);
    });
    EXPECT_EQ((std::vector<bool>{true, true}), answers());
    EXPECT_EQ(-1, valueOf("gone"));
    EXPECT_EQ(2, valueOf("back"));
    EXPECT_EQ(3, valueOf("mixed"));
    std::map<std::string, bson::BSONObj> hash;
    ASSERT_TRUE(service().readHashDatas("mixed", hash, kTradeTable, false));
    ASSERT_EQ(1u, hash.count("f"));
    EXPECT_EQ(7, hash["f"].getIntField("v"));
    std::set<std::string> members;
    EXPECT_EQ(2, service().readSetStrDatas("mixed", members, kTradeTable));
}

// A transaction that fails is retried write by write, each in its own: then every write is
// applied in its order, the superseded ones too, and only the refused one is lost.
TEST_F(SupersededWritesTest, RetryOfAFailedTransactionAppliesEveryWrite) {
    keepsake_test::ScopedErrorLog log;
    inOneTransaction([&] {
        put("k", 1);
        put("k", 2);
        queueFromThread([&] { return service().writeData(kTradeTable, "poison", docOf("v", 1), false); });
        put("k", 3);
    });
    EXPECT_EQ(std::vector<bool>{false}, answers());
    EXPECT_EQ((Puts{"1", "2", "3"}), m_store->puts("ZwTradeData/k"));
    EXPECT_EQ(3, valueOf("k"));
    EXPECT_EQ(0, valueOf("first"));
    EXPECT_TRUE(log->any("write table ZwTradeData key poison failed, not stored: disk refused the write"));
}

}  // namespace
