// Writers on several threads at once, mixed with readers: every write lands, none is torn or lost.
#include <atomic>
#include <thread>

#include "KeepsakeFixture.h"

namespace {

using keepsake_test::docOf;
using keepsake_test::kTradeTable;
using keepsake_test::KeepsakeFileTest;

// Six threads of 400 rounds each write through one shared service, and the stored rows are counted
// after the file is opened again. Values and sets are keyed by thread, while the hash named "hash"
// takes fields from every thread, so it shows whether writers overwrite each other. The second
// test stops the service while the threads may still be queueing and checks just the writes that
// were accepted.
const int kThreads = 6;
const int kPerThread = 400;

// The separator keeps thread and index apart: (1, 11) gives t1____11 and (11, 1) gives t11____1.
// The leading t is what the pattern t.* selects on.
std::string keyOf(int t, int i) { return "t" + std::to_string(t) + "____" + std::to_string(i); }

TEST_F(KeepsakeFileTest, ConcurrentWritersAllLandAfterRestart) {
    std::atomic<int> unseen{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            std::set<std::string> ids;
            for (int i = 0; i < kPerThread; ++i) {
                const std::string key = keyOf(t, i);
                if (i % 10 == 0)
                    service().writeData(kTradeTable, key, docOf("i", i), false);
                else
                    service().asyncWriteData(kTradeTable, key, docOf("i", i), false);
                service().asyncWriteHashDatas("hash", {key}, {docOf("i", i)}, false, kTradeTable, false);
                ids.insert(key);
                // The growing set is written whole each time, so the last write must leave all 400
                // ids.
                service().asyncWriteSetStrDatas("ids" + std::to_string(t), ids, kTradeTable);
                // Each thread reads its own latest write back while the others keep writing.
                if (i % 50 == 0 && service().readData(kTradeTable, key)["i"].numberInt() != i) ++unseen;
            }
        });
    }
    for (std::thread& th : threads) th.join();
    EXPECT_EQ(unseen.load(), 0);

    reopen();

    EXPECT_EQ(service().readAllData(kTradeTable, "t.*").size(), static_cast<size_t>(kThreads * kPerThread));
    std::map<std::string, bson::BSONObj> hash;
    ASSERT_TRUE(service().readHashDatas("hash", hash, kTradeTable, false));
    EXPECT_EQ(hash.size(), static_cast<size_t>(kThreads * kPerThread));
    for (int t = 0; t < kThreads; ++t) {
        std::set<std::string> ids;
        EXPECT_EQ(service().readSetStrDatas("ids" + std::to_string(t), ids, kTradeTable), kPerThread);
        for (int i = 0; i < kPerThread; i += 37) {
            EXPECT_EQ(service().readData(kTradeTable, keyOf(t, i))["i"].numberInt(), i);
            EXPECT_EQ(hash[keyOf(t, i)]["i"].numberInt(), i);
        }
    }
}

TEST_F(KeepsakeFileTest, ShutdownWhileWritersRunLosesNothingAccepted) {
    std::atomic<int> accepted[kThreads] = {};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) {
                // Stopping at the first refusal makes the accepted keys an unbroken run from 0, so
                // one count per thread describes them.
                if (!service().asyncWriteData(kTradeTable, keyOf(t, i), docOf("i", i), false)) break;
                accepted[t] = i + 1;
            }
        });
    }
    service().shutdown();  // may land in the middle of the writers
    // Joined before open(), or a writer still looping could have writes accepted by the reopened
    // service.
    for (std::thread& th : threads) th.join();
    open();
    for (int t = 0; t < kThreads; ++t) {
        for (int i = 0; i < accepted[t]; ++i)
            ASSERT_EQ(service().readData(kTradeTable, keyOf(t, i))["i"].numberInt(), i) << keyOf(t, i);
    }
}

}  // namespace
