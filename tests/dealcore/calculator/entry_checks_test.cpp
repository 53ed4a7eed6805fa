// The checks of the debug and sanitizer builds: a calculator entry that leaves a record changed
// in place and untold fails where it ends, naming itself, and an engine step whose caller must
// hold the store's lock fails at the call without it. Release builds check neither.
#include <functional>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "kit/calculator/StockRoadFixture.h"

namespace zavodurez {
namespace {

// The real engine with one fault planted: after the order's statistics it changes a holding's
// volume in place and tells no one.
class UntoldChangeEngine : public PositionCalculator {
public:
    void updatePositionStaticsByOrder(AccountPtr account, boost::shared_ptr<COrderDetail> order,
                                      boost::shared_ptr<COrderDetail> previous) override {
        PositionCalculator::updatePositionStaticsByOrder(account, order, previous);
        if (victim) victim->m_nVolume += 1;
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

#ifdef NDEBUG
TEST_F(EntryChecks, AreDebugBuildsOnly) { GTEST_SKIP() << "entries and lock preconditions are checked in debug builds"; }
#else

TEST_F(EntryChecks, AnUntoldChangeFailsAtTheEntryThatMadeIt) {
    boost::shared_ptr<UntoldChangeEngine> engine = boost::make_shared<UntoldChangeEngine>();
    CalculatorPtr calculator = boost::make_shared<Calculator>(engine);
    m_core->setCalculator(calculator);
    engine->victim = hold("SH", "600000", 100, 100);
    // The holdings' figures are kept once read: the planted change leaves them behind.
    m_store->getInstrumentHoldingFigures("SH", "600000");
    COrderDetailPtr sell = order("SH", "600000", OFFSET_CLOSE, 10);

    EXPECT_DEATH(calculator->updateOrder(m_store, sell),
                 "Calculator::updateOrder.*left the store's indexes behind its records");
    engine->victim.reset();
    calculator->updateOrder(m_store, sell);
    EXPECT_EQ("", m_store->verifyIndexes()) << "the same entry without the fault passes";
}

TEST_F(EntryChecks, AnEngineStepWithoutTheStoreLockFailsAtTheCall) {
    hold("SH", "600000", 100, 100);
    COrderDetailPtr sell = order("SH", "600000", OFFSET_CLOSE, 10);
    m_store->updateData(sell);
    m_store->setData(deal("SH", "600000", OFFSET_CLOSE, 10));
    const std::vector<std::pair<const char*, std::function<void()>>> steps = {
        {"stock order", [&] { m_positions->updatePositionByStkOrder(m_store, sell, false); }},
        {"order statistics", [&] { m_positions->updatePositionStaticsByOrder(m_store, sell, COrderDetailPtr()); }},
        {"deal", [&] { m_positions->calcPositionByDeal(m_store, deal("SH", "600000", OFFSET_CLOSE, 10), 10); }},
        {"statistics rebuild", [&] { m_positions->updatePositionStatics(m_store, "SH", "600000", false); }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.first);
        EXPECT_DEATH(step.second(), "the caller holds the account store's lock");
    }
    CAccountData::Lock lock(m_store);
    for (const auto& step : steps) step.second();
}

#endif

}  // namespace
}  // namespace zavodurez
