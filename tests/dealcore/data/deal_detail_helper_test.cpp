// Deals: SHFE close-today commission split, Stock Connect exchange rates, orders and leg
// volumes of combination orders, and position entries from opening deals.
#include <string>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "Dealcore/base/data/helpers/deals/CDealDetailHelper.h"
#include "recstore/RecordCodes.h"
#include "recstore/records/CCalcInfo.h"
#include "recstore/records/CExchangeDetail.h"
#include "recstore/records/CExchangeRateInfo.h"
#include "recstore/records/CInstrumentDetail.h"
#include "recstore/records/CSettlementRateInfo.h"
#include "recstore/records/CSettlementRateInfoConfig.h"
#include "kit/store/StoreFixture.h"
#include "support/records/FeeBuilders.h"
#include "kit/LogCapture.h"

namespace zavodurez {
namespace {

using testkit::makeAccountInfo;

// Builds the closing deal that the commission and print tests start from. closeToday says how many
// of the volume lots count as close-today; it is stored as given, so a test can pass more than the
// volume. The price of 50000 plays no part in the expected commissions, which are per contract.
CDealDetailPtr closingDeal(int brokerType, const std::string& market, int volume, int closeToday) {
    CDealDetailPtr d = testkit::makeDeal(makeAccountInfo(brokerType, "acc"), "T1", "S1", volume, market, "cu2605");
    d->m_nOffsetFlag = OFFSET_CLOSE;
    d->m_nHedgeFlag = HEDGE_SPECULATION;
    d->m_dPrice = 50000.0;
    d->m_nCloseTodayVolume = closeToday;
    return d;
}

// The per-contract rates are 3 for opening, 2 for closing and 1 for close-today. A futures closing
// deal on SHFE or SF is split: of 10 lots with 4 close-today, 4 pay 1 and 6 pay 2, which gives 16.
// On DCE, or for a stock account, there is no split and all 10 lots pay the close rate, 20.
TEST(DealCommissionTest, ShfeClosingDealPricesCloseTodayApart) {
    CInstrumentFeePtr fee = testkit::makeFeeWithoutRates("SHFE", "cu2605", 5);
    testkit::setCommissionPerContract(fee, 3.0, 2.0, 1.0);
    struct Case {
        int brokerType;
        const char* market;
        int closeToday;
        double expected;
    } cases[] = {
        {BROKER_TYPE_FUTURE, "SHFE", 4, 4 * 1.0 + 6 * 2.0},
        {BROKER_TYPE_FUTURE, "SHFE", 15, 10 * 1.0},
        {BROKER_TYPE_FUTURE, "SF", 4, 4 * 1.0 + 6 * 2.0},
        {BROKER_TYPE_FUTURE, "DCE", 4, 10 * 2.0},
        {BROKER_TYPE_STOCK, "SHFE", 4, 10 * 2.0},
    };
    // The case with 15 close-today lots in a deal of 10 shows the cap: 10 lots pay the close-today
    // rate and nothing is left for the close rate, so the remainder cannot go negative and lower
    // the charge.
    for (const Case& c : cases) {
        double commission = 0;
        EXPECT_TRUE(CDealDetailHelper::calcCommission(closingDeal(c.brokerType, c.market, 10, c.closeToday), commission, fee));
        EXPECT_DOUBLE_EQ(c.expected, commission) << c.market << " " << c.closeToday;
    }
    // The close-today volume of 4 stays set, but an opening deal ignores it: all 10 lots pay the
    // open rate, 10 * 3 = 30.
    CDealDetailPtr open = closingDeal(BROKER_TYPE_FUTURE, "SHFE", 10, 4);
    open->m_nOffsetFlag = OFFSET_OPEN;
    double commission = 0;
    EXPECT_TRUE(CDealDetailHelper::calcCommission(open, commission, fee));
    EXPECT_DOUBLE_EQ(30.0, commission);
}

// Both failures return false but treat the output differently, so a caller has to check the result
// and not the amount.
TEST(DealCommissionTest, UnsetCloseTodayRateFailsTheSplitWithZero) {
    CInstrumentFeePtr fee = testkit::makeFeeWithoutRates("SHFE", "cu2605", 5);
    testkit::setCommissionPerContract(fee, 3.0, 2.0, 1.0);
    fee->m_commissionRate->m_dCloseTodayRatioByVolume = INVALID_DOUBLE;
    // Starting at -1 proves that the call itself wrote the zero. The 6 lots that do have a valid
    // close rate are not charged as a partial result of 12.
    double commission = -1;
    EXPECT_FALSE(CDealDetailHelper::calcCommission(closingDeal(BROKER_TYPE_FUTURE, "SHFE", 10, 4), commission, fee));
    EXPECT_DOUBLE_EQ(0.0, commission);
    // Without a fee record the output is not written at all, so whatever the caller had in it
    // survives.
    double untouched = -1;
    EXPECT_FALSE(CDealDetailHelper::calcCommission(closingDeal(BROKER_TYPE_FUTURE, "SHFE", 10, 4), untouched,
                                                   CInstrumentFeePtr()));
    EXPECT_DOUBLE_EQ(-1, untouched);
}

TEST(DealPrintTest, SubaccountLineNamesTheDealsFields) {
    testkit::ScopedLogCapture log(utils::LOG_LEVEL_INFO);
    CDealDetailPtr d = closingDeal(BROKER_TYPE_FUTURE, "SHFE", 3, 0);
    d->m_strOrderRef = "R9";
    d->m_dComssion = 1.5;
    d->m_nDirection = ENTRUST_SELL;
    CDealDetailHelper::print(d);
    // The whole line is matched as text, so wording, field order and the spelling "comssion" are
    // fixed by it. Market and contract are joined without a separator, the two flags appear as
    // numbers (closing and selling are both 49), and the price carries no decimals.
    const std::string expected = "[subaccount on deal]:  " + d->m_accountInfo->getKey() +
                                 " : SHFEcu2605 bizNo T1 ref R9 entrustNo S1 offset 49 dir 49 price 50000 vol 3 comssion 1.5";
    EXPECT_EQ(1, log.count(expected));
}

// Adds to the store fixture the market data that deal helpers look up in the data centre: the
// Stock Connect trading day, instruments and settlement rates.
class DealStoreTest : public testkit::StoreFixture {
protected:
    // Takes the settlement rates and instruments out of the data centre before the base class
    // tears down. Instruments are emptied by market, so a test that adds one under a further
    // market has to extend this list.
    void TearDown() override {
        m_dataCenter->updateHGTAccountSettlementRate({});
        m_dataCenter->setInstrumentDetail({"SH", "HGT", "SHFE"}, {});
        StoreFixture::TearDown();
    }
    // Sets the trading day that decides whether a Stock Connect deal counts as today's;
    // getDealRate picks its source of the rate by comparing the deal's trade date with it.
    void setHgtTradeDay(const std::string& day) {
        CExchangeDetailPtr hgt = boost::make_shared<CExchangeDetail>();
        hgt->m_strExchangeID = "HGT";
        hgt->m_strTradingDay = day;
        m_dataCenter->setExchanges({hgt});
    }
    // Registers one instrument with its volume multiple, which toPositionDetail may need when it
    // values a position.
    void addInstrument(const std::string& market, const std::string& code, int multiple) {
        CInstrumentDetailPtr d = boost::make_shared<CInstrumentDetail>();
        d->m_strExchangeID = market;
        d->m_strInstrumentID = code;
        d->m_nVolumeMultiple = multiple;
        m_dataCenter->setInstrumentDetail({market}, {d});
    }
};

// A deal of the current trading day is priced from the account's rate record, an earlier one from
// the settlement rate of its own date. getDealRate is handed the deal alone, so it reaches the
// store's rate record through the deal's account.
TEST_F(DealStoreTest, StockConnectRateOfTodayAndOfEarlierDays) {
    setHgtTradeDay("20260105");
    CAccountDataPtr store = makeStore(BROKER_TYPE_HGT, "hgt-deal");
    CExchangeRateInfoPtr rate = boost::make_shared<CExchangeRateInfo>();
    rate->m_dBuyRate = 0.85;
    rate->m_dBuyFloatRatio = 0.03;
    rate->m_dSellRate = 0.80;
    rate->m_dSellFloatRatio = 0.01;
    store->setData(rate);

    // The float ratio is added on top of the rate: opening gives 0.85 * 1.03 = 0.8755 and closing
    // gives 0.80 * 1.01 = 0.808. Only the offset flag changes between the two calls, so that flag
    // picks the buy or the sell side, and the second call overwrites the first result.
    CDealDetailPtr buy = testkit::makeDeal(store->getAccountInfo(), "T1", "S1", 100, "HGT", "00700");
    buy->m_strTradeDate = "20260105";
    buy->m_nOffsetFlag = OFFSET_OPEN;
    CDealDetailHelper::getDealRate(buy);
    EXPECT_NEAR(0.8755, buy->m_dExchangeRate, 1e-12);
    buy->m_nOffsetFlag = OFFSET_CLOSE;
    CDealDetailHelper::getDealRate(buy);
    EXPECT_NEAR(0.808, buy->m_dExchangeRate, 1e-12);

    // This deal is from before the trading day and no settlement rate is stored for its date yet,
    // so the rate it already carries, 1.25, must stay rather than be replaced by today's.
    CDealDetailPtr older = testkit::makeDeal(store->getAccountInfo(), "T2", "S2", 100, "HGT", "00700");
    older->m_strTradeDate = "20260102";
    older->m_nOffsetFlag = OFFSET_OPEN;
    older->m_dExchangeRate = 1.25;
    CDealDetailHelper::getDealRate(older);
    EXPECT_DOUBLE_EQ(1.25, older->m_dExchangeRate);

    // Once a settlement rate exists for the deal's account and date it replaces the 1.25, and it
    // is used as it stands, without a float ratio. The lookup works only if the key is built this
    // way: account key, four underscores, then genKey for the deal's trade date.
    CSettlementRateInfoConfig entry;
    entry.m_settlementRate = boost::make_shared<CSettlementRateInfo>();
    entry.m_settlementRate->m_dRate = 0.83;
    const std::string key = store->getAccountInfo()->getKey() + "____" + CSettlementRateInfo::genKey("20260102", '0');
    m_dataCenter->updateHGTAccountSettlementRate({{key, entry}});
    CDealDetailHelper::getDealRate(older);
    EXPECT_DOUBLE_EQ(0.83, older->m_dExchangeRate);

    // An account that is not a Stock Connect one keeps its rate. This call also goes through the
    // overload that takes the deal by reference.
    CDealDetailPtr futures =
        testkit::makeDeal(makeAccountInfo(BROKER_TYPE_FUTURE, "f"), "T3", "S3", 1, "SHFE", "cu2605");
    futures->m_dExchangeRate = 1.0;
    CDealDetailHelper::getDealRate(*futures);
    EXPECT_DOUBLE_EQ(1.0, futures->m_dExchangeRate);
}

// System ids can repeat across markets: order r1 has the same id 900 as the deal but belongs to
// SZ, so the lookup has to return null until the SH order r2 is stored.
TEST_F(DealStoreTest, OrderOfADealMatchesMarketAndSystemId) {
    CAccountDataPtr store = makeStore(BROKER_TYPE_STOCK, "stk-order");
    store->setData(testkit::makeOrder(store->getAccountInfo(), "r1", "900", "SZ", "000001"));
    CDealDetailPtr deal = testkit::makeDeal(store->getAccountInfo(), "T1", "900", 100, "SH", "600000");
    EXPECT_FALSE(CDealDetailHelper::getOrderDetail(deal, store));
    store->setData(testkit::makeOrder(store->getAccountInfo(), "r2", "900", "SH", "600000"));
    COrderDetailPtr order = CDealDetailHelper::getOrderDetail(deal, store);
    ASSERT_TRUE(order);
    EXPECT_EQ("r2", order->m_strOrderRef);
}

// The legs come from the order's contract text, "SP m2605&m2609", and the deals of that order are
// summed by contract: 3 + 1 = 4 for m2605 and 2 for m2609. The 7 lots of T4 are in the first leg's
// contract too, but belong to order 501 and must not be added.
TEST_F(DealStoreTest, LegVolumesOfACombinationOrder) {
    CAccountDataPtr store = makeStore(BROKER_TYPE_FUTURE, "fut-legs");
    const CAccountInfoPtr account = store->getAccountInfo();
    store->updateData(testkit::makeOrder(account, "r1", "500", "DCE", "SP m2605&m2609"));
    store->updateData(testkit::makeOrder(account, "r2", "501", "DCE", "m2605"));
    store->updateData(testkit::makeDeal(account, "T1", "500", 3, "DCE", "m2605"));
    store->updateData(testkit::makeDeal(account, "T2", "500", 2, "DCE", "m2609"));
    store->updateData(testkit::makeDeal(account, "T3", "500", 1, "DCE", "m2605"));
    store->updateData(testkit::makeDeal(account, "T4", "501", 7, "DCE", "m2605"));
    int leg1 = -1, leg2 = -1;
    CDealDetailHelper::getArbitrageDealVolume(store, "500", leg1, leg2);
    EXPECT_EQ(4, leg1);
    EXPECT_EQ(2, leg2);
    // Order 501 is for a single contract, so it has no legs. Both outputs are reset to 0 instead
    // of keeping the 4 and 2 of the call before; an id without an order also ends in zeros.
    CDealDetailHelper::getArbitrageDealVolume(store, "501", leg1, leg2);
    EXPECT_EQ(0, leg1);
    EXPECT_EQ(0, leg2);
    CDealDetailHelper::getArbitrageDealVolume(store, "nope", leg1, leg2);
    EXPECT_EQ(0, leg1 + leg2);
}

// Supplies the opening deal and the fee record that toPositionDetail turns into a position entry.
// Each test changes just the input it is about.
class DealToPositionTest : public DealStoreTest {
protected:
    CDealDetailPtr openingDeal(int brokerType, const std::string& market, const std::string& code, int volume) {
        CDealDetailPtr d = testkit::makeDeal(makeAccountInfo(brokerType, "acc"), "T77", "S77", volume, market, code);
        d->m_nOffsetFlag = OFFSET_OPEN;
        d->m_nHedgeFlag = HEDGE_SPECULATION;
        d->m_dPrice = 10.0;
        d->m_strTradeDate = "20260105";
        return d;
    }
    // A fee record with margin rates set. The rates matter to the return value: with a record that
    // has none, toPositionDetail returns false even though it has filled in the entry.
    CInstrumentFeePtr feeWithRates(const std::string& market, const std::string& code, int multiple) {
        CInstrumentFeePtr fee = testkit::makeFeeWithoutRates(market, code, multiple);
        testkit::setMarginRates(fee, 0.1, 0.0);
        return fee;
    }
};

// The volume is checked before anything is written, so the entry's instrument id is still empty
// after the false result.
TEST_F(DealToPositionTest, DealWithoutVolumeWritesNothing) {
    CPositionDetailPtr p = boost::make_shared<CPositionDetail>();
    EXPECT_FALSE(CDealDetailHelper::toPositionDetail(openingDeal(BROKER_TYPE_STOCK, "SH", "600000", 0), p,
                                                     feeWithRates("SH", "600000", 1), "", CCalcInfoPtr(),
                                                     CAccountDataPtr(), "", ""));
    EXPECT_EQ("", p->m_strInstrumentID);
}

// The open date is the earlier of the trading day passed in and the deal's trade date, 20260105. A
// later trading day therefore leaves the open date at the 5th, while an earlier one, 20260102,
// moves it back. The entry's own trading day is the one passed in, or the deal's date if that is
// empty.
TEST_F(DealToPositionTest, OpenDateIsTheEarlierDay) {
    struct Case {
        const char* tradingDay;
        const char* openDate;
        const char* entryDay;
    } cases[] = {{"20260106", "20260105", "20260106"}, {"", "20260105", "20260105"}, {"20260102", "20260102", "20260102"}};
    for (const Case& c : cases) {
        CPositionDetailPtr p = boost::make_shared<CPositionDetail>();
        EXPECT_TRUE(CDealDetailHelper::toPositionDetail(openingDeal(BROKER_TYPE_STOCK, "SH", "600000", 100), p,
                                                        feeWithRates("SH", "600000", 1), c.tradingDay, CCalcInfoPtr(),
                                                        CAccountDataPtr(), "", ""));
        EXPECT_EQ(c.openDate, p->m_strOpenDate) << c.tradingDay;
        EXPECT_EQ(c.entryDay, p->m_strTradingDay) << c.tradingDay;
    }
}

// For a repo the deal price of 10 does not serve as a value: last and settlement price are set to
// 100, so 10 units are worth 10 * 100 = 1000. The seven-day term counts calendar days and crosses
// the month end, from 20150930 to 20151007.
TEST_F(DealToPositionTest, ReverseRepoIsValuedAtOneHundredAndExpires) {
    CPositionDetailPtr p = boost::make_shared<CPositionDetail>();
    CDealDetailPtr deal = openingDeal(BROKER_TYPE_STOCK, "SH", "204007", 10);
    deal->m_strTradeDate = "20150930";
    CDealDetailHelper::toPositionDetail(deal, p, feeWithRates("SH", "204007", 1), "", CCalcInfoPtr(), CAccountDataPtr(),
                                        "", "");
    EXPECT_DOUBLE_EQ(100.0, p->m_dLastPrice);
    EXPECT_DOUBLE_EQ(100.0, p->m_dSettlementPrice);
    EXPECT_EQ("20151007", p->m_strExpireDate);
    EXPECT_DOUBLE_EQ(1000.0, p->m_dInstrumentValue);
}

// For Stock Connect the volume is already in shares, so the multiple of 100 is left out of the
// value: 100 * 10 = 1000. The entry also carries no trade id, unlike the futures entry below.
TEST_F(DealToPositionTest, MultipleTradeIdAndMargin) {
    addInstrument("HGT", "00700", 100);
    CPositionDetailPtr hgt = boost::make_shared<CPositionDetail>();
    CDealDetailHelper::toPositionDetail(openingDeal(BROKER_TYPE_HGT, "HGT", "00700", 100), hgt,
                                        feeWithRates("HGT", "00700", 100), "", CCalcInfoPtr(), CAccountDataPtr(), "",
                                        "");
    EXPECT_DOUBLE_EQ(1000.0, hgt->m_dInstrumentValue);
    EXPECT_EQ("", hgt->m_strTradeID);

    // For futures the multiple does count, 2 * 10 * 5 = 100, and both the trade id and the trade
    // type pass from the deal to the entry.
    addInstrument("SHFE", "cu2605", 5);
    CPositionDetailPtr fut = boost::make_shared<CPositionDetail>();
    CDealDetailPtr deal = openingDeal(BROKER_TYPE_FUTURE, "SHFE", "cu2605", 2);
    deal->m_eFutureTradeType = FUTURE_TRADE_COMBINATION;
    EXPECT_TRUE(CDealDetailHelper::toPositionDetail(deal, fut, feeWithRates("SHFE", "cu2605", 5), "20260105",
                                                    CCalcInfoPtr(), CAccountDataPtr(), "", ""));
    EXPECT_EQ("T77", fut->m_strTradeID);
    EXPECT_DOUBLE_EQ(100.0, fut->m_dInstrumentValue);
    EXPECT_EQ('4', fut->m_eFutureTradeType);

    // False does not mean an untouched entry here, in contrast to the deal without volume: lacking
    // rates, the call still writes the instrument fields. The code and name passed as the last two
    // arguments win over the deal's own cu2605.
    CPositionDetailPtr noRates = boost::make_shared<CPositionDetail>();
    EXPECT_FALSE(CDealDetailHelper::toPositionDetail(deal, noRates, testkit::makeFeeWithoutRates("SHFE", "cu2605", 5), "20260105",
                                                     CCalcInfoPtr(), CAccountDataPtr(), "cu2605x", "名称"));
    EXPECT_EQ("cu2605x", noRates->m_strInstrumentID);
    EXPECT_EQ("名称", noRates->m_strInstrumentName);
}

}  // namespace
}  // namespace zavodurez
