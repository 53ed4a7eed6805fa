// A new fee record applied to what was computed without it: deals are stored again only when
// their commission changes, futures positions of the code are refreshed on any market, and a
// margin-rate refresh alone is a change that rebuilds and republishes the funds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/calculator/FundsFixture.h"
#include "kit/store/PushRecorder.h"

namespace zavodurez {
namespace {

class FeeUpdateTest : public testkit::FundsFixture {
protected:
    static int pushedOf(const testkit::PushRecorder& pushes, int type) {
        int n = 0;
        for (const IDataPtr& r : pushes.singles()) n += r->getBaseId() == type;
        for (const std::vector<IDataPtr>& batch : pushes.batches())
            for (const IDataPtr& r : batch) n += r->getBaseId() == type;
        return n;
    }
    CPositionDetailPtr futuresPosition(const CAccountDataPtr& store, const std::string& market, int volume) {
        CPositionDetailPtr p = testkit::makePosition(store->getAccountInfo(), market, "IF2606", volume);
        p->m_strTradeID = market;
        p->m_dOpenPrice = p->m_dLastPrice = p->m_dSettlementPrice = p->m_dPreSettlementPrice = 3000.0;
        p->m_dMarginRateByMoney = p->m_dMarginRateByVolume = 0.0;
        store->setData(p);
        return p;
    }
};

TEST_F(FeeUpdateTest, OnlyChangedDealsAndRefreshedPositionsCountAsChanges) {
    CAccountDataPtr store = started(BROKER_TYPE_FUTURE, "fee-update");
    CAccountInfoPtr account = store->getAccountInfo();
    CDealDetailPtr deal = testkit::makeDeal(account, "T1", "S1", 2, "CFFEX", "IF2606");
    deal->m_nOffsetFlag = OFFSET_OPEN;
    deal->m_nHedgeFlag = HEDGE_SPECULATION;
    deal->m_dPrice = 3000.0;
    deal->m_dTradeAmount = 60000.0;
    deal->m_dComssion = 0.0;
    store->setData(deal);
    CPositionDetailPtr elsewhere = futuresPosition(store, "SHFE", 2);  // the code names one contract
    CPositionDetailPtr closed = futuresPosition(store, "CFFEX", 0);

    // 10% long by money; 1e-4 of the amount plus 1 a lot to open.
    CInstrumentFeePtr fee = testkit::makeFeeWithRates(account, testkit::makeContract("CFFEX", "IF2606", 10));
    {
        testkit::PushRecorder pushes(m_dataCenter);
        EXPECT_TRUE(m_funds->updateFee(store, fee));
        EXPECT_DOUBLE_EQ(8.0, deal->m_dComssion);
        EXPECT_EQ(1, pushedOf(pushes, CDealDetail::TYPE_ID));
        EXPECT_DOUBLE_EQ(0.1, elsewhere->m_dMarginRateByMoney);
        EXPECT_DOUBLE_EQ(0.0, closed->m_dMarginRateByMoney) << "a closed position is left alone";
        EXPECT_GE(pushedOf(pushes, CAccountDetail::TYPE_ID), 1);
    }
    {
        // The same fee again: the commission comes out the same and the rates are known.
        testkit::PushRecorder pushes(m_dataCenter);
        EXPECT_FALSE(m_funds->updateFee(store, fee));
        EXPECT_EQ(0, pushedOf(pushes, CDealDetail::TYPE_ID));
        EXPECT_EQ(0, pushedOf(pushes, CAccountDetail::TYPE_ID));
    }
    {
        // New margin rates and the same commission: the refresh alone is a change.
        testkit::setMarginRates(fee, 0.2, 0.0);
        testkit::PushRecorder pushes(m_dataCenter);
        EXPECT_TRUE(m_funds->updateFee(store, fee));
        EXPECT_EQ(0, pushedOf(pushes, CDealDetail::TYPE_ID));
        EXPECT_DOUBLE_EQ(0.2, elsewhere->m_dMarginRateByMoney);
        EXPECT_GE(pushedOf(pushes, CAccountDetail::TYPE_ID), 1);
    }
}

TEST_F(FeeUpdateTest, AStockAccountsPositionsAreNotLookedAt) {
    CAccountDataPtr store = started(BROKER_TYPE_STOCK, "fee-stock");
    CPositionDetailPtr p = futuresPosition(store, "CFFEX", 2);
    CInstrumentFeePtr fee =
        testkit::makeFeeWithRates(store->getAccountInfo(), testkit::makeContract("CFFEX", "IF2606", 10));
    EXPECT_FALSE(m_funds->updateFee(store, fee));
    EXPECT_DOUBLE_EQ(0.0, p->m_dMarginRateByMoney);
}

}  // namespace
}  // namespace zavodurez
