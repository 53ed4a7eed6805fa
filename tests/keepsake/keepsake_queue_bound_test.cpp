// The queue of asynchronous writes stays within its byte bound while producers outrun the
// writer, and a synchronous write is served in its turn meanwhile.
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "KeepsakeFixture.h"
#include "keepsake/SqliteStore.h"

namespace {

using keepsake_test::kTradeTable;

// A store whose commits take a while, so producers fill the queue.
class SlowStore : public persist::CSqliteStore {
public:
    utils::YVError commit() override {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return persist::CSqliteStore::commit();
    }
};

bool eventually(const std::function<bool()>& cond, int ms = 10000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!cond() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return cond();
}

bson::BSONObj payload(int i) { return BSON("i" << i << "pad" << std::string(1000, 'x')); }

TEST(KeepsakeQueueBound, TwoFloodingProducersStayWithinTheBoundAndASyncWriteCompletes) {
    constexpr std::size_t BOUND = 256 * 1024;
    constexpr int PER_PRODUCER = 3000;  // about 3 MB each: many times the bound
    keepsake_test::ScratchDir dir;
    persist::CPersistService service(std::unique_ptr<persist::IKeyValueStore>(new SlowStore));
    service.setQueueBound(BOUND);
    ASSERT_TRUE(service.init(dir.file("store.db")).isSuccess());

    std::atomic<int> written{0};
    std::vector<std::thread> producers;
    for (int p = 0; p < 2; ++p)
        producers.emplace_back([&, p] {
            for (int i = 0; i < PER_PRODUCER; ++i) {
                const std::string field = std::to_string(p) + "____" + std::to_string(i);
                if (service.asyncWriteHashDatas("flood", {field}, {payload(i)}, false, kTradeTable, false)) ++written;
            }
        });
    ASSERT_TRUE(eventually([&] { return written.load() > 500; }));
    EXPECT_TRUE(service.writeData(kTradeTable, "sync", BSON("v" << 1), false));
    const int writtenAtSync = written.load();
    for (auto& t : producers) t.join();
    // Served in its turn: the producers were still flooding when it came back.
    EXPECT_LT(writtenAtSync, 2 * PER_PRODUCER);

    EXPECT_EQ(written.load(), 2 * PER_PRODUCER);
    const std::size_t oneWrite = 2048;  // a write taken into an empty queue may pass the bound alone
    EXPECT_LE(service.peakQueuedBytes(), BOUND + oneWrite);
    EXPECT_GT(service.peakQueuedBytes(), BOUND / 2) << "the producers never filled the queue";

    std::map<std::string, bson::BSONObj> hash;
    ASSERT_TRUE(service.readHashDatas("flood", hash, kTradeTable, false));
    EXPECT_EQ(hash.size(), static_cast<std::size_t>(2 * PER_PRODUCER));
    EXPECT_EQ(service.readData(kTradeTable, "sync")["v"].numberInt(), 1);
    EXPECT_EQ(service.queuedBytes(), 0u);
}

// A queued document no longer needs the caller's buffers: one owning its buffer is shared,
// one viewing another document's is copied, and both read back whole once the caller's
// documents are gone (the store's slow commits keep them queued meanwhile).
TEST(KeepsakeQueueBound, QueuedDocumentsOutliveTheCallersBuffers) {
    keepsake_test::ScratchDir dir;
    persist::CPersistService service(std::unique_ptr<persist::IKeyValueStore>(new SlowStore));
    ASSERT_TRUE(service.init(dir.file("store.db")).isSuccess());
    {
        const bson::BSONObj owned = BSON("v" << 1 << "pad" << std::string(100000, 'a'));
        const bson::BSONObj outer = BSON("inner" << BSON("v" << 2 << "pad" << std::string(1000, 'b')));
        ASSERT_TRUE(service.asyncWriteData(kTradeTable, "owned", owned, false));
        ASSERT_TRUE(service.asyncWriteData(kTradeTable, "viewed", outer.getObjectField("inner"), false));
        ASSERT_TRUE(service.asyncWriteDatas(kTradeTable, {"a", "b"}, {owned, outer}, false));
    }
    const bson::BSONObj owned = service.readData(kTradeTable, "owned");
    EXPECT_EQ(1, owned["v"].numberInt());
    EXPECT_EQ(std::string(100000, 'a'), owned["pad"].String());
    const bson::BSONObj viewed = service.readData(kTradeTable, "viewed");
    EXPECT_EQ(2, viewed["v"].numberInt());
    EXPECT_EQ(std::string(1000, 'b'), viewed["pad"].String());
    EXPECT_EQ(std::string(100000, 'a'), service.readData(kTradeTable, "a")["pad"].String());
    EXPECT_EQ(2, service.readData(kTradeTable, "b").getObjectField("inner")["v"].numberInt());
    EXPECT_EQ(service.queuedBytes(), 0u);
}

// A producer waiting for room is let go, refused, when the service shuts down.
TEST(KeepsakeQueueBound, AWaitingProducerIsRefusedAtShutdown) {
    keepsake_test::ScratchDir dir;
    persist::CPersistService service(std::unique_ptr<persist::IKeyValueStore>(new SlowStore));
    service.setQueueBound(1);
    ASSERT_TRUE(service.init(dir.file("store.db")).isSuccess());
    std::atomic<bool> done{false};
    std::thread producer([&] {
        int i = 0;
        while (i < 100000 && service.asyncWriteData(kTradeTable, "k" + std::to_string(i), payload(i), false)) ++i;
        done = true;
    });
    ASSERT_TRUE(eventually([&] { return service.queuedBytes() > 0; }));
    service.shutdown();
    producer.join();
    EXPECT_TRUE(done.load());
}

}  // namespace
