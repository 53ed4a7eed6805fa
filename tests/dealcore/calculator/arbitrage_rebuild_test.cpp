// The day change's arbitrage rebuild: "DCE" holdings are common again, then paired, newest
// first, into the spreads the account has fee records for.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kit/calculator/StockRoadFixture.h"
#include "recstore/RecordCodes.h"
#include "recstore/records/CCombinePositionDetail.h"

namespace zavodurez {
namespace {

class ArbitrageRebuild : public testkit::StockRoadFixture {
protected:
    void SetUp() override {
        StockRoadFixture::SetUp();
        m_futures = startedStore(BROKER_TYPE_FUTURE, "arbitrage");
        for (const char* code : {"a2609", "a2701"}) fee(code);
    }
    void fee(const std::string& code) {
        m_futures->setData(testkit::makeFeeWithRates(m_futures->getAccountInfo(),
                                                     testkit::makeContract("DCE", code, 10, 0.0, 0.0, 4000.0)));
    }
    CPositionDetailPtr holding(const std::string& code, int direction, int volume, const std::string& tradeId,
                               const std::string& openDate) {
        CPositionDetailPtr h = testkit::makePosition(m_futures->getAccountInfo(), "DCE", code, volume, 0, direction);
        h->m_strTradeID = tradeId;
        h->m_strOpenDate = openDate;
        h->m_dOpenPrice = 4000.0;
        h->m_eFutureTradeType = FUTURE_TRADE_COMMON;
        h->m_eSideFlag = SIDE_LONG;
        h->m_strSubKey = "";
        m_futures->setData(h);
        return h;
    }
    // (volume, combination id) of the holdings of a code, by volume.
    std::vector<std::pair<int, std::string> > legsOf(const std::string& code) {
        std::vector<std::pair<int, std::string> > out;
        for (const IDataPtr& r : m_futures->getVector(CPositionDetail::TYPE_ID)) {
            CPositionDetailPtr h = boost::dynamic_pointer_cast<CPositionDetail>(r);
            if (h->m_strInstrumentID != code) continue;
            out.emplace_back(h->m_nVolume, h->m_eFutureTradeType == FUTURE_TRADE_COMBINATION ? h->m_strComTradeID : "");
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    size_t combinedRecords() { return m_futures->getVector(CCombinePositionDetail::TYPE_ID).size(); }
    void removeCombined() {
        for (const IDataPtr& r : m_futures->getVector(CCombinePositionDetail::TYPE_ID)) m_futures->removeData(r);
    }
    CAccountDataPtr m_futures;
};

TEST_F(ArbitrageRebuild, TheNewestOppositeHoldingsPairFirst) {
    fee("SP a2609&a2701");
    holding("a2609", ENTRUST_BUY, 10, "T1", "20260101");
    holding("a2701", ENTRUST_SELL, 4, "T2", "20260102");
    holding("a2701", ENTRUST_SELL, 3, "T3", "20260103");
    m_positions->calcArbitrage(m_futures);
    typedef std::vector<std::pair<int, std::string> > Legs;
    EXPECT_EQ((Legs{{3, ""}, {3, "-1"}, {4, "-2"}}), legsOf("a2609"));
    EXPECT_EQ((Legs{{3, "-1"}, {4, "-2"}}), legsOf("a2701"));
    EXPECT_EQ(4u, combinedRecords());

    // A rebuild starts its ids again.
    removeCombined();
    m_positions->calcArbitrage(m_futures);
    std::set<std::string> ids;
    for (const IDataPtr& r : m_futures->getVector(CCombinePositionDetail::TYPE_ID))
        ids.insert(boost::dynamic_pointer_cast<CCombinePositionDetail>(r)->m_strComTradeID);
    EXPECT_EQ((std::set<std::string>{"-1", "-2"}), ids);
}

TEST_F(ArbitrageRebuild, WithoutSpreadsEveryLegIsCommonAgain) {
    CPositionDetailPtr leg = holding("a2609", ENTRUST_BUY, 2, "T1", "20260101");
    leg->m_eFutureTradeType = FUTURE_TRADE_COMBINATION;
    m_futures->setData(leg);
    m_positions->calcArbitrage(m_futures);
    EXPECT_EQ(FUTURE_TRADE_COMMON, boost::dynamic_pointer_cast<CPositionDetail>(
                                       m_futures->getData(CPositionDetail::TYPE_ID, leg->getKey()))
                                       ->m_eFutureTradeType);
    EXPECT_EQ(0u, combinedRecords());
}

TEST_F(ArbitrageRebuild, OnlyOppositeSidesOfOneHedgeFlagPair) {
    fee("SP a2609&a2701");
    holding("a2609", ENTRUST_BUY, 2, "T1", "20260101");
    holding("a2701", ENTRUST_BUY, 2, "T2", "20260101");
    CPositionDetailPtr hedged = holding("a2701", ENTRUST_SELL, 2, "T3", "20260101");
    hedged->m_nHedgeFlag = HEDGE_HEDGE;
    m_futures->setData(hedged);
    m_positions->calcArbitrage(m_futures);
    EXPECT_EQ(0u, combinedRecords());
}

TEST_F(ArbitrageRebuild, CalendarSpreadsComeFirst) {
    fee("m2609");
    fee("SP a2609&a2701");
    fee("SPC a2609&m2609");
    holding("a2609", ENTRUST_BUY, 2, "T1", "20260101");
    holding("a2701", ENTRUST_SELL, 2, "T2", "20260101");
    holding("m2609", ENTRUST_SELL, 2, "T3", "20260102");
    m_positions->calcArbitrage(m_futures);
    typedef std::vector<std::pair<int, std::string> > Legs;
    EXPECT_EQ((Legs{{2, "-1"}}), legsOf("a2701"));
    EXPECT_EQ((Legs{{2, ""}}), legsOf("m2609"));
}

}  // namespace
}  // namespace zavodurez
