// A futures deal through Calculator::updateDeal and the position engine: the holdings it
// opens and closes are filed again through the store (and published), and the account detail
// follows each changed holding.
#include <map>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "Dealcore/base/calculator/positions/PositionCalculator.h"
#include "kit/calculator/FuturesDeals.h"
#include "kit/calculator/CalculatorFixture.h"
#include "recstore/RecordCodes.h"

namespace zavodurez {
namespace {

class DealRoadTest : public testkit::CalculatorFixture {
protected:
    void SetUp() override {
        CalculatorFixture::SetUp();
        m_store = startedStore(BROKER_TYPE_FUTURE, "road");
        m_store->setTradeDate("20260105");
        // Last settlement 100.0: the holdings' margin is priced from it.
        m_store->setData(testkit::makeFeeWithRates(m_store->getAccountInfo(),
                                                   testkit::makeContract("CFFEX", "IF2601", 300, 0.0, 0.0, 100.0)));
        m_real = boost::make_shared<Calculator>(boost::make_shared<PositionCalculator>());
        m_core->setCalculator(m_real);
        m_sub = m_store->subscribe(CPositionDetail::TYPE_ID, "", [this](const IDataPtr& d) {
            if (CPositionDetailPtr h = boost::dynamic_pointer_cast<CPositionDetail>(d)) m_published.push_back(h->m_nVolume);
        });
    }
    CDealDetailPtr deal(const std::string& tradeId, int direction, int offset, int volume) const {
        return testkit::futuresDeal(m_store->getAccountInfo(), "CFFEX", "IF2601", tradeId, direction, offset, volume,
                                    300);
    }
    std::vector<int> holdingVolumes() {
        std::vector<int> volumes;
        for (const IDataPtr& r : m_store->getVector(CPositionDetail::TYPE_ID))
            volumes.push_back(boost::dynamic_pointer_cast<CPositionDetail>(r)->m_nVolume);
        return volumes;
    }

    CAccountDataPtr m_store;
    CalculatorPtr m_real;
    SubRequestPtr m_sub;
    std::vector<int> m_published;
};

TEST_F(DealRoadTest, OpeningAndClosingDealsChangeTheStoredHoldings) {
    EXPECT_EQ(3, m_real->updateDeal(m_store, deal("T1", ENTRUST_BUY, OFFSET_OPEN, 3), false));
    EXPECT_EQ(std::vector<int>({3}), holdingVolumes());
    EXPECT_EQ(std::vector<int>({3}), m_published);
    const double marginAfterOpen = m_store->getAccountDetail()->m_dCurrMargin;
    EXPECT_GT(marginAfterOpen, 0.0);

    EXPECT_EQ(2, m_real->updateDeal(m_store, deal("T2", ENTRUST_SELL, OFFSET_CLOSE, 2), false));
    EXPECT_EQ(std::vector<int>({1}), holdingVolumes());
    EXPECT_EQ(std::vector<int>({3, 1}), m_published);
    EXPECT_LT(m_store->getAccountDetail()->m_dCurrMargin, marginAfterOpen);

    // More than is held: what there is closes.
    EXPECT_EQ(1, m_real->updateDeal(m_store, deal("T3", ENTRUST_SELL, OFFSET_CLOSE, 4), false));
    EXPECT_EQ(std::vector<int>({0}), holdingVolumes());
}

// Each close through the store reads the instrument's holdings as the deals before it left
// them: emptied holdings are passed over, a holding opened meanwhile is taken in its key's place,
// split pieces after their whole trade by number, the other direction never.
TEST_F(DealRoadTest, SuccessiveClosesTakeTheHoldingsInKeyOrderAsTheDealsBeforeLeftThem) {
    const auto hold = [this](const std::string& tradeId, const std::string& openDate, int volume, int direction) {
        CPositionDetailPtr h = testkit::makePosition(m_store->getAccountInfo(), "CFFEX", "IF2601", volume, 0, direction);
        h->m_strTradeID = tradeId;
        h->m_strOpenDate = openDate;
        h->m_bIsToday = openDate == "20260105";
        h->m_eFutureTradeType = FUTURE_TRADE_COMMON;
        h->m_dOpenPrice = 100.0;
        m_store->setData(h);
    };
    hold("A_2", "20260105", 1, ENTRUST_BUY);
    hold("A", "20260105", 1, ENTRUST_BUY);
    hold("A_1", "20260105", 1, ENTRUST_BUY);
    hold("B", "20260104", 2, ENTRUST_BUY);  // older: its key comes first
    hold("A", "20260104", 5, ENTRUST_SELL);
    // Each holding's volume by direction and trade id.
    const auto volumes = [this] {
        std::map<std::string, int> byName;
        for (const IDataPtr& r : m_store->getVector(CPositionDetail::TYPE_ID)) {
            CPositionDetailPtr h = boost::dynamic_pointer_cast<CPositionDetail>(r);
            byName[(h->m_nDirection == ENTRUST_BUY ? "L" : "S") + h->m_strTradeID] = h->m_nVolume;
        }
        std::string text;
        for (const auto& entry : byName) text += entry.first + "=" + std::to_string(entry.second) + " ";
        return text;
    };

    struct Step {
        const char* tradeId;
        int direction;
        int offset;
        int volume;
        int applied;
        const char* after;
    };
    const std::vector<Step> steps = {
        {"C1", ENTRUST_SELL, OFFSET_CLOSE, 1, 1, "LA=1 LA_1=1 LA_2=1 LB=1 SA=5 "},
        {"C2", ENTRUST_SELL, OFFSET_CLOSE, 1, 1, "LA=1 LA_1=1 LA_2=1 LB=0 SA=5 "},
        {"C3", ENTRUST_SELL, OFFSET_CLOSE, 1, 1, "LA=0 LA_1=1 LA_2=1 LB=0 SA=5 "},
        {"D", ENTRUST_BUY, OFFSET_OPEN, 1, 1, "LA=0 LA_1=1 LA_2=1 LB=0 LD=1 SA=5 "},
        {"C4", ENTRUST_SELL, OFFSET_CLOSE, 2, 2, "LA=0 LA_1=0 LA_2=0 LB=0 LD=1 SA=5 "},
        {"C5", ENTRUST_SELL, OFFSET_CLOSE, 3, 1, "LA=0 LA_1=0 LA_2=0 LB=0 LD=0 SA=5 "},
        {"C6", ENTRUST_SELL, OFFSET_CLOSE, 1, 0, "LA=0 LA_1=0 LA_2=0 LB=0 LD=0 SA=5 "},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.tradeId);
        EXPECT_EQ(step.applied,
                  m_real->updateDeal(m_store, deal(step.tradeId, step.direction, step.offset, step.volume), false));
        EXPECT_EQ(step.after, volumes());
    }
    EXPECT_EQ("", m_store->verifyIndexes());
}

}  // namespace
}  // namespace zavodurez
