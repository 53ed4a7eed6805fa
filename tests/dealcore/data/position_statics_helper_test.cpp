// Position statistics revalued at a quote: trading-day check, valuation price fall-backs,
// truncation, profits by account type and sign of short positions; key and reset.
#include <cfloat>
#include <string>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "Dealcore/base/data/helpers/positions/CPositionStaticsHelper.h"
#include "recstore/records/CCalcInfo.h"
#include "recstore/records/CPositionStatics.h"
#include "recstore/records/CExchangeRateInfo.h"
#include "kit/store/StoreFixture.h"
#include "support/records/FeeBuilders.h"

namespace zavodurez {
namespace {

using testkit::makeAccountInfo;
using testkit::makePrice;

const char* const DAY = "20260105";

CPositionStaticsPtr statics(int brokerType, const std::string& market, const std::string& code, int volume,
                            double openPrice, double cost, int direction = '0') {
    CPositionStaticsPtr s = boost::make_shared<CPositionStatics>();
    s->m_accountInfo = makeAccountInfo(brokerType, "acc", brokerType == BROKER_TYPE_FUTURE ? 20001 : 10001);
    s->m_strExchangeID = market;
    s->m_strInstrumentID = code;
    s->m_nDirection = direction;
    s->m_nHedgeFlag = HEDGE_SPECULATION;
    s->m_nPosition = volume;
    s->m_dOpenPrice = openPrice;
    s->m_dPositionCost = cost;
    s->m_dSettlementPrice = 0.0;
    s->m_dLastPrice = 0.0;
    s->m_dProfitRate = 0.0;
    s->m_dUsedMargin = 100.0;
    return s;
}

CPriceDataPtr quote(const std::string& market, const std::string& code, double last, const std::string& day = DAY) {
    CPriceDataPtr q = makePrice(market, code, last);
    q->m_strTradingDay = day;
    q->m_dPreClosePrice = INVALID_DOUBLE;
    q->m_dPreSettlementPrice = INVALID_DOUBLE;
    return q;
}

void refresh(const CPositionStaticsPtr& s, const CPriceDataPtr& q, int multiple = 1,
             const CCalcInfoPtr& calc = CCalcInfoPtr()) {
    CPositionStaticsHelper::refreshByPrice(*s, q, testkit::makeFeeWithoutRates(s->m_strExchangeID, s->m_strInstrumentID, multiple),
                                           calc, DAY);
}

TEST(PositionStaticsTest, QuoteOfAnotherDayIsIgnoredAndAnEmptyDayIsUsed) {
    CPositionStaticsPtr s = statics(BROKER_TYPE_STOCK, "SH", "600000", 100, 9.0, 900.0);
    refresh(s, quote("SH", "600000", 10.0, "20260102"));
    EXPECT_DOUBLE_EQ(0.0, s->m_dLastPrice);
    refresh(s, quote("SH", "600000", 10.0, ""));
    EXPECT_DOUBLE_EQ(10.0, s->m_dLastPrice);
    EXPECT_NEAR(1000.0, s->m_dInstrumentValue, 1e-3);
}

TEST(PositionStaticsTest, PriceIsCutToWholeStepsAfterOneStepIsAdded) {
    CPositionStaticsPtr s = statics(BROKER_TYPE_STOCK, "SH", "600000", 1, 3.0, 3.0);
    refresh(s, quote("SH", "600000", 3.1415949));
    EXPECT_NEAR(3.14160, s->m_dInstrumentValue, 1e-9);
}

TEST(PositionStaticsTest, FuturesKeepTheirSettlementPrice) {
    CPositionStaticsPtr s = statics(BROKER_TYPE_FUTURE, "SHFE", "cu2605", 2, 12.0, 240.0);
    s->m_dSettlementPrice = 11.0;
    refresh(s, quote("SHFE", "cu2605", 10.5), 10);
    EXPECT_DOUBLE_EQ(11.0, s->m_dSettlementPrice);
    EXPECT_DOUBLE_EQ(10.5, s->m_dLastPrice);
    EXPECT_NEAR(220.0, s->m_dInstrumentValue, 1e-3);
    s->m_dSettlementPrice = 0.0;
    refresh(s, quote("SHFE", "cu2605", 10.5), 10);
    EXPECT_NEAR(210.0, s->m_dInstrumentValue, 1e-3);
}

TEST(PositionStaticsTest, ShortFuturesThatGainedShowPositiveProfits) {
    CPositionStaticsPtr s = statics(BROKER_TYPE_FUTURE, "SHFE", "cu2605", 2, 12.0, 240.0, '1');
    refresh(s, quote("SHFE", "cu2605", 10.0), 10);
    EXPECT_NEAR(40.0, s->m_dFloatProfit, 1e-3);
    EXPECT_NEAR(40.0, s->m_dPositionProfit, 1e-3);
    EXPECT_NEAR(40.0 / 240.0, s->m_dProfitRate, 1e-6);
}

TEST(PositionStaticsTest, RepoIsValuedAtOneHundredAndStandardBondNotAtAll) {
    CPositionStaticsPtr repo = statics(BROKER_TYPE_STOCK, "SH", "204001", 10, 100.0, 1000.0);
    refresh(repo, quote("SH", "204001", 2.5));
    EXPECT_NEAR(1000.0, repo->m_dInstrumentValue, 1e-3);

    CPositionStaticsPtr bond = statics(BROKER_TYPE_STOCK, "SH", "888880", 10, 100.0, 1000.0);
    bond->m_dInstrumentValue = 123.0;
    bond->m_dPositionProfit = 7.0;
    refresh(bond, quote("SH", "888880", 101.0));
    EXPECT_DOUBLE_EQ(123.0, bond->m_dInstrumentValue);
    EXPECT_DOUBLE_EQ(7.0, bond->m_dPositionProfit);
}

TEST(PositionStaticsTest, ZeroVolumeProfitsByAccountType) {
    CPositionStaticsPtr stock = statics(BROKER_TYPE_STOCK, "SH", "600000", 0, 0.0, 50.0);
    refresh(stock, quote("SH", "600000", 10.0));
    EXPECT_DOUBLE_EQ(-50.0, stock->m_dPositionProfit);
    CPositionStaticsPtr futures = statics(BROKER_TYPE_FUTURE, "SHFE", "cu2605", 0, 0.0, 50.0);
    refresh(futures, quote("SHFE", "cu2605", 10.0), 10);
    EXPECT_DOUBLE_EQ(0.0, futures->m_dPositionProfit);
}

TEST(PositionStaticsTest, UnusableQuoteFallsBackAndMarginFollowsThePrice) {
    CPositionStaticsPtr s = statics(BROKER_TYPE_STOCK, "SH", "600000", 100, 9.0, 900.0);
    s->m_dSettlementPrice = 10.0;
    CPriceDataPtr q = quote("SH", "600000", 0.0);
    refresh(s, q, 1, boost::make_shared<CCalcInfo>());
    EXPECT_NEAR(1000.0, s->m_dInstrumentValue, 1e-3);
    EXPECT_DOUBLE_EQ(100.0, s->m_dUsedMargin);
    refresh(s, quote("SH", "600000", 12.0), 1, boost::make_shared<CCalcInfo>());
    EXPECT_DOUBLE_EQ(120.0, s->m_dUsedMargin);

    CPositionStaticsPtr fresh = statics(BROKER_TYPE_STOCK, "SH", "600000", 100, 9.0, 900.0);
    refresh(fresh, quote("SH", "600000", 12.0), 1, boost::make_shared<CCalcInfo>());
    EXPECT_DOUBLE_EQ(100.0, fresh->m_dUsedMargin);  // no old price to scale from
}

TEST(PositionStaticsTest, BondInterestIsAddedOnlyToAFreshQuotePrice) {
    CPositionStaticsPtr s = statics(BROKER_TYPE_STOCK, "SH", "010107", 10, 100.0, 1000.0);
    CInstrumentFeePtr fee = testkit::makeFeeWithoutRates("SH", "010107", 1);
    fee->m_instrumentDetail->m_dAccruedInterest = 1.5;
    CPositionStaticsHelper::refreshByPrice(*s, quote("SH", "010107", 100.0), fee, CCalcInfoPtr(), DAY);
    EXPECT_DOUBLE_EQ(101.5, s->m_dLastPrice);
    EXPECT_DOUBLE_EQ(101.5, s->m_dSettlementPrice);
    CPositionStaticsHelper::refreshByPrice(*s, quote("SH", "010107", 0.0), fee, CCalcInfoPtr(), DAY);
    EXPECT_DOUBLE_EQ(101.5, s->m_dLastPrice);
    EXPECT_DOUBLE_EQ(101.5, s->m_dSettlementPrice);
}

TEST(PositionStaticsTest, KeyWritesCodesInDecimal) {
    CAccountInfoPtr account = makeAccountInfo(BROKER_TYPE_FUTURE, "acc");
    EXPECT_EQ(account->getKey() + "____SHFE____cu2605____48____49____1",
              CPositionStaticsHelper::genKey(account, "SHFE", "cu2605", '0', '1', true));
    EXPECT_EQ("____SH____600000____49____49____0",
              CPositionStaticsHelper::genKey(CAccountInfoPtr(), "SH", "600000", '1', '1', false));
}

TEST(PositionStaticsTest, ClearResetsSumsButKeepsPrices) {
    CPositionStaticsPtr s = statics(BROKER_TYPE_STOCK, "SH", "600000", 100, 9.0, 900.0);
    s->m_dLastPrice = 10.0;
    s->m_dFrozenMargin = 5.0;
    s->m_nOpenTimes = 3;
    s->m_nCancelTimes = 2;
    s->m_nOpenVolume = 300;
    CPositionStaticsHelper::clear(*s);
    EXPECT_EQ(0, s->m_nPosition);
    EXPECT_DOUBLE_EQ(0.0, s->m_dPositionCost);
    EXPECT_DOUBLE_EQ(0.0, s->m_dUsedMargin);
    EXPECT_DOUBLE_EQ(0.0, s->m_dFrozenMargin);
    EXPECT_EQ(0, s->m_nOpenTimes + s->m_nCancelTimes + s->m_nOpenVolume);
    EXPECT_DOUBLE_EQ(10.0, s->m_dLastPrice);
}

class PositionStaticsStoreTest : public testkit::StoreFixture {};

TEST_F(PositionStaticsStoreTest, StockConnectValueUsesTheClosingRateWithItsFloat) {
    CAccountDataPtr store = makeStore(BROKER_TYPE_HGT, "hgt-statics");
    CExchangeRateInfoPtr rate = boost::make_shared<CExchangeRateInfo>();
    rate->m_dSellRate = 0.8;
    rate->m_dSellFloatRatio = 0.25;
    store->setData(rate);
    CPositionStaticsPtr s = statics(7, "HGT", "00700", 100, 250.0, 25000.0);
    s->m_accountInfo = store->getAccountInfo();
    refresh(s, quote("HGT", "00700", 300.0), 100);
    EXPECT_DOUBLE_EQ(1.0, s->m_dExchangeRate);
    EXPECT_NEAR(30000.0, s->m_dInstrumentValue, 1e-2);
    EXPECT_NEAR(5000.0, s->m_dPositionProfit, 1e-2);
    EXPECT_NEAR(0.2, s->m_dProfitRate, 1e-6);
}

}  // namespace
}  // namespace zavodurez
