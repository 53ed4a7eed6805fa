// The checks of the debug and sanitizer builds: a calculator entry that leaves a record changed
// in place and untold fails where it ends, naming itself; a position-engine entry called without
// the store's lock fails at the call, naming itself, before it touches a holding. Release builds
// do not check.
#include <functional>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "kit/calculator/StockRoadFixture.h"

namespace zavodurez {
namespace {

// The real engine with one fault planted: after the order's statistics it moves a holding to
// another instrument in place and tells no one.
class UntoldChangeEngine : public PositionCalculator {
public:
    void updatePositionStaticsByOrder(AccountPtr account, boost::shared_ptr<COrderDetail> order,
                                      boost::shared_ptr<COrderDetail> previous) override {
        PositionCalculator::updatePositionStaticsByOrder(account, order, previous);
        if (victim) victim->m_strInstrumentID = "600001";
    }
    CPositionDetailPtr victim;
};

class EntryChecks : public testkit::StockRoadFixture {
protected:
    void SetUp() override {
        StockRoadFixture::SetUp();
        m_style = ::testing::FLAGS_gtest_death_test_style;
        // The RPC engine's threads run: the child starts afresh.
        ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    }
    void TearDown() override {
        ::testing::FLAGS_gtest_death_test_style = m_style;
        StockRoadFixture::TearDown();
    }
    std::string m_style;
};

class PositionEngineLock : public EntryChecks {};

#ifdef NDEBUG
TEST_F(EntryChecks, AreDebugBuildsOnly) { GTEST_SKIP() << "entries are checked in debug builds"; }
TEST_F(PositionEngineLock, IsCheckedInDebugBuildsOnly) { GTEST_SKIP() << "the store's lock is checked in debug builds"; }
#else

TEST_F(EntryChecks, AnUntoldChangeFailsAtTheEntryThatMadeIt) {
    boost::shared_ptr<UntoldChangeEngine> engine = boost::make_shared<UntoldChangeEngine>();
    CalculatorPtr calculator = boost::make_shared<Calculator>(engine);
    m_core->setCalculator(calculator);
    engine->victim = hold("SH", "600000", 100, 100);
    // The holdings' index is kept once read: the planted change leaves it behind.
    std::vector<IDataPtr> held;
    m_store->instruments().positions("SH", "600000", held);
    COrderDetailPtr sell = order("SH", "600000", OFFSET_CLOSE, 10);
    sell->m_nVolumeTotal = 10;

    EXPECT_DEATH(calculator->updateOrder(m_store, sell),
                 "Calculator::updateOrder.*left the store's indexes behind its records");
    engine->victim.reset();
    calculator->updateOrder(m_store, sell);
    EXPECT_EQ("", m_store->verifyIndexes()) << "the same entry without the fault passes";
}

TEST_F(PositionEngineLock, AnEntryCalledWithoutTheStoreLockFailsAtTheCall) {
    CPositionDetailPtr held = hold("SH", "600000", 100, 100);
    struct Case {
        const char* entry;
        std::function<void()> call;
    };
    const std::vector<Case> cases = {
        {"calcPositionByDeal", [&] { m_positions->calcPositionByDeal(m_store, deal("SH", "600000", OFFSET_CLOSE, 10), 10); }},
        {"updatePositionByStkOrder",
         [&] { m_positions->updatePositionByStkOrder(m_store, order("SH", "600000", OFFSET_CLOSE, 10), false); }},
        {"updatePositionByStkGradedOrder",
         [&] { m_positions->updatePositionByStkGradedOrder(m_store, order("SH", "600000", OFFSET_CLOSE, 10), false); }},
        {"updateCombinePositions", [&] { m_positions->updateCombinePositions(m_store, held); }},
        {"updatePledge", [&] { m_positions->updatePledge(m_store, "SH", "010107", 10, OFFSET_PLEDGE_IN); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        EXPECT_DEATH(c.call(), std::string(c.entry) + ": called without the account store's lock");
    }
    // The same deal under the lock goes through and closes what it names.
    {
        CAccountData::Lock lock(m_store);
        EXPECT_EQ(10, m_positions->calcPositionByDeal(m_store, deal("SH", "600000", OFFSET_CLOSE, 10), 10));
    }
    EXPECT_EQ(90, stored("SH", "600000")->m_nVolume);
}

#endif

}  // namespace
}  // namespace zavodurez
