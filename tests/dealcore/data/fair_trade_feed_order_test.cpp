// The fair-trade feed delivers in push order: with two threads pushing one instruction at once,
// every callback ends on the state the feed holds, and all callbacks hear the same sequence.
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "Dealcore/base/data/center/FairTradeManager.h"
#include "recstore/records/COrderCommand.h"
#include "kit/store/StoreFixture.h"

namespace zavodurez {
namespace {

const int kCommandId = 9150;

class FairTradeFeedOrderTest : public testkit::StoreFixture {
protected:
    void SetUp() override {
        StoreFixture::SetUp();
        m_manager = FairTradeManager::instance();
    }
    void TearDown() override {
        for (FairTradeManager::CallBackId id : m_callbacks) m_manager->unregisterCallBackFunc(id);
        COrderCommandPtr done = state(0);
        done->m_eStatus = COMMAND_CANCELED;  // final: no longer shown to the panel
        m_manager->registerCommand(done);
        StoreFixture::TearDown();
    }
    // The instruction in its n-th state (states told apart by their product id).
    static COrderCommandPtr state(int n) {
        COrderCommandPtr c = boost::make_shared<COrderCommand>();
        c->m_nID = kCommandId;
        c->m_eTradeType = TRADER_TYPE_STOCK;
        c->m_eStatus = COMMAND_RUNNING;
        c->m_nProductID = n;
        return c;
    }
    COrderCommandPtr shown() {
        for (const COrderCommandPtr& c : m_manager->getAllCommands())
            if (c->m_nID == kCommandId) return c;
        return COrderCommandPtr();
    }

    FairTradeManagerPtr m_manager;
    std::vector<FairTradeManager::CallBackId> m_callbacks;
};

TEST_F(FairTradeFeedOrderTest, TwoPushingThreadsLeaveEveryCallbackOnTheLastState) {
    const int kListeners = 3;
    const int kPushesPerThread = 2000;
    std::mutex heardMutex;
    std::vector<std::vector<int> > heard(kListeners);
    for (int i = 0; i < kListeners; ++i) {
        m_callbacks.push_back(m_manager->registerCallBackFunc([&heardMutex, &heard, i](const COrderCommandPtr& c) {
            if (c->m_nID != kCommandId) return;
            std::lock_guard<std::mutex> lock(heardMutex);
            heard[i].push_back(c->m_nProductID);
        }));
    }

    std::atomic<bool> go(false);
    auto pusher = [&](int first) {
        while (!go) std::this_thread::yield();
        for (int n = 0; n < kPushesPerThread; ++n) m_manager->updateCommand(state(first + 2 * n));
    };
    std::thread a(pusher, 1), b(pusher, 2);
    go = true;
    a.join();
    b.join();

    COrderCommandPtr last = shown();
    ASSERT_TRUE(last);
    for (int i = 0; i < kListeners; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(static_cast<size_t>(2 * kPushesPerThread), heard[i].size());
        EXPECT_EQ(last->m_nProductID, heard[i].back());
        EXPECT_EQ(heard[0], heard[i]);
    }
    // Each thread's own pushes arrive in the order it made them.
    std::vector<int> lastOf(2, 0);
    for (int v : heard[0]) {
        EXPECT_GT(v, lastOf[v % 2]);
        lastOf[v % 2] = v;
    }
}

// A callback that pushes again is not re-entered: its push is heard after the current one.
TEST_F(FairTradeFeedOrderTest, PushFromACallbackIsHeardAfterTheCurrentOne) {
    std::vector<int> heard;
    m_callbacks.push_back(m_manager->registerCallBackFunc([this, &heard](const COrderCommandPtr& c) {
        if (c->m_nID != kCommandId) return;
        heard.push_back(c->m_nProductID);
        if (c->m_nProductID == 1) m_manager->updateCommand(state(2));
        heard.push_back(-c->m_nProductID);
    }));
    m_manager->updateCommand(state(1));
    EXPECT_EQ((std::vector<int>{1, -1, 2, -2}), heard);
    ASSERT_TRUE(shown());
    EXPECT_EQ(2, shown()->m_nProductID);
}

}  // namespace
}  // namespace zavodurez
