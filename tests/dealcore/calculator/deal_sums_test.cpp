// Sums the calculator keeps over deals for others: a task's order counts only the deals of its
// own order, and Stock Connect deal statistics count money at the deal's exchange rate.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <string>

#include "kit/calculator/FundsFixture.h"
#include "recstore/records/CDealStatics.h"
#include "recstore/records/CExchangeDetail.h"
#include "recstore/records/COrderInfo.h"
#include "recstore/records/COrderTag.h"

namespace zavodurez {
namespace {

// Feeds hand-made deals to the funds calculator and checks the totals it derives from them. One
// test stores several deals and has an order summed from them; the other passes a single deal to
// the statistics and reads back the record they file. The exchange's trade day lives in the data
// centre, outside the account stores, so the fixture notes when a test has set it and replaces it
// on the way out.
class DealSumsTest : public testkit::FundsFixture {
protected:
    void TearDown() override {
        // Runs before the base TearDown because it still calls into the data centre.
        if (m_hgtDaySet) setHgtTradeDay("");
        FundsFixture::TearDown();
    }
    void setHgtTradeDay(const std::string& day) {
        CExchangeDetailPtr hgt = boost::make_shared<CExchangeDetail>();
        hgt->m_strExchangeID = "HGT";
        hgt->m_strTradingDay = day;
        m_dataCenter->setExchanges({hgt});
        m_hgtDaySet = true;
    }
    static CDealDetailPtr dealOf(const CAccountInfoPtr& account, const std::string& id, const std::string& sysId,
                                 const std::string& market, const std::string& code, int volume, double amount,
                                 double commission) {
        CDealDetailPtr d = testkit::makeDeal(account, id, sysId, volume, market, code);
        // Offset and hedge flag are part of the key the statistics are looked up by, so they must
        // agree with the genKey call below.
        d->m_nOffsetFlag = OFFSET_OPEN;
        d->m_nHedgeFlag = HEDGE_SPECULATION;
        d->m_dTradeAmount = amount;
        d->m_dComssion = commission;
        return d;
    }

private:
    bool m_hgtDaySet = false;
};

TEST_F(DealSumsTest, ATasksOrderCountsOnlyTheDealsOfItsOwnOrder) {
    CAccountDataPtr store = started(BROKER_TYPE_STOCK, "order-info-own");
    CAccountInfoPtr account = store->getAccountInfo();
    store->setData(dealOf(account, "T1", "S1", "SH", "600000", 100, 1000.0, 0.0));
    store->setData(dealOf(account, "T2", "S2", "SH", "600000", 50, 600.0, 0.0));  // another order, same share
    store->setData(dealOf(account, "T3", "S1", "SH", "600000", 100, 1100.0, 0.0));
    COrderInfoPtr info = boost::make_shared<COrderInfo>();
    info->m_orderTag = boost::make_shared<COrderTag>();
    // This system id ties the order to its deals; market and code alone would let T2 in as well.
    info->m_orderTag->m_strOrderSysID = "S1";
    info->m_strExchangeId = "SH";
    info->m_strInstrumentId = "600000";
    info->m_nBusinessNum = 200;  // every deal arrived
    m_funds->updateOrderByDeal(store, info);
    // T1 and T3 give 1000 + 1100 and 100 + 100. Counting T2 too would make it 2700 and 250.
    EXPECT_DOUBLE_EQ(2100.0, info->m_dDealAmount);
    EXPECT_EQ(200, info->m_nDealNum);
}

TEST_F(DealSumsTest, StockConnectStatisticsCountMoneyAtTheDealsRateAndIgnoreTheMultiple) {
    setHgtTradeDay("20260105");
    struct Case {
        int kind;
        // For the Stock Connect account 10 * 0.8755 = 8.755 and 10000 * 0.8755 = 8755, averaged
        // over 100 shares alone to 87.55. The stock account keeps its amounts and divides by 100 *
        // 10, giving 10.
        double commission, amount, average;
    };
    // Opening deals of today take the buying rate with its float: 0.85 x 1.03 = 0.8755.
    const Case cases[] = {
        {BROKER_TYPE_HGT, 8.755, 8755.0, 87.55},
        {BROKER_TYPE_STOCK, 10.0, 10000.0, 10.0},  // unchanged; averaged over the multiple 10
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // A store for each kind, so that no statistics carry over from the pass before.
        CAccountDataPtr store = started(c.kind, "statics-rate-" + std::to_string(c.kind));
        CAccountInfoPtr account = store->getAccountInfo();
        stockConnectRates(store);
        CInstrumentFeePtr fee = testkit::makeInstrumentFee(account, "HGT", "00700", "");
        fee->m_instrumentDetail->m_nVolumeMultiple = 10;
        store->setData(fee);
        CDealDetailPtr deal = dealOf(account, "T1", "S1", "HGT", "00700", 100, 10000.0, 10.0);
        // Equal to the trade day set above, which makes this a deal of today and selects the
        // buying rate.
        deal->m_strTradeDate = "20260105";
        m_funds->updateDealStatics(store, deal, false);

        CDealStaticsPtr s =
            boost::dynamic_pointer_cast<CDealStatics>(store->getData(CDealStatics::TYPE_ID, CDealStatics::genKey(
                account, "HGT", "00700", ENTRUST_BUY, OFFSET_OPEN, HEDGE_SPECULATION)));
        // The cast yields null for a missing record too, so the test must end here before the
        // fields are read.
        ASSERT_TRUE(s);
        // Compared with a tolerance, as products with 0.8755 are not exact in binary floating
        // point.
        EXPECT_NEAR(c.commission, s->m_dCommission, 1e-9);
        EXPECT_NEAR(c.amount, s->m_dTradeAmount, 1e-9);
        EXPECT_NEAR(c.average, s->m_dAveragePrice, 1e-9);
    }
}

}  // namespace
}  // namespace zavodurez
