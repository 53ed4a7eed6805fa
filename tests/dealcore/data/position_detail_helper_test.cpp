// Position entries follow quotes, their own changes and stock volume changes; margins use
// the configured price; entries split under the next free trade id.
#include <cfloat>
#include <string>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "recstore/RecordCodes.h"
#include "Dealcore/base/data/helpers/positions/CPositionDetailHelper.h"
#include "Dealcore/base/data/rules/DoubleCompare.h"
#include "recstore/records/CCalcInfo.h"
#include "recstore/records/CCombinePositionDetail.h"
#include "recstore/records/CExchangeRateInfo.h"
#include "kit/store/StoreFixture.h"
#include "support/records/FeeBuilders.h"

namespace zavodurez {
namespace {

using testkit::makeAccountInfo;
using testkit::makeFeeWithoutRates;
using testkit::makePrice;

// Direction '0' is a long entry and '1' a short one. The entry is opened on 20260105, counts as
// today's and has no closed volume, so a test changes just the field it is about. Quotes for
// futures must carry a matching day or none.
CPositionDetailPtr makeEntry(int brokerType, const std::string& market, const std::string& code, int volume,
                             double openPrice, int direction = '0') {
    CPositionDetailPtr p = testkit::makePosition(makeAccountInfo(brokerType, "acc"), market, code, volume, 0, direction);
    p->m_dOpenPrice = openPrice;
    p->m_strTradingDay = "20260105";
    p->m_bIsToday = true;
    p->m_nCloseVolume = 0;
    p->m_dCloseAmount = 0;
    p->m_eSideFlag = SIDE_LONG;
    return p;
}

// With 2 lots and a multiplier of 10, a short opened at 12 and quoted at 10 gains (12 - 10) x 2 x
// 10 = 40. Its open cost is 12 x 2 x 10 = 240 and its value 10 x 2 x 10 = 200.
TEST(PositionRefreshTest, ShortFuturesEntryGainsWhenThePriceFalls) {
    CPositionDetailPtr p = makeEntry(BROKER_TYPE_FUTURE, "SHFE", "cu2605", 2, 12.0, '1');
    CInstrumentFeePtr fee = makeFeeWithoutRates("SHFE", "cu2605", 10);
    CPriceDataPtr quote = makePrice("SHFE", "cu2605", 10.0);
    // The quote's day equals the entry's, since a futures entry skips a quote of another day and
    // the profit would not move.
    quote->m_strTradingDay = "20260105";
    CPositionDetailHelper::refreshBase(*p, fee, CCalcInfoPtr());
    CPositionDetailHelper::refreshByPrice(*p, quote, fee, CCalcInfoPtr());
    EXPECT_DOUBLE_EQ(10.0, p->m_dLastPrice);
    EXPECT_DOUBLE_EQ(40.0, p->m_dFloatProfit);
    EXPECT_DOUBLE_EQ(40.0, p->m_dPositionProfit);
    EXPECT_DOUBLE_EQ(240.0, p->m_dOpenCost);
    EXPECT_DOUBLE_EQ(200.0, p->m_dInstrumentValue);
}

TEST(PositionRefreshTest, FuturesEntryIgnoresAQuoteOfAnotherTradingDay) {
    CInstrumentFeePtr fee = makeFeeWithoutRates("SHFE", "cu2605", 10);
    struct Case {
        const char* quoteDay;
        // A quote of 20260102 is skipped and the old price 11 stays. An empty day counts as
        // unknown rather than different, so that quote is taken, as is the one of the entry's own
        // day.
        double expectedLast;
    } cases[] = {{"20260102", 11.0}, {"", 10.0}, {"20260105", 10.0}};
    for (const Case& c : cases) {
        // A new entry for every case, so that an accepted quote cannot leave its price behind for
        // the next one.
        CPositionDetailPtr p = makeEntry(BROKER_TYPE_FUTURE, "SHFE", "cu2605", 2, 12.0);
        p->m_dLastPrice = 11.0;
        CPriceDataPtr quote = makePrice("SHFE", "cu2605", 10.0);
        quote->m_strTradingDay = c.quoteDay;
        CPositionDetailHelper::refreshByPrice(*p, quote, fee, CCalcInfoPtr());
        EXPECT_DOUBLE_EQ(c.expectedLast, p->m_dLastPrice) << c.quoteDay;
    }
}

TEST(PositionRefreshTest, ZeroLastPriceKeepsPricesButFillsThePreviousSettlement) {
    CPositionDetailPtr p = makeEntry(BROKER_TYPE_STOCK, "SH", "600000", 100, 9.0);
    p->m_dLastPrice = p->m_dSettlementPrice = 10.0;
    // INVALID_DOUBLE marks a price that is not known yet; the quote may fill it even though its
    // last price is zero.
    p->m_dPreSettlementPrice = INVALID_DOUBLE;
    CPriceDataPtr quote = makePrice("SH", "600000", 0.0);
    quote->m_dPreSettlementPrice = 9.5;
    CPositionDetailHelper::refreshByPrice(*p, quote, makeFeeWithoutRates("SH", "600000", 1), CCalcInfoPtr());
    EXPECT_DOUBLE_EQ(10.0, p->m_dLastPrice);
    EXPECT_DOUBLE_EQ(10.0, p->m_dSettlementPrice);
    EXPECT_DOUBLE_EQ(9.5, p->m_dPreSettlementPrice);
    // The value is still computed, from the kept price: 10 x 100 = 1000, and the profit over the
    // open price of 9 is (10 - 9) x 100 = 100.
    EXPECT_DOUBLE_EQ(1000.0, p->m_dMarketValue);
    EXPECT_DOUBLE_EQ(100.0, p->m_dFloatProfit);
}

TEST(PositionRefreshTest, StandardBondAndReverseRepoIgnoreTheQuote) {
    // The standard bond has no value of its own here: price, value and profit all come out as
    // zero, whatever the quote of 101 says.
    CPositionDetailPtr bond = makeEntry(BROKER_TYPE_STOCK, "SH", "888880", 10, 100.0);
    CPositionDetailHelper::refreshByPrice(*bond, makePrice("SH", "888880", 101.0), makeFeeWithoutRates("SH", "888880", 1),
                                          CCalcInfoPtr());
    EXPECT_DOUBLE_EQ(0.0, bond->m_dMarketValue);
    EXPECT_DOUBLE_EQ(0.0, bond->m_dInstrumentValue);
    EXPECT_DOUBLE_EQ(0.0, bond->m_dLastPrice);
    EXPECT_DOUBLE_EQ(0.0, bond->m_dPositionProfit);

    CPositionDetailPtr repo = makeEntry(BROKER_TYPE_STOCK, "SH", "204001", 10, 100.0);
    CPositionDetailHelper::refreshByPrice(*repo, makePrice("SH", "204001", 2.5), makeFeeWithoutRates("SH", "204001", 1),
                                          CCalcInfoPtr());
    // The quote of a reverse repo is 2.5, but the entry stays at 100. Taking the quote would
    // shrink the holding's value to a fortieth.
    EXPECT_DOUBLE_EQ(100.0, repo->m_dLastPrice);
    EXPECT_DOUBLE_EQ(100.0, repo->m_dSettlementPrice);
}

TEST(PositionRefreshTest, BondInterestIsAddedOnceOnlyToFreshQuotePrices) {
    CInstrumentFeePtr fee = makeFeeWithoutRates("SH", "010107", 1);
    fee->m_instrumentDetail->m_dAccruedInterest = 1.5;
    CPositionDetailPtr p = makeEntry(BROKER_TYPE_STOCK, "SH", "010107", 10, 100.0);
    CPositionDetailHelper::refreshByPrice(*p, makePrice("SH", "010107", 100.0), fee, CCalcInfoPtr());
    // The quote's price is cut to the tolerance first and the interest is added afterwards, so the
    // expected value is built in the same order.
    const double fullPrice = truncateToTolerance(100.0) + 1.5;
    EXPECT_DOUBLE_EQ(fullPrice, p->m_dLastPrice);
    EXPECT_DOUBLE_EQ(fullPrice, p->m_dSettlementPrice);
    // The same entry is refreshed again with unusable quotes. Its price already contains the
    // interest of 1.5, so adding it to the kept price would give about 103 instead of 101.5.
    for (double unusable : {0.0, INVALID_DOUBLE}) {
        CPositionDetailHelper::refreshByPrice(*p, makePrice("SH", "010107", unusable), fee, CCalcInfoPtr());
        EXPECT_DOUBLE_EQ(fullPrice, p->m_dLastPrice) << unusable;
        EXPECT_DOUBLE_EQ(fullPrice, p->m_dSettlementPrice) << unusable;
    }
}

// The open cost stays at 10000 while the volume grows from 1000 to 1500, so the open price falls
// to 10000 / 1500. The value keeps its price per share: 12000 / 1000 x 1500 = 18000. Profit is
// 18000 - 10000 = 8000, and the rate 8000 / 10000 = 0.8.
TEST(PositionRefreshTest, VolumeChangeOfAStockEntryRescalesItsValue) {
    CPositionDetailPtr p = makeEntry(BROKER_TYPE_STOCK, "SH", "600000", 1000, 10.0);
    p->m_dOpenCost = 10000.0;
    p->m_dMarketValue = p->m_dInstrumentValue = 12000.0;
    p->m_nCanUseVolume = 1000;
    p->m_nOnRoadVolume = 0;
    // The last argument says whether the added volume can be used at once. With false the 500
    // shares go to the on-road volume and the usable volume stays at 1000; the edge test below
    // passes true and sees them become usable.
    CPositionDetailHelper::refreshByVolChange(*p, 500, false);
    EXPECT_EQ(1500, p->m_nVolume);
    EXPECT_DOUBLE_EQ(10000.0 / 1500, p->m_dOpenPrice);
    EXPECT_DOUBLE_EQ(18000.0, p->m_dMarketValue);
    EXPECT_DOUBLE_EQ(18000.0, p->m_dInstrumentValue);
    EXPECT_DOUBLE_EQ(8000.0, p->m_dPositionProfit);
    EXPECT_DOUBLE_EQ(0.8, p->m_dProfitRate);
    EXPECT_EQ(1000, p->m_nCanUseVolume);
    EXPECT_EQ(500, p->m_nOnRoadVolume);
}

TEST(PositionRefreshTest, VolumeChangeEdges) {
    CPositionDetailPtr futures = makeEntry(BROKER_TYPE_FUTURE, "SHFE", "cu2605", 2, 12.0);
    // A copy is taken before the call, because comparing whole records shows that no field of a
    // futures entry was touched, not just the volume.
    CPositionDetailPtr before = boost::dynamic_pointer_cast<CPositionDetail>(futures->copy());
    CPositionDetailHelper::refreshByVolChange(*futures, 5, true);
    EXPECT_TRUE(futures->isEqual(*before));

    CPositionDetailPtr empty = makeEntry(BROKER_TYPE_STOCK, "SH", "600000", 0, 0.0);
    empty->m_dOpenCost = 0.0;
    // The entry starts with a value but no volume, so there is no price per share to scale by. The
    // value becomes 0 instead of the result of a division by zero.
    empty->m_dMarketValue = empty->m_dInstrumentValue = 50.0;
    empty->m_nCanUseVolume = 0;
    CPositionDetailHelper::refreshByVolChange(*empty, 100, true);
    EXPECT_DOUBLE_EQ(0.0, empty->m_dMarketValue);
    // Without an open cost the rate cannot be divided out either, and -1 is the result in that
    // case.
    EXPECT_DOUBLE_EQ(-1.0, empty->m_dProfitRate);
    EXPECT_EQ(100, empty->m_nCanUseVolume);
}

TEST(PositionMarginTest, TodaysEntryUsesTheConfiguredPrice) {
    CInstrumentFeePtr fee = makeFeeWithoutRates("SHFE", "cu2605", 10);
    testkit::setMarginRates(fee, 0.1, 0.0);
    CPositionDetailPtr p = makeEntry(BROKER_TYPE_FUTURE, "SHFE", "cu2605", 2, 12.0);
    // The open, previous settlement, settlement and last prices are 12, 11, 13 and 14. As all four
    // differ, the margin alone tells which price was used.
    p->m_dPreSettlementPrice = 11.0;
    p->m_dSettlementPrice = 13.0;
    p->m_dLastPrice = 14.0;
    CCalcInfoPtr calc = boost::make_shared<CCalcInfo>();
    struct Case {
        int priceType;
        int closeVolume;
        double closeAmount;
        double margin;  // the price type's price x 2 lots x 10 x 0.1
    } cases[] = {{MARGIN_PRICE_PRE_SETTLEMENT, 0, 0, 22.0},
                 {MARGIN_PRICE_SETTLEMENT, 0, 0, 26.0},
                 {MARGIN_PRICE_CLOSE_AVERAGE, 0, 0, 24.0},
                 {MARGIN_PRICE_CLOSE_AVERAGE, 1, 150.0, 30.0},
                 {MARGIN_PRICE_OPEN, 0, 0, 24.0}};
    for (const Case& c : cases) {
        calc->m_eMarginPriceType = c.priceType;
        p->m_nCloseVolume = c.closeVolume;
        p->m_dCloseAmount = c.closeAmount;
        double margin = 0;
        ASSERT_TRUE(CPositionDetailHelper::calcMargin(*p, margin, fee, calc));
        // Price types are character codes, so the cast prints the letter or digit in a failure
        // message instead of its number.
        EXPECT_DOUBLE_EQ(c.margin, margin) << static_cast<char>(c.priceType);
    }
    double untouched = -1;
    // Without a fee record there is no margin: the call returns false and leaves the output alone.
    // A caller has to look at the result before using the value.
    EXPECT_FALSE(CPositionDetailHelper::calcMargin(*p, untouched, CInstrumentFeePtr(), calc));
    EXPECT_DOUBLE_EQ(-1, untouched);
    // The price type is still MARGIN_PRICE_OPEN from the last case, which would give 24. An entry
    // that is not today's ignores it and uses the previous settlement price.
    p->m_bIsToday = false;
    double older = 0;
    ASSERT_TRUE(CPositionDetailHelper::calcMargin(*p, older, fee, calc));
    EXPECT_DOUBLE_EQ(22.0, older);  // 11.0 x 2 x 10 x 0.1

    // No settlement yet: the last price stands in; no price at all: unknown, not infinite.
    p->m_bIsToday = true;
    calc->m_eMarginPriceType = MARGIN_PRICE_PRE_SETTLEMENT;
    // Both settlement prices are unset, which leaves the last price of 14 as the fallback for
    // today's entry and, further down, for an older one.
    p->m_dPreSettlementPrice = p->m_dSettlementPrice = INVALID_DOUBLE;
    double unsettled = 0;
    ASSERT_TRUE(CPositionDetailHelper::calcMargin(*p, unsettled, fee, calc));
    EXPECT_DOUBLE_EQ(28.0, unsettled);  // 14.0 x 2 x 10 x 0.1
    p->m_bIsToday = false;
    ASSERT_TRUE(CPositionDetailHelper::calcMargin(*p, unsettled, fee, calc));
    EXPECT_DOUBLE_EQ(28.0, unsettled);
    p->m_dLastPrice = INVALID_DOUBLE;
    double unknown = -1;
    // With the last price gone too, the call fails and does not write its output, so the marker -1
    // survives.
    EXPECT_FALSE(CPositionDetailHelper::calcMargin(*p, unknown, fee, calc));
    EXPECT_DOUBLE_EQ(-1, unknown);
}

TEST(PositionMarginTest, OlderEntryPaysNoOpeningCommission) {
    CInstrumentFeePtr fee = makeFeeWithoutRates("SHFE", "cu2605", 10);
    // The opening rate is 3 per lot, so today's 2 lots pay 6. The three rates differ, so using one
    // of the others would show in the result.
    testkit::setCommissionPerContract(fee, 3.0, 2.0, 1.0);
    CPositionDetailPtr p = makeEntry(BROKER_TYPE_FUTURE, "SHFE", "cu2605", 2, 12.0);
    double commission = 0;
    ASSERT_TRUE(CPositionDetailHelper::calcCommission(*p, commission, fee));
    EXPECT_DOUBLE_EQ(6.0, commission);
    p->m_bIsToday = false;
    double untouched = -1;
    // An older entry is a success without a charge: the call returns true but does not write the
    // output. A caller therefore has to set the commission to zero beforehand, as the first call
    // in this test does.
    EXPECT_TRUE(CPositionDetailHelper::calcCommission(*p, untouched, fee));
    EXPECT_DOUBLE_EQ(-1, untouched);
}

TEST(PositionCombinationTest, EntryOutsideACombinationHasNoReference) {
    CPositionDetailPtr p = makeEntry(BROKER_TYPE_FUTURE, "DCE", "m2605", 2, 3000.0);
    p->m_eFutureTradeType = FUTURE_TRADE_COMMON;
    // An ordinary futures entry belongs to no combination, so the result is a null pointer and an
    // empty account is enough for the call.
    EXPECT_FALSE(CPositionDetailHelper::getCombineRefPosition(*p, boost::make_shared<CAccountData>()));
}

class PositionStoreTest : public testkit::StoreFixture {};

TEST_F(PositionStoreTest, SplitMovesTheRestUnderTheNextFreeTradeId) {
    CAccountDataPtr store = makeStore(BROKER_TYPE_FUTURE, "fut-split");
    store->setData(makeFeeWithoutRates("SHFE", "cu2605", 10));
    struct Case {
        const char* tradeId;
        std::vector<std::string> taken;
        // A free id is kept as it is. A taken id without a suffix gets "_0". A taken id with a
        // numeric suffix counts on from it: T300_4 and T300_5 are in the store, so the rest
        // becomes T300_6.
        const char* expected;
    } cases[] = {{"T100", {}, "T100"},
                 {"T200", {"T200"}, "T200_0"},
                 {"T300_4", {"T300_4", "T300_5"}, "T300_6"}};
    for (const Case& c : cases) {
        CPositionDetailPtr entry = makeEntry(BROKER_TYPE_FUTURE, "SHFE", "cu2605", 10, 12.0);
        entry->m_accountInfo = store->getAccountInfo();
        entry->m_strOpenDate = "20260105";
        for (const std::string& id : c.taken) {
            // The occupying entries are copies that differ just in the trade id, so their keys
            // collide with those the split tries out.
            CPositionDetailPtr other = boost::dynamic_pointer_cast<CPositionDetail>(entry->copy());
            other->m_strTradeID = id;
            store->setData(other);
        }
        entry->m_strTradeID = c.tradeId;
        // The third argument is the volume that stays in the entry: of 10 lots, 4 remain and 6
        // move to the new entry. The split also stores the new entry itself, which the lookup by
        // its key confirms.
        CPositionDetailPtr rest = CPositionDetailHelper::splitPosition(store, entry, 4);
        ASSERT_TRUE(rest) << c.tradeId;
        EXPECT_EQ(c.expected, rest->m_strTradeID);
        EXPECT_EQ(6, rest->m_nVolume);
        EXPECT_EQ(4, entry->m_nVolume);
        EXPECT_DOUBLE_EQ(0.0, rest->m_dCloseAmount);
        EXPECT_TRUE(store->getData(CPositionDetail::TYPE_ID, rest->getKey()));
    }
}

TEST_F(PositionStoreTest, SplitAtTheWholeVolumeDoesNothing) {
    CAccountDataPtr store = makeStore(BROKER_TYPE_FUTURE, "fut-nosplit");
    CPositionDetailPtr entry = makeEntry(BROKER_TYPE_FUTURE, "SHFE", "cu2605", 10, 12.0);
    // The volume to keep must be below the entry's volume. At 10 of 10 nothing is left to move,
    // and 11 is more than there is; both return null, leaving the entry and the store unchanged.
    EXPECT_FALSE(CPositionDetailHelper::splitPosition(store, entry, 10));
    EXPECT_FALSE(CPositionDetailHelper::splitPosition(store, entry, 11));
    EXPECT_EQ(10, entry->m_nVolume);
    EXPECT_TRUE(store->getVector(CPositionDetail::TYPE_ID).empty());
}

TEST_F(PositionStoreTest, CombinationEntryFindsTheOtherLegsEntry) {
    CAccountDataPtr store = makeStore(BROKER_TYPE_FUTURE, "fut-ref");
    // The way to the other leg has two steps: the combination record is found by exchange,
    // combination trade id and leg, and its contract, direction, open date and trade id then lead
    // to the position entry. Those fields have to match between the record and otherEntry.
    CCombinePositionDetailPtr other = boost::make_shared<CCombinePositionDetail>();
    other->m_accountInfo = store->getAccountInfo();
    other->m_strExchangeID = "DCE";
    other->m_strComTradeID = "C9";
    other->m_nLegId = 1;
    other->m_strInstrumentID = "m2609";
    other->m_nHedgeFlag = HEDGE_SPECULATION;
    other->m_nDirection = ENTRUST_SELL;
    other->m_strOpenDate = "20260105";
    other->m_strTradeID = "T2";
    store->setData(other);
    CPositionDetailPtr otherEntry = makeEntry(BROKER_TYPE_FUTURE, "DCE", "m2609", 3, 3100.0, '1');
    otherEntry->m_accountInfo = store->getAccountInfo();
    otherEntry->m_strOpenDate = "20260105";
    otherEntry->m_strTradeID = "T2";
    store->setData(otherEntry);

    CPositionDetailPtr entry = makeEntry(BROKER_TYPE_FUTURE, "DCE", "m2605", 3, 3000.0);
    entry->m_accountInfo = store->getAccountInfo();
    entry->m_eFutureTradeType = FUTURE_TRADE_COMBINATION;
    entry->m_strComTradeID = "C9";
    entry->m_nLegId = 0;
    // The entry's own key is built with its own leg, 0. The search for the reference goes to the
    // opposite leg, 1, which is the one in the store.
    EXPECT_EQ(CCombinePositionDetail::genKey(store->getAccountInfo(), "DCE", "C9", 0),
              CPositionDetailHelper::getCombinePositionKey(*entry));
    // Shared pointers compare by address, so this expects the stored object itself and not an
    // equal copy.
    EXPECT_EQ(otherEntry, CPositionDetailHelper::getCombineRefPosition(*entry, store));
    // As leg 1 the entry now looks for leg 0. No such record was stored, so the result is null
    // rather than the entry's own leg.
    entry->m_nLegId = 1;
    EXPECT_FALSE(CPositionDetailHelper::getCombineRefPosition(*entry, store));
}

TEST_F(PositionStoreTest, StockConnectEntryTakesTheBareSellingRate) {
    CAccountDataPtr store = makeStore(BROKER_TYPE_HGT, "hgt-rate");
    CExchangeRateInfoPtr rate = boost::make_shared<CExchangeRateInfo>();
    rate->m_dSellRate = 0.85;
    // The floating ratio is set to a non-zero value so that applying it would show: the expected
    // rate stays exactly 0.85.
    rate->m_dSellFloatRatio = 0.03;
    store->setData(rate);
    CPositionDetailPtr p = makeEntry(BROKER_TYPE_HGT, "HGT", "00700", 100, 300.0);
    // The rate helper receives the entry alone, so the account info is what ties the entry to the
    // store holding the rate.
    p->m_accountInfo = store->getAccountInfo();
    CPositionDetailHelper::getPositionRate(p);
    EXPECT_DOUBLE_EQ(0.85, p->m_dExchangeRate);

    CPositionDetailPtr stock = makeEntry(BROKER_TYPE_STOCK, "SH", "600000", 100, 10.0);
    // An entry of an ordinary stock account keeps the rate it had; the helper does not overwrite
    // it.
    stock->m_dExchangeRate = 1.0;
    CPositionDetailHelper::getPositionRate(stock);
    EXPECT_DOUBLE_EQ(1.0, stock->m_dExchangeRate);
}

}  // namespace
}  // namespace zavodurez
