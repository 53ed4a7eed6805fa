// Records the calculator keeps for others: a new fee record repricing what was computed without
// it, the traded amount and volume of a task's order, and the deal statistics.
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "recstore/records/CCombinePositionDetail.h"
#include "recstore/records/CDealStatics.h"
#include "recstore/records/COrderInfo.h"
#include "recstore/records/COrderTag.h"
#include "recstore/records/CZwOrderTag.h"
#include "kit/calculator/CalculatorFixture.h"
#include "kit/LogCapture.h"

namespace zavodurez {
namespace {

using testkit::typesOf;

const int ORDER = COrderDetail::TYPE_ID;
const int FUNDS = CAccountDetail::TYPE_ID;

class CalculatorRecordsTest : public testkit::CalculatorFixture {
protected:
    static CDealDetailPtr deal(const CAccountInfoPtr& account, const std::string& tradeId, const std::string& market,
                               int direction, int offset, int volume, double amount) {
        CDealDetailPtr d = testkit::makeDeal(account, tradeId, "S" + tradeId, volume, market, "IF2606");
        d->m_nDirection = direction;
        d->m_nOffsetFlag = offset;
        d->m_nHedgeFlag = '1';
        d->m_dTradeAmount = amount;
        d->m_dComssion = 1.0;
        return d;
    }
    // Futures fee of IF2606 on the market, multiple 10.
    static CInstrumentFeePtr futuresFee(const CAccountInfoPtr& account, const std::string& market) {
        return testkit::makeFeeWithRates(account, testkit::makeContract(market, "IF2606", 10));
    }
    static CDealStaticsPtr statics(const CAccountDataPtr& store, const std::string& market, int direction,
                                   int offset) {
        IDataPtr found = store->getData(CDealStatics::TYPE_ID, CDealStatics::genKey(store->getAccountInfo(), market,
                                                                                     "IF2606", direction, offset, '1'));
        return boost::dynamic_pointer_cast<CDealStatics>(found);
    }
};

// --- fee update ---

TEST_F(CalculatorRecordsTest, ANewFeeRecomputesOnlyTheZeroFrozenFiguresOfWorkingOrdersAndStoresEachOnce) {
    CAccountDataPtr store = startedStore(1, "fee-orders");
    CAccountInfoPtr account = store->getAccountInfo();
    auto order = [&](const std::string& ref, const std::string& market) {
        COrderDetailPtr o = limitOrder(account, ref, "S" + ref, '0', 2, 3000.0, market, "IF2606");
        o->m_dFrozenCommission = o->m_dFrozenMargin = 0.0;
        store->setData(o);
        return o;
    };
    COrderDetailPtr working = order("1", "CFFEX");
    working->m_dFrozenMargin = 120.5;
    COrderDetailPtr done = order("2", "CFFEX");
    done->m_nOrderStatus = '5';
    store->setData(done);  // changed in place: filed again
    COrderDetailPtr elsewhere = order("3", "SHFE");
    testkit::PushRecorder pushes(m_dataCenter);

    EXPECT_TRUE(m_calculator->updateFee(store, futuresFee(account, "CFFEX")));

    // 2 lots of 3000.0 x 10 at 1e-4 of the amount plus 1 a lot.
    EXPECT_DOUBLE_EQ(8.0, working->m_dFrozenCommission);
    EXPECT_DOUBLE_EQ(120.5, working->m_dFrozenMargin) << "a frozen margin already known stays";
    EXPECT_DOUBLE_EQ(0.0, done->m_dFrozenCommission);
    EXPECT_DOUBLE_EQ(0.0, elsewhere->m_dFrozenCommission);
    EXPECT_EQ(std::vector<int>({ORDER, FUNDS}), typesOf(pushes.singles())) << "the order once, then the funds";
    EXPECT_EQ(std::vector<std::string>({"statics CFFEX IF2606"}), m_engine->calls);
}

TEST_F(CalculatorRecordsTest, AFeeThatOnlyChangesCombinedPositionsReportsNoChange) {
    CAccountDataPtr store = startedStore(1, "fee-combined");
    CAccountInfoPtr account = store->getAccountInfo();
    for (int legId : {0, 1}) {
        CCombinePositionDetailPtr leg = boost::make_shared<CCombinePositionDetail>();
        leg->m_accountInfo = account;
        leg->m_strExchangeID = "CFFEX";
        leg->m_strComTradeID = "C1";
        leg->m_nLegId = legId;
        leg->m_strInstrumentID = legId == 0 ? "IF2606" : "IF2609";
        leg->m_nHedgeFlag = '1';
        leg->m_nDirection = legId == 0 ? '0' : '1';
        leg->m_nVolume = 1;
        leg->m_dOpenPrice = 3000.0;
        leg->m_dMargin = leg->m_dMarginRateByMoney = leg->m_dMarginRateByVolume = 0.0;
        store->setData(leg);
    }
    testkit::PushRecorder pushes(m_dataCenter);
    EXPECT_FALSE(m_calculator->updateFee(store, futuresFee(account, "CFFEX")));
    EXPECT_TRUE(m_engine->calls.empty()) << "no statistics rebuilt";
    for (const IDataPtr& pushed : pushes.singles()) EXPECT_NE(FUNDS, pushed->getBaseId());
    EXPECT_FALSE(m_calculator->updateFee(store, stockFee(account, "SH", "600000"))) << "nothing of the instrument";
}

// --- order info by deal ---

TEST_F(CalculatorRecordsTest, ATasksOrderTakesTheOrdersAmountWhileItsDealsAreStillArriving) {
    CAccountDataPtr store = startedStore(2, "order-info");
    CAccountInfoPtr account = store->getAccountInfo();
    CZwOrderTagPtr tag = boost::make_shared<CZwOrderTag>();
    tag->m_nTaskId = 7;
    tag->m_strDate = "20260105";
    COrderDetailPtr order = limitOrder(account, "1", "S1", '0', 300, 10.0);
    order->m_orderTag = tag;
    order->m_nVolumeTraded = 300;
    order->m_dTradeAmount = 3000.0;
    store->updateData(order, false);
    for (const char* id : {"T1", "T2"}) {
        CDealDetailPtr d = testkit::makeDeal(account, id, "S1", 100);
        d->m_dTradeAmount = 1000.0;
        store->updateData(d, false);
    }
    struct Case {
        const char* name;
        const char* market;
        int reported;
        double amount;
        int volume;
    };
    const Case cases[] = {
        {"SH, 300 reported, 200 dealt: the order's amount", "SH", 300, 3000.0, 200},
        {"every deal arrived: the deals' amount", "SH", 200, 2000.0, 200},
        {"not a security of a known kind: the deals' amount", "IF", 300, 2000.0, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        COrderInfoPtr info = boost::make_shared<COrderInfo>();
        info->m_orderTag = boost::make_shared<COrderTag>();
        info->m_orderTag->m_strOrderSysID = "S1";
        info->m_zwTag = tag;
        info->m_strExchangeId = c.market;
        info->m_strInstrumentId = "600000";
        info->m_nBusinessNum = c.reported;
        m_calculator->updateOrderByDeal(store, info);
        EXPECT_DOUBLE_EQ(c.amount, info->m_dDealAmount);
        EXPECT_EQ(c.volume, info->m_nDealNum);
    }
}

// The store's deals change in every way it allows; after each change an order's dealt figures
// are what a walk over every deal gives.
TEST_F(CalculatorRecordsTest, ATasksOrderCountsTheDealsAWalkOverTheStoreFinds) {
    CAccountDataPtr store = startedStore(2, "order-info-walk");
    CAccountInfoPtr account = store->getAccountInfo();
    auto dealOf = [&](const char* tradeId, const char* sysId, int volume) {
        CDealDetailPtr d = testkit::makeDeal(account, tradeId, sysId, volume, "IF", "IF2606");
        d->m_dTradeAmount = volume * 10.0;
        return d;
    };
    CDealDetailPtr moved = dealOf("T4", "S1", 40);
    const struct {
        const char* name;
        std::function<void()> change;
        int s1, s2;  // volumes the walk finds
    } steps[] = {
        {"filed before the first look-up",
         [&] {
             store->setData(dealOf("T1", "S1", 100));
             store->setData(dealOf("T2", "S2", 7));
         },
         100, 7},
        {"filed silently and published after it",
         [&] {
             store->setData(dealOf("T3", "S1", 30));
             store->updateData(moved, false);
         },
         170, 7},
        {"replaced under its key", [&] { store->updateData(dealOf("T1", "S1", 50), false); }, 120, 7},
        {"removed", [&] { store->removeData(dealOf("T3", "S1", 30)); }, 90, 7},
        {"moved to another order in a live map",
         [&] {
             CAccountData::LiveRecords deals = store->getMapDataRef(CDealDetail::TYPE_ID);
             moved->m_strOrderSysID = "S2";
         },
         50, 47},
        {"the order's deals removed", [&] { store->reomveDeals("S1"); }, 0, 47},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        for (const char* sysId : {"S1", "S2"}) {
            SCOPED_TRACE(sysId);
            int volume = 0;
            double amount = 0.0;
            for (const auto& entry : store->getMapData(CDealDetail::TYPE_ID)) {
                CDealDetailPtr d = boost::dynamic_pointer_cast<CDealDetail>(entry.second);
                if (d && d->m_strOrderSysID == sysId) volume += d->m_nVolume, amount += d->m_dTradeAmount;
            }
            EXPECT_EQ(std::string(sysId) == "S1" ? step.s1 : step.s2, volume);
            COrderInfoPtr info = boost::make_shared<COrderInfo>();
            info->m_orderTag = boost::make_shared<COrderTag>();
            info->m_orderTag->m_strOrderSysID = sysId;
            info->m_strExchangeId = "IF";
            info->m_strInstrumentId = "IF2606";
            info->m_nBusinessNum = volume;
            m_calculator->updateOrderByDeal(store, info);
            EXPECT_EQ(volume, info->m_nDealNum);
            EXPECT_DOUBLE_EQ(amount, info->m_dDealAmount);
        }
        EXPECT_EQ("", store->verifyIndexes());
    }
}

// --- deal statistics ---

TEST_F(CalculatorRecordsTest, AnOpeningDealIsCountedOnceAndAveragedOverTheVolumeMultiple) {
    CAccountDataPtr store = startedStore(1, "statics-open");
    CAccountInfoPtr account = store->getAccountInfo();
    store->setData(futuresFee(account, "CFFEX"));
    store->updateData(deal(account, "1", "CFFEX", '0', '0', 10, 50000.0), false);

    m_calculator->updateDealStatics(store, true);
    m_calculator->updateDealStatics(store, true);

    CDealStaticsPtr s = statics(store, "CFFEX", '0', '0');
    ASSERT_TRUE(s);
    EXPECT_EQ(10, s->m_nVolume);
    EXPECT_EQ(1, s->m_nDealCount);
    EXPECT_DOUBLE_EQ(50000.0, s->m_dTradeAmount);
    EXPECT_DOUBLE_EQ(1.0, s->m_dCommission);
    EXPECT_DOUBLE_EQ(500.0, s->m_dAveragePrice);
}

// Each counted deal says what it adds on the standard log, prefixed by the calculator and the
// operation; a close also says what the opening record held.
TEST_F(CalculatorRecordsTest, CountedDealsWriteTheirStatisticsLines) {
    CAccountDataPtr store = startedStore(1, "statics-lines");
    CAccountInfoPtr account = store->getAccountInfo();
    store->setData(futuresFee(account, "CFFEX"));
    CDealDetailPtr open = deal(account, "1", "CFFEX", '0', '0', 5, 15000.0);
    open->m_strBizNo = "biz1";
    CDealDetailPtr close = deal(account, "2", "CFFEX", '1', '1', 2, 6000.0);
    close->m_strBizNo = "biz2";
    testkit::ScopedLogCapture log(utils::LOG_LEVEL_INFO);
    m_calculator->updateDealStatics(store, open, true);
    m_calculator->updateDealStatics(store, close, true);

    std::ostringstream prefix;
    prefix << "[" << static_cast<const void*>(m_calculator.get()) << "] [zavodurez::Calculator::updateDealStatics] ";
    std::vector<std::string> lines;
    for (const std::string& line : log.lines())
        if (line.find("updateDealStatics") != std::string::npos) lines.push_back(line);
    const std::vector<std::string> expected = {
        prefix.str() + "biz1, IF2606, 48, 48, 5",
        prefix.str() + "volume 5",
        prefix.str() + "biz2, IF2606, 49, 49, 2",
        prefix.str() + "volume 2",
        prefix.str() + "ref open volume 5 , ref close volume 0",
    };
    EXPECT_EQ(expected, lines);
}

TEST_F(CalculatorRecordsTest, CloseDealsBookTheirCloseTodayVolumeAgainstTheOpeningRecord) {
    // Outside "SHFE" with close rates not below the close-today rates: today's part is what the
    // opening record has not had closed yet.
    CAccountDataPtr store = startedStore(1, "statics-close-today");
    CAccountInfoPtr account = store->getAccountInfo();
    store->setData(futuresFee(account, "CFFEX"));
    m_calculator->updateDealStatics(store, deal(account, "1", "CFFEX", '0', '0', 5, 15000.0), true);
    m_calculator->updateDealStatics(store, deal(account, "2", "CFFEX", '1', '1', 2, 6000.0), true);
    ASSERT_EQ(2, statics(store, "CFFEX", '0', '0')->m_nCloseVolume);
    CDealDetailPtr close = deal(account, "3", "CFFEX", '1', '1', 4, 12000.0);
    m_calculator->updateDealStatics(store, close, true);
    EXPECT_EQ(5, statics(store, "CFFEX", '0', '0')->m_nCloseVolume) << "n = 3";
    EXPECT_EQ(3, close->m_nCloseTodayVolume);
    EXPECT_EQ(6, statics(store, "CFFEX", '1', '1')->m_nVolume);

    // Close-today rates above both close rates: today's part is what the positions left do not hold.
    CAccountDataPtr other = startedStore(1, "statics-close-today-2");
    CAccountInfoPtr otherAccount = other->getAccountInfo();
    CInstrumentFeePtr dearToday = futuresFee(otherAccount, "CFFEX");
    dearToday->m_commissionRate = testkit::makeCommissionRate(0.0, 0.0, 0.0, 2.0, 1e-4, 3.0);
    other->setData(dearToday);
    other->setData(testkit::makePosition(otherAccount, "CFFEX", "IF2606", 6));
    m_calculator->updateDealStatics(other, deal(otherAccount, "1", "CFFEX", '0', '0', 5, 15000.0), true);
    CDealDetailPtr none = deal(otherAccount, "2", "CFFEX", '1', '1', 4, 12000.0);
    none->m_nCloseTodayVolume = 0;
    m_calculator->updateDealStatics(other, none, true);
    EXPECT_EQ(0, statics(other, "CFFEX", '0', '0')->m_nCloseVolume) << "n = 0";
    EXPECT_EQ(0, none->m_nCloseTodayVolume);
}

TEST_F(CalculatorRecordsTest, OnShfeOnlyCloseTodayDealsAreBookedAndNotRepriced) {
    CAccountDataPtr store = startedStore(1, "statics-shfe");
    CAccountInfoPtr account = store->getAccountInfo();
    store->setData(futuresFee(account, "SHFE"));
    m_calculator->updateDealStatics(store, deal(account, "1", "SHFE", '0', '0', 5, 15000.0), true);
    m_calculator->updateDealStatics(store, deal(account, "2", "SHFE", '1', '4', 2, 6000.0), true);
    EXPECT_EQ(0, statics(store, "SHFE", '0', '0')->m_nCloseVolume);
    CDealDetailPtr today = deal(account, "3", "SHFE", '1', '3', 3, 9000.0);
    m_calculator->updateDealStatics(store, today, true);
    EXPECT_EQ(3, statics(store, "SHFE", '0', '0')->m_nCloseVolume);
    EXPECT_EQ(3, today->m_nCloseTodayVolume);
    EXPECT_DOUBLE_EQ(1.0, today->m_dComssion);
}

}  // namespace
}  // namespace zavodurez
