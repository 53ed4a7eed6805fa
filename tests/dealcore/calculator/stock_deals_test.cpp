// Stock deals through the deal road: buys add to the code's holding or open one, sells take
// from it, repo deals reach the standard bond or a lending holding of their own, and deals that
// positions do not follow change nothing.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Dealcore/base/data/helpers/DataHelper.h"
#include "kit/calculator/StockRoadFixture.h"
#include "kit/LogCapture.h"
#include "toolbox/Clock.h"
#include "toolbox/DateTime.h"

namespace zavodurez {
namespace {

class StockDeals : public testkit::StockRoadFixture {};

TEST_F(StockDeals, BuysOpenThenAddToTheHoldingAndSellsTakeFromIt) {
    EXPECT_EQ(100, m_real->updateDeal(m_store, deal("SH", "600000", OFFSET_OPEN, 100), false));
    EXPECT_EQ(100, m_real->updateDeal(m_store, deal("SH", "600000", OFFSET_OPEN, 100), false));
    ASSERT_EQ(1, holdingCount());
    EXPECT_EQ(200, stored("SH", "600000")->m_nVolume);
    // Today's buys are on the road; the sale takes from the held volume.
    EXPECT_EQ(200, stored("SH", "600000")->m_nOnRoadVolume);
    EXPECT_EQ(50, m_real->updateDeal(m_store, deal("SH", "600000", OFFSET_CLOSE, 50), false));
    EXPECT_EQ(150, stored("SH", "600000")->m_nVolume);
}

TEST_F(StockDeals, ASaleWithoutHoldingIsLoggedAndNotApplied) {
    testkit::ScopedLogCapture log(utils::LOG_LEVEL_FATAL);
    CDealDetailPtr sale = deal("SH", "600000", OFFSET_CLOSE, 100);
    EXPECT_EQ(0, m_real->updateDeal(m_store, sale, false));
    EXPECT_EQ(1, log.count("updatePositionByStkDeal error, SH, 600000,entrustNo " + sale->m_strEntrustNo));
    EXPECT_EQ(0, holdingCount());
}

TEST_F(StockDeals, DealsPositionsDoNotFollowChangeNothing) {
    hold("SH", "600000", 500, 500);
    CDealDetailPtr lending = deal("SH", "600000", OFFSET_CLOSE, 100);
    lending->m_eEntrustType = ENTRUST_SLO;
    CDealDetailPtr subscription = deal("SH", "600000", OFFSET_OPEN, 100);
    subscription->m_eBrokerPriceType = BROKER_PRICE_FUND_SUBSCRIBE;
    for (const CDealDetailPtr& d : {lending, subscription}) {
        EXPECT_EQ(0, m_real->updateDeal(m_store, d, false));
        EXPECT_EQ(500, stored("SH", "600000")->m_nVolume);
    }
}

TEST_F(StockDeals, RepoBuyLandsOnTheStandardBondAndLendingIsAHoldingPerDay) {
    hold("SH", "888880", 1000, 1000);
    // Borrowing against the standard bonds: found there, no holding of the repo code.
    EXPECT_EQ(10, m_real->updateDeal(m_store, deal("SH", "204001", OFFSET_OPEN, 10, 2.5), false));
    EXPECT_FALSE(stored("SH", "204001"));
    EXPECT_EQ(1, holdingCount());

    // Lending: a holding of its own, by trading day and expiry.
    const std::string today = std::to_string(utils::secondsToDate(utils::currentSeconds()));
    CDealDetailPtr lend = deal("SH", "204001", OFFSET_CLOSE, 10, 2.5);
    lend->m_strTradeDate = today;
    EXPECT_EQ(10, m_real->updateDeal(m_store, lend, false));
    CPositionDetailPtr lent = stored("SH", "204001");
    ASSERT_TRUE(lent);
    EXPECT_EQ(today, lent->m_strTradingDay);
    EXPECT_EQ(DataHelper::getRepurchaseExpireDate(lend, 0), lent->m_strExpireDate);
    EXPECT_FALSE(lent->m_strExpireDate.empty());
    // The same day's next lending finds it.
    CDealDetailPtr again = deal("SH", "204001", OFFSET_CLOSE, 5, 2.5);
    again->m_strTradeDate = today;
    EXPECT_EQ(5, m_real->updateDeal(m_store, again, false));
    EXPECT_EQ(2, holdingCount());
    EXPECT_EQ(15, stored("SH", "204001")->m_nVolume);
}

}  // namespace
}  // namespace zavodurez
