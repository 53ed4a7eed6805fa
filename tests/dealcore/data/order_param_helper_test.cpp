// Order parameters from order settings: base price, band and offset with tick rounding,
// fixed volume, validity; hedge sides; expected position changes; operation directions.
#include <cfloat>
#include <climits>
#include <string>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "Dealcore/base/data/helpers/orders/COrderParamHelper.h"
#include "recstore/records/CCodeOrderParam.h"
#include "recstore/records/CFutureHedgeLeg.h"
#include "recstore/records/CFutureHedgeParam.h"
#include "recstore/records/CInstrumentDetail.h"
#include "recstore/records/COrderInfo.h"
#include "recstore/records/COrderSetting.h"
#include "recstore/records/CPositionDelta.h"
#include "recstore/records/CStockInfo.h"
#include "kit/store/StoreFixture.h"
#include "toolbox/DateTime.h"
#include "toolbox/StringUtil.h"

namespace zavodurez {
namespace {

const int OP_BUY = 0;
const int OP_SELL = 19;
const int PRICE_LAST = 5;
// By rate, a value is a share of the base price or the volume; by amount, it is a price
// difference.
const int BY_RATE = 0;
const int BY_AMOUNT = 1;

// Anything outside the list of selling operations is a buy, including unknown numbers such as 100
// and -1. A new selling operation therefore has to be added to getDirectionByOperation, or its
// orders count as buys without an error.
TEST(OperationDirectionTest, SellingOperationsAndEverythingElse) {
    const int sells[] = {1, 2, 3, 6, 7, 10, 11, 19, 27, 29, 33, 34, 36, 39, 43, 45, 47, 49};
    for (int op : sells) EXPECT_EQ(ENTRUST_SELL, getDirectionByOperation(op)) << op;
    const int buys[] = {0, 4, 5, 14, 15, 20, 21, 24, 48, 50, 100, -1};
    for (int op : buys) EXPECT_EQ(ENTRUST_BUY, getDirectionByOperation(op)) << op;
}

class OrderSettingTest : public testkit::StoreFixture {
protected:
    // Empties both markets' instrument lists while the base fixture still stands, so that a tick
    // or name installed by one test does not reach the next.
    void TearDown() override {
        m_dataCenter->setInstrumentDetail({"SH", "HGT"}, {});
        StoreFixture::TearDown();
    }
    // The band value goes into the field that belongs to the chosen mode; the other field keeps
    // its default. The offset starts at 1 percent of the base price and the fixed volume at a
    // quarter of the order's volume.
    COrderSetting setting(int bandMode, double bandValue, int priceType = PRICE_LAST) {
        COrderSetting s;
        s.m_ePriceType = priceType;
        s.m_nPriceRangeMode = bandMode;
        (bandMode == BY_RATE ? s.m_dPriceRangeRate : s.m_dPriceRangeValue) = bandValue;
        s.m_nPriceOffsetMode = BY_RATE;
        s.m_dPriceOffsetRate = 0.01;
        s.m_nFixedVolumeMode = BY_RATE;
        s.m_dFixedVolumeRate = 0.25;
        return s;
    }
    CPriceDataPtr quote(const std::string& market, double last, double preClose = 0.0) {
        CPriceDataPtr q = testkit::makePrice(market, "600000", last);
        q->m_dPreClosePrice = preClose;
        return q;
    }
    // Installs a list with this one entry for the market, so it also decides which instruments are
    // known there.
    void setTick(double tick, const std::string& market = "SH") {
        CInstrumentDetailPtr d = boost::make_shared<CInstrumentDetail>();
        d->m_strExchangeID = market;
        d->m_strInstrumentID = "600000";
        d->m_dPriceTick = tick;
        m_dataCenter->setInstrumentDetail({market}, {d});
    }
};

// The width is 10.0 x 0.02 = 0.2 on either side of the last price, and the offset is 10.0 x 0.01 =
// 0.1. INT_MAX stands for no limit on cancels.
TEST_F(OrderSettingTest, BandByRateAroundTheBasePrice) {
    CCodeOrderParam param;
    COrderParamHelper::opSettingToParam(setting(BY_RATE, 0.02), param, OP_BUY, 10, quote("SH", 10.0));
    EXPECT_DOUBLE_EQ(10.0, param.m_dFixPrice);
    EXPECT_NEAR(9.80, param.m_dPriceRangeMin, 1e-9);
    EXPECT_NEAR(10.20, param.m_dPriceRangeMax, 1e-9);
    EXPECT_NEAR(0.1, param.m_dSuperPrice, 1e-9);
    EXPECT_EQ(INT_MAX, param.m_nMaxCancelTimes);
}

TEST_F(OrderSettingTest, BandByAmountIsRoundedToTheTick) {
    CCodeOrderParam param;
    COrderParamHelper::opSettingToParam(setting(BY_AMOUNT, 0.17), param, OP_BUY, 10, quote("SH", 10.0));
    EXPECT_NEAR(9.83, param.m_dPriceRangeMin, 1e-9);
    EXPECT_NEAR(10.17, param.m_dPriceRangeMax, 1e-9);

    // With a tick of 0.05 the edges land on the nearest step: 9.85 instead of 9.83 and 10.15
    // instead of 10.17, so the band shrinks here. The offset of 0.10 is two ticks already and
    // stays.
    setTick(0.05);
    COrderParamHelper::opSettingToParam(setting(BY_AMOUNT, 0.17), param, OP_BUY, 10, quote("SH", 10.0));
    EXPECT_NEAR(9.85, param.m_dPriceRangeMin, 1e-9);
    EXPECT_NEAR(10.15, param.m_dPriceRangeMax, 1e-9);
    EXPECT_NEAR(0.10, param.m_dSuperPrice, 1e-9);
}

// 10 - 12 = -2 is cut to 0, while the upper edge stays at 22. An unset width marks both edges as
// INVALID_DOUBLE. The same param is reused, so this also shows that the earlier 0 and 22 are
// overwritten.
TEST_F(OrderSettingTest, BandBelowZeroIsCutAndUnsetWidthGivesNoBand) {
    CCodeOrderParam param;
    COrderParamHelper::opSettingToParam(setting(BY_AMOUNT, 12.0), param, OP_BUY, 10, quote("SH", 10.0));
    EXPECT_DOUBLE_EQ(0.0, param.m_dPriceRangeMin);
    EXPECT_DOUBLE_EQ(22.0, param.m_dPriceRangeMax);
    COrderParamHelper::opSettingToParam(setting(BY_RATE, INVALID_DOUBLE), param, OP_BUY, 10, quote("SH", 10.0));
    EXPECT_EQ(INVALID_DOUBLE, param.m_dPriceRangeMin);
    EXPECT_EQ(INVALID_DOUBLE, param.m_dPriceRangeMax);
}

// For these two types the quote of 10.0 does not set the base price. Band and offset are rates of
// that zero base, so they come out as 0 too.
TEST_F(OrderSettingTest, FixedAndLimitPriceTypesHaveBasePriceZero) {
    for (int type : {11, 12}) {
        CCodeOrderParam param;
        COrderParamHelper::opSettingToParam(setting(BY_RATE, 0.02, type), param, OP_BUY, 10, quote("SH", 10.0));
        EXPECT_DOUBLE_EQ(0.0, param.m_dFixPrice) << type;
        EXPECT_DOUBLE_EQ(0.0, param.m_dPriceRangeMin) << type;
        EXPECT_DOUBLE_EQ(0.0, param.m_dPriceRangeMax) << type;
        EXPECT_DOUBLE_EQ(0.0, param.m_dSuperPrice) << type;
    }
}

// A level's price is the upper end of its range: 15.0 lies between 10 and 20, so the tick is 0.04.
// The width 0.105 then amounts to three ticks, 0.12, giving 14.88 and 15.12; the instrument tick
// of 0.05 would give 14.90 and 15.10.
TEST_F(OrderSettingTest, StockConnectTickComesFromThePriceLevelsAtThePreviousClose) {
    setTick(0.05, "HGT");  // an instrument tick that must not be used
    m_dataCenter->setPriceDiff("HGT", 10.0, 0.01);
    m_dataCenter->setPriceDiff("HGT", 20.0, 0.04);
    CCodeOrderParam param;
    CPriceDataPtr q = quote("HGT", 15.0, 15.0);
    COrderParamHelper::opSettingToParam(setting(BY_AMOUNT, 0.105), param, OP_BUY, 10, q);
    EXPECT_NEAR(14.88, param.m_dPriceRangeMin, 1e-9);
    EXPECT_NEAR(15.12, param.m_dPriceRangeMax, 1e-9);
}

// 10 x 0.25 = 2.5 goes up to 3, and 9 x 0.25 = 2.25 goes down to 2. An unset rate means no fixed
// volume and gives INT_MAX, not 0.
TEST_F(OrderSettingTest, FixedVolumeRateRoundsHalfUp) {
    struct Case {
        int volume;
        int expected;
    } cases[] = {{10, 3}, {9, 2}, {0, 0}};
    for (const Case& c : cases) {
        CCodeOrderParam param;
        COrderParamHelper::opSettingToParam(setting(BY_RATE, 0.02), param, OP_BUY, c.volume, quote("SH", 10.0));
        EXPECT_EQ(c.expected, param.m_nFixedVolume) << c.volume;
    }
    COrderSetting s = setting(BY_RATE, 0.02);
    s.m_dFixedVolumeRate = INVALID_DOUBLE;
    CCodeOrderParam param;
    COrderParamHelper::opSettingToParam(s, param, OP_BUY, 10, quote("SH", 10.0));
    EXPECT_EQ(INT_MAX, param.m_nFixedVolume);
}

TEST_F(OrderSettingTest, ValidFromNowToTheEndOfTheDay) {
    const int64_t now = utils::d8_datetimeToSecond(20260105, 101500);
    // The start of validity comes from the gateway's clock, not the machine's, which makes an
    // exact comparison possible.
    m_gateway->setNow(now);
    CCodeOrderParam param;
    COrderParamHelper::opSettingToParam(setting(BY_RATE, 0.02), param, OP_SELL, 10, quote("SH", 10.0));
    EXPECT_EQ(now, param.m_nValidTimeStart);
    // The end is the last second of the day on which the start falls.
    EXPECT_EQ(utils::d8_datetimeToSecond(20260105, 235959), param.m_nValidTimeEnd);
}

TEST_F(OrderSettingTest, HedgeSideFillsAccountInstrumentAndOperation) {
    CInstrumentDetailPtr d = boost::make_shared<CInstrumentDetail>();
    d->m_strExchangeID = "SH";
    d->m_strInstrumentID = "600000";
    d->m_strInstrumentName = "浦发银行";
    d->m_strProductID = "STK";
    m_dataCenter->setInstrumentDetail({"SH"}, {d});
    CFutureHedgeParam hedge;
    hedge.m_nHedgeFlag = HEDGE_SPECULATION;
    // Passing false below makes the helper read m_leg2.
    hedge.m_leg2 = boost::make_shared<CFutureHedgeLeg>();
    hedge.m_leg2->m_strAccountKey = testkit::makeAccountInfo(BROKER_TYPE_STOCK, "acc")->getKey();
    hedge.m_leg2->m_strInstrumentKey = utils::zwStockKey("SH", "600000");
    hedge.m_leg2->m_eOperationType = OP_SELL;
    hedge.m_leg2->m_ePriceType = 4;
    hedge.m_leg2->m_nNum = 300;
    CCodeOrderParam param;
    // A leftover price that the helper must reset: the param has to end with 0, so that an earlier
    // price does not survive into the hedge side.
    param.m_dFixPrice = 9.9;
    COrderParamHelper::ftHedgeParamToFakeParam(hedge, param, false);
    ASSERT_TRUE(param.m_account);
    EXPECT_EQ("acc", param.m_account->m_strAccountId);
    EXPECT_EQ("600000", param.instrumentId());
    EXPECT_EQ("浦发银行", param.instrumentName());
    EXPECT_EQ("STK", param.m_strProduct);
    EXPECT_EQ(OP_SELL, param.m_eOperationType);
    EXPECT_EQ(300, param.m_nNum);
    EXPECT_DOUBLE_EQ(0.0, param.m_dFixPrice);

    hedge.m_leg2->m_strInstrumentKey = utils::zwStockKey("SH", "999999");
    // A fresh param, since the one above already holds 600000 and would hide a failed lookup. An
    // unknown instrument leaves the id empty.
    CCodeOrderParam unknown;
    COrderParamHelper::ftHedgeParamToFakeParam(hedge, unknown, false);
    EXPECT_EQ("", unknown.instrumentId());
}

TEST_F(OrderSettingTest, ParameterDeltaIsTheUndealtVolumeAtTheOrderPrice) {
    CInstrumentDetailPtr d = boost::make_shared<CInstrumentDetail>();
    d->m_strExchangeID = "SH";
    d->m_strInstrumentID = "600000";
    d->m_dPreClose = 9.5;
    m_dataCenter->setInstrumentDetail({"SH"}, {d});
    CAccountDataPtr store = makeStore(BROKER_TYPE_STOCK, "stk-delta");
    CCodeOrderParam param;
    param.m_account = store->getAccountInfo();
    param.m_stock = boost::make_shared<CStockInfo>();
    param.m_stock->m_strExchangeID = "SH";
    param.m_stock->m_strInstrumentID = "600000";
    param.m_eOperationType = OP_BUY;
    param.m_nNum = 1000;
    param.m_nDealNum = 300;
    param.m_dFixPrice = 10.8;
    // The undealt volume is 1000 - 300 = 700 throughout. The candidate prices all differ, so the
    // result names its source: the previous close 9.5 stands in for a missing last price, type 11
    // takes the param's own 10.8 with or without a quote, type 12 takes the ask 10.2 for this buy,
    // and the last-price type takes 10.1.
    struct Case {
        int priceType;
        bool quoted;
        double price;
    } cases[] = {{PRICE_LAST, false, 9.5}, {11, false, 10.8}, {11, true, 10.8}, {12, true, 10.2}, {PRICE_LAST, true, 10.1}};
    for (const Case& c : cases) {
        CPriceDataPtr q = testkit::makePrice("SH", "600000", 10.1);
        q->m_dAskPrice1 = 10.2;
        q->m_dUpperLimitPrice = 11.0;
        q->m_dLowerLimitPrice = 9.0;
        // The quote is set or cleared on each pass, so that no case depends on the one before it.
        m_gateway->setQuote(param.m_account->m_nPlatformId, "SH", "600000", c.quoted ? q : CPriceDataPtr());
        param.m_ePriceType = c.priceType;
        COrderParamHelper::DeltaMap deltas;
        COrderParamHelper::paramToPositionDelta(param, deltas);
        ASSERT_EQ(1u, deltas.size());
        const CPositionDeltaPtr& delta = deltas.begin()->second;
        EXPECT_EQ(700, delta->m_nVolume);
        EXPECT_DOUBLE_EQ(c.price, delta->m_dPrice) << c.priceType << " " << c.quoted;
        EXPECT_EQ(OP_BUY, delta->m_eOperationType);
    }
    param.m_account.reset();
    COrderParamHelper::DeltaMap none;
    COrderParamHelper::paramToPositionDelta(param, none);
    EXPECT_TRUE(none.empty());
}

// The map is keyed by market and code, and a later delta overwrites: the volume is 200, not 100 +
// 200 = 300. A caller who needs the total of several orders has to sum them before adding.
TEST(PositionDeltaTest, SecondDeltaOfAnInstrumentReplacesTheFirst) {
    COrderParamHelper::DeltaMap deltas;
    CAccountInfoPtr account = testkit::makeAccountInfo(BROKER_TYPE_STOCK, "acc");
    COrderParamHelper::addDeltaToMap(deltas, account, "SH", "600000", "n", "p", '1', 100, 10.0, 0);
    COrderParamHelper::addDeltaToMap(deltas, account, "SH", "600000", "n", "p", '1', 200, 10.5, 19);
    COrderParamHelper::addDeltaToMap(deltas, account, "SZ", "000001", "n", "p", '1', 50, 5.0, 0);
    ASSERT_EQ(2u, deltas.size());
    const CPositionDeltaPtr& d = deltas[utils::zwStockKey("SH", "600000")];
    EXPECT_EQ(200, d->m_nVolume);
    EXPECT_EQ(19, d->m_eOperationType);
}

// Operations 40 and 41 still get an entry, with volume 0, so a caller sees the instrument but no
// change in quantity.
TEST(PositionDeltaTest, OrderDeltaCarriesNoVolumeForLockAndUnlock) {
    COrderInfoPtr order = boost::make_shared<COrderInfo>();
    order->m_accountInfo = testkit::makeAccountInfo(BROKER_TYPE_STOCK_OPTION, "opt");
    order->m_strExchangeId = "SH";
    order->m_strInstrumentId = "510050";
    order->m_nOrderNum = 7;
    order->m_dPrice = 2.5;
    struct Case {
        int operation;
        int volume;
    } cases[] = {{0, 7}, {40, 0}, {41, 0}};
    for (const Case& c : cases) {
        COrderParamHelper::DeltaMap deltas;
        order->m_eOperationType = c.operation;
        COrderParamHelper::orderToPositionDelta(order, deltas);
        ASSERT_EQ(1u, deltas.size());
        EXPECT_EQ(c.volume, deltas.begin()->second->m_nVolume) << c.operation;
    }
    // One map serves both calls, the order without an account and the null order; it stays empty
    // because neither adds an entry.
    COrderParamHelper::DeltaMap none;
    order->m_accountInfo.reset();
    COrderParamHelper::orderToPositionDelta(order, none);
    COrderParamHelper::orderToPositionDelta(COrderInfoPtr(), none);
    EXPECT_TRUE(none.empty());
}

}  // namespace
}  // namespace zavodurez
