// The fair-trade feed follows the global store's instructions, shows the panel's subset in
// key order, calls its callbacks outside its lock and stops calling a removed callback.
#include <string>
#include <thread>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "Dealcore/base/data/center/FairTradeManager.h"
#include "recstore/records/COrderCommand.h"
#include "recstore/records/CPositionDetail.h"
#include "kit/store/StoreFixture.h"

namespace zavodurez {
namespace {

// Each call makes a new record, so two calls with one id give two pointers that differ.
// RepeatedPushReplacesTheEntryAndCallsEachTime needs this to tell the second push from the first.
COrderCommandPtr command(int id, int tradeType, int status) {
    COrderCommandPtr c = boost::make_shared<COrderCommand>();
    c->m_nID = id;
    c->m_eTradeType = tradeType;
    c->m_eStatus = status;
    return c;
}

class FairTradeTest : public testkit::StoreFixture {
protected:
    void SetUp() override {
        StoreFixture::SetUp();
        m_manager = FairTradeManager::instance();
        m_global = m_dataCenter->getGlobalData();
    }
    // The order matters. Callbacks go first because they hold references to vectors local to the
    // test body, which are gone by now. Then the pushed instructions get a final status, since the
    // manager comes from instance() and what it shows would otherwise reach the next test. The
    // base fixture goes last, as the loop still uses m_global.
    void TearDown() override {
        for (FairTradeManager::CallBackId id : m_callbacks) m_manager->unregisterCallBackFunc(id);
        for (const COrderCommandPtr& c : m_pushed) {
            c->m_eStatus = 5;  // final: no longer shown to the panel
            m_manager->registerCommand(c);
            m_global->removeData(c);
        }
        StoreFixture::TearDown();
    }
    // Goes through the global store and not the manager, so a test that pushes also covers the way
    // from store to feed. The record is noted first so that TearDown can retire it.
    void push(const COrderCommandPtr& c) {
        m_pushed.push_back(c);
        m_global->updateData(c);
    }
    // The callback keeps a reference to `heard`, so the vector must live until the last push of
    // the test.
    FairTradeManager::CallBackId listen(std::vector<COrderCommandPtr>& heard) {
        FairTradeManager::CallBackId id =
            m_manager->registerCallBackFunc([&heard](const COrderCommandPtr& c) { heard.push_back(c); });
        m_callbacks.push_back(id);
        return id;
    }
    // Ids outside 9000 to 9099 are skipped, so instructions from elsewhere in the feed do not
    // disturb the counts. The order is the one getAllCommands gives, which lets a caller check it.
    std::vector<int> shownIds() {
        std::vector<int> ids;
        for (const COrderCommandPtr& c : m_manager->getAllCommands())
            if (c->m_nID >= 9000 && c->m_nID < 9100) ids.push_back(c->m_nID);
        return ids;
    }

    FairTradeManagerPtr m_manager;
    CAccountDataPtr m_global;
    std::vector<COrderCommandPtr> m_pushed;
    std::vector<FairTradeManager::CallBackId> m_callbacks;
};

// Of the five, 9002 and 9004 drop out by status (3 and 1) and 9005 by trade type 2. 9003 is pushed
// before 9001 but must come after it.
TEST_F(FairTradeTest, PanelSeesTraderTypesOneAndEightInOpenStatesInKeyOrder) {
    push(command(9003, 1, 2));
    push(command(9001, 8, 0));
    push(command(9002, 1, 3));
    push(command(9004, 1, 1));
    push(command(9005, 2, 0));
    EXPECT_EQ((std::vector<int>{9001, 9003}), shownIds());
}

TEST_F(FairTradeTest, RepeatedPushReplacesTheEntryAndCallsEachTime) {
    std::vector<COrderCommandPtr> heard;
    listen(heard);
    push(command(9010, 1, 0));
    COrderCommandPtr second = command(9010, 1, 2);
    push(second);
    ASSERT_EQ(2u, heard.size());
    EXPECT_EQ(second, heard[1]);
    std::vector<COrderCommandPtr> all = m_manager->getAllCommands();
    int seen = 0;
    for (const COrderCommandPtr& c : all)
        if (c->m_nID == 9010) {
            ++seen;
            EXPECT_EQ(second, c);
        }
    EXPECT_EQ(1, seen);
}

TEST_F(FairTradeTest, LateCallbackHearsOnlyLaterPushes) {
    push(command(9020, 1, 0));
    std::vector<COrderCommandPtr> heard;
    listen(heard);
    push(command(9021, 1, 0));
    ASSERT_EQ(1u, heard.size());
    EXPECT_EQ(9021, heard[0]->m_nID);
}

TEST_F(FairTradeTest, RegisteredInstructionIsShownWithoutCallbacks) {
    std::vector<COrderCommandPtr> heard;
    listen(heard);
    COrderCommandPtr c = command(9030, 8, 2);
    // registerCommand bypasses push(), so the record is noted by hand; otherwise TearDown would
    // leave 9030 on show.
    m_pushed.push_back(c);
    m_manager->registerCommand(c);
    // A null instruction must leave no entry behind: shownIds() would dereference it.
    m_manager->registerCommand(COrderCommandPtr());
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ((std::vector<int>{9030}), shownIds());
}

TEST_F(FairTradeTest, OtherRecordsAreIgnored) {
    std::vector<COrderCommandPtr> heard;
    listen(heard);
    m_manager->updateCommand(boost::make_shared<CPositionDetail>());
    m_manager->updateCommand(IDataPtr());
    EXPECT_TRUE(heard.empty());
}

TEST_F(FairTradeTest, RemovedCallbackIsNotCalledAndMayRemoveItself) {
    std::vector<COrderCommandPtr> heard, kept;
    FairTradeManager::CallBackId removed = listen(heard);
    listen(kept);
    FairTradeManager::CallBackId self = 0;
    int selfCalls = 0;
    // `self` is captured by reference because the id is known only once registration returns; the
    // callback reads it when called. It removes itself during the first push, hence one call for
    // two pushes, while `kept` still hears both.
    self = m_manager->registerCallBackFunc([&](const COrderCommandPtr&) {
        ++selfCalls;
        m_manager->unregisterCallBackFunc(self);
    });
    m_manager->unregisterCallBackFunc(removed);
    // An id that was never handed out must be tolerated. TearDown relies on similar leniency, as
    // it unregisters `removed` a second time.
    m_manager->unregisterCallBackFunc(12345678);
    push(command(9040, 1, 0));
    push(command(9041, 1, 0));
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(2u, kept.size());
    EXPECT_EQ(1, selfCalls);
}

TEST_F(FairTradeTest, CallbacksRunOutsideTheFeedsLock) {
    // A callback that waits for another thread using the feed would deadlock under the lock.
    size_t seenByOtherThread = 0;
    FairTradeManager::CallBackId id = m_manager->registerCallBackFunc([&](const COrderCommandPtr&) {
        std::thread reader([&] { seenByOtherThread = m_manager->getAllCommands().size(); });
        reader.join();
    });
    m_callbacks.push_back(id);
    push(command(9050, 1, 0));
    // At least one, because the pushed instruction is already in the feed when its callback runs.
    // Not exactly one, as the feed may hold others.
    EXPECT_GE(seenByOtherThread, 1u);
}

}  // namespace
}  // namespace zavodurez
