// A futures deal through Calculator::updateDeal and the position engine: the holdings it
// opens and closes are filed again through the store (and published), and the account detail
// follows each changed holding.
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "Dealcore/base/calculator/positions/PositionCalculator.h"
#include "FuturesDeals.h"
#include "kit/CalculatorFixture.h"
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

}  // namespace
}  // namespace zavodurez
