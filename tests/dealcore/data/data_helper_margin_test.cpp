// Futures account sums: pooled margin under the exchanges' relief rules, frozen commission of
// spread orders priced leg by leg, position losses and subscription fees.
#include <cfloat>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "Dealcore/base/data/helpers/DataHelper.h"
#include "Dealcore/base/plugin/ConfigCollector.h"
#include "recstore/RecordCodes.h"
#include "recstore/records/CCombinePositionDetail.h"
#include "recstore/records/COrderInfo.h"
#include "kit/store/StoreFixture.h"
#include "kit/LogCapture.h"
#include "support/records/FeeBuilders.h"

namespace zavodurez {
namespace {

// The platform id under which calcSingleMargin applies the larger-side rules. With the id 10001,
// used in one test below, the same records are charged in full.
const int PLATFORM_RELIEF = 20001;
// Directions are character codes, stored in the integer direction fields as the value of the
// character and not as 0 and 1.
const char LONG = '0';
const char SHORT = '1';

class FuturesSumsTest : public testkit::StoreFixture {
protected:
    void SetUp() override {
        StoreFixture::SetUp();
        m_store = makeStore(BROKER_TYPE_FUTURE, "fut-margin");
        m_account = m_store->getAccountInfo();
    }
    // ConfigCollector is a single shared instance, so the product pairs and fees that some tests
    // read into it would otherwise still apply in the next test.
    void TearDown() override {
        ConfigCollector::instance()->readConfig("");
        StoreFixture::TearDown();
    }

    // Builds an ordinary, uncombined position and does not file it in the store. The sums see it
    // because the tests pass it in their lists. By default it counts as yesterday's, which matters
    // on DCE, where today's positions are charged differently.
    CPositionDetailPtr position(const std::string& exchange, const std::string& product, const std::string& code,
                                int direction, int volume, double margin, bool today = false) {
        CPositionDetailPtr p = testkit::makePosition(m_account, exchange, code, volume, 0, direction);
        p->m_strProductID = product;
        p->m_dMargin = margin;
        p->m_bIsToday = today;
        p->m_eFutureTradeType = FUTURE_TRADE_COMMON;
        p->m_eSideFlag = SIDE_LONG;
        return p;
    }

    // A live futures order.
    COrderDetailPtr order(const std::string& exchange, const std::string& product, const std::string& code,
                          int direction, int offset, double frozenMargin) {
        // The running number gives every order its own reference, so two orders with equal
        // contents stay distinct. No exchange order number is set here; tests that need a declared
        // order add it.
        COrderDetailPtr o = testkit::makeOrder(m_account, "ref" + std::to_string(++m_refs), "", exchange, code);
        o->m_strProductId = product;
        o->m_nDirection = direction;
        o->m_nOffsetFlag = offset;
        o->m_nHedgeFlag = HEDGE_SPECULATION;
        o->m_nSecondaryStatus = '1';
        o->m_nVolumeTotalOriginal = 5;
        o->m_nVolumeTotal = 5;
        o->m_dFrozenMargin = frozenMargin;
        // Zero, so that a frozen commission in a result can come only from what a test sets or
        // from the pricing of spread legs.
        o->m_dFrozenCommission = 0.0;
        return o;
    }

    // Two legs of one combination, each filed with its combination record so that either
    // finds the other.
    void fileCombination(const CPositionDetailPtr& leg0, const CPositionDetailPtr& leg1, const std::string& comTradeId) {
        // The legs are numbered 0 and 1 in the order of the arguments and share comTradeId. The
        // combination record repeats the position's instrument, direction, hedge flag, open date
        // and trade id, so these must be final before the call; a later change to the position
        // would leave its record behind.
        int legId = 0;
        for (const CPositionDetailPtr& p : {leg0, leg1}) {
            p->m_eFutureTradeType = FUTURE_TRADE_COMBINATION;
            p->m_strComTradeID = comTradeId;
            p->m_nLegId = legId;
            p->m_strOpenDate = "20260105";
            p->m_strTradeID = "T" + std::to_string(legId);
            CCombinePositionDetailPtr leg = boost::make_shared<CCombinePositionDetail>();
            leg->m_accountInfo = m_account;
            leg->m_strExchangeID = p->m_strExchangeID;
            leg->m_strComTradeID = comTradeId;
            leg->m_nLegId = legId;
            leg->m_strInstrumentID = p->m_strInstrumentID;
            leg->m_nHedgeFlag = p->m_nHedgeFlag;
            leg->m_nDirection = p->m_nDirection;
            leg->m_strOpenDate = p->m_strOpenDate;
            leg->m_strTradeID = p->m_strTradeID;
            m_store->setData(leg);
            m_store->setData(p);
            ++legId;
        }
    }

    struct Totals {
        double frozen, current;
    };
    // Runs the calculation over explicit lists. The store is passed as well, because fee records
    // and combination partners are looked up there.
    Totals margin(const std::vector<IDataPtr>& positions, const std::vector<IDataPtr>& orders,
                  const std::vector<IDataPtr>& infos = {}, int platform = PLATFORM_RELIEF) {
        // The starting -1 is no possible result, so a total that the calculation failed to set
        // would show, even for empty lists.
        Totals t{-1, -1};
        // The caller takes the store's lock, and it stays held through the whole calculation so
        // that all lookups see the same state.
        CAccountData::Lock lock(m_store);
        DataHelper::calcSingleMargin(positions, orders, infos, t.frozen, t.current, platform, m_store);
        return t;
    }

    CAccountDataPtr m_store;
    CAccountInfoPtr m_account;
    int m_refs = 0;
};

TEST_F(FuturesSumsTest, EmptyInputsGiveZeroTotals) {
    const Totals t = margin({}, {});
    EXPECT_DOUBLE_EQ(0.0, t.frozen);
    EXPECT_DOUBLE_EQ(0.0, t.current);
}

// Each side is its position margin plus the frozen margin of its opening orders. The larger side
// is charged, split again into its current and its frozen part, and the smaller side costs
// nothing.
TEST_F(FuturesSumsTest, LargerSideOfAProductIsCharged) {
    struct Case {
        const char* name;
        const char* exchange;
        double longPosition, shortPosition, longFrozen, shortFrozen;
        double current, frozen;
    };
    // In the tie, long is 1000 + 1000 and short is 2000: short is charged, so current is 2000 and
    // the long order's 1000 is not frozen. In the last case short is 2000 + 300 against 1000,
    // giving 2000 and 300.
    const Case cases[] = {
        // L = 5500 > S = 5000: the long side with its frozen margin.
        {"shfe long larger", "SHFE", 3000, 5000, 2500, 0, 3000, 2500},
        {"cffex long larger", "CFFEX", 3000, 5000, 2500, 0, 3000, 2500},
        // L = S: the short side.
        {"tie charges short", "SHFE", 1000, 2000, 1000, 0, 2000, 0},
        {"short larger", "SHFE", 1000, 2000, 0, 300, 2000, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The two positions are in different contracts, cu2605 and cu2609. That they offset each
        // other shows that the pool is formed by product on these exchanges.
        std::vector<IDataPtr> positions = {position(c.exchange, "cu", "cu2605", LONG, 1, c.longPosition),
                                           position(c.exchange, "cu", "cu2609", SHORT, 1, c.shortPosition)};
        std::vector<IDataPtr> orders;
        if (c.longFrozen) orders.push_back(order(c.exchange, "cu", "cu2605", LONG, OFFSET_OPEN, c.longFrozen));
        if (c.shortFrozen) orders.push_back(order(c.exchange, "cu", "cu2605", SHORT, OFFSET_OPEN, c.shortFrozen));
        const Totals t = margin(positions, orders);
        EXPECT_DOUBLE_EQ(c.current, t.current);
        EXPECT_DOUBLE_EQ(c.frozen, t.frozen);
    }
}

// The frozen margin of a closing order is dropped on SHFE and CFFEX, for a plain close as well as
// for a close of today's volume. On DCE the same kind of order counts with its full 800.
TEST_F(FuturesSumsTest, ClosingOrdersFreezeNothingOnShfeButInFullOnDce) {
    EXPECT_DOUBLE_EQ(0.0, margin({}, {order("SHFE", "cu", "cu2605", LONG, OFFSET_CLOSE, 800)}).frozen);
    EXPECT_DOUBLE_EQ(0.0, margin({}, {order("CFFEX", "IF", "IF2606", SHORT, OFFSET_CLOSE_TODAY, 800)}).frozen);
    EXPECT_DOUBLE_EQ(800.0, margin({}, {order("DCE", "m", "m2609", LONG, OFFSET_CLOSE, 800)}).frozen);
}

// Without the relief platform nothing is offset: the two sides add up to 3000 + 5000. The closing
// order's 2500 is frozen too, although SHFE would drop it under the relief rules.
TEST_F(FuturesSumsTest, OtherPlatformsChargeEveryAmountInFull) {
    const Totals t = margin({position("SHFE", "cu", "cu2605", LONG, 1, 3000), position("SHFE", "cu", "cu2609", SHORT, 1, 5000)},
                            {order("SHFE", "cu", "cu2605", LONG, OFFSET_CLOSE, 2500)}, {}, 10001);
    EXPECT_DOUBLE_EQ(8000.0, t.current);
    EXPECT_DOUBLE_EQ(2500.0, t.frozen);
}

// The exemption is read from the instrument detail inside the fee record, so it works only once
// that record is in the store. On SHFE the sides then add up to 8000; CZCE ignores the mark and
// charges the larger side, 5000.
TEST_F(FuturesSumsTest, ExemptInstrumentIsChargedInFullOnShfeButPooledOnCzce) {
    for (const char* exchange : {"SHFE", "CZCE"}) {
        CInstrumentDetailPtr detail = testkit::makeContract(exchange, "x1", 10);
        detail->m_eBigSideMargin = BIG_SIDE_MARGIN_EXCLUDED;
        m_store->setData(testkit::makeFeeWithRates(m_account, detail));
    }
    EXPECT_DOUBLE_EQ(8000.0, margin({position("SHFE", "x", "x1", LONG, 1, 3000), position("SHFE", "x", "x1", SHORT, 1, 5000)}, {})
                                 .current);
    EXPECT_DOUBLE_EQ(5000.0, margin({position("CZCE", "x", "x1", LONG, 1, 3000), position("CZCE", "x", "x1", SHORT, 1, 5000)}, {})
                                 .current);
}

TEST_F(FuturesSumsTest, CzcePoolsPositionsAndOrdersPerInstrument) {
    // Positions: the larger side, 1000. Orders: max(100 + 1000, 400 + 800) - max(1000, 800) = 200.
    const Totals t = margin({position("CZCE", "SR", "SR609", LONG, 1, 1000), position("CZCE", "SR", "SR609", SHORT, 1, 800)},
                            {order("CZCE", "SR", "SR609", LONG, OFFSET_OPEN, 100),
                             order("CZCE", "SR", "SR609", SHORT, OFFSET_CLOSE, 400)});
    // The closing order counts on this exchange. Without its 400 the order part would be max(1100,
    // 800) - 1000 = 100 instead of 200.
    EXPECT_DOUBLE_EQ(1000.0, t.current);
    EXPECT_DOUBLE_EQ(200.0, t.frozen);
    // Another instrument of the same product is a pool of its own.
    EXPECT_DOUBLE_EQ(1800.0,
                     margin({position("CZCE", "SR", "SR609", LONG, 1, 1000), position("CZCE", "SR", "SR701", SHORT, 1, 800)}, {})
                         .current);
}

// Yesterday's positions offset across contracts of the product: max(1000, 1500) = 1500. The 200
// opened today is added on top even though it is on the same side and in the same contract, giving
// 1700.
TEST_F(FuturesSumsTest, DcePoolsYesterdaysPositionsByProductAndChargesTodaysInFull) {
    const Totals t = margin({position("DCE", "m", "m2605", LONG, 1, 1000), position("DCE", "m", "m2609", SHORT, 1, 1500),
                             position("DCE", "m", "m2609", SHORT, 1, 200, true)},
                            {});
    EXPECT_DOUBLE_EQ(1700.0, t.current);
}

// The three positions carry the same hedge type, pool id and session tag and so form one group,
// charged with its largest margin: 800, not 1300. The unset margin must be left out, as it would
// otherwise win as the largest.
TEST_F(FuturesSumsTest, PositionsOfOneHedgeInstructionChargeTheLargerOnly) {
    std::vector<IDataPtr> positions;
    for (double m : {500.0, 800.0, INVALID_DOUBLE}) {
        // They are marked as today's, which DCE would charge in full one by one. The offset seen
        // here therefore comes from the tag and not from the product pool.
        CPositionDetailPtr p = position("DCE", "m", "m2609", LONG, 1, m, true);
        p->m_orderTag = boost::make_shared<CZwOrderTag>();
        p->m_orderTag->m_eZwHedgeType = TAG_HEDGE_TYPE_POOLED;
        p->m_orderTag->m_nHedgePoolId = 7;
        p->m_orderTag->m_strSessionTag = "s1";
        positions.push_back(p);
    }
    EXPECT_DOUBLE_EQ(800.0, margin(positions, {}).current);
}

// The pair in the configuration makes pa and pb share a pool, so 1000 long and 1500 short cost
// 1500. qa and qb have the same amounts but no pair and cost 2500, which shows that the setting
// doesn't affect other products.
TEST_F(FuturesSumsTest, ConfiguredProductPairIsPooledAsOneProduct) {
    const std::vector<IDataPtr> positions = {position("SHFE", "pa", "pa1", LONG, 1, 1000),
                                             position("SHFE", "pb", "pb1", SHORT, 1, 1500)};
    const std::vector<IDataPtr> unpaired = {position("SHFE", "qa", "qa1", LONG, 1, 1000),
                                            position("SHFE", "qb", "qb1", SHORT, 1, 1500)};
    ConfigCollector::instance()->readConfig("[specialCombCompacts]\npair=pa,pb\n");
    EXPECT_DOUBLE_EQ(2500.0, margin(unpaired, {}).current);
    EXPECT_DOUBLE_EQ(1500.0, margin(positions, {}).current);
}

TEST_F(FuturesSumsTest, CombinationLegsArePairedForTheSmallerVolume) {
    // 6 of each leg pool: shares 600 and 900, the larger counts; the 4 left of the first leg
    // are charged alone with 4/10 of its margin.
    CPositionDetailPtr leg0 = position("DCE", "m", "m2605", LONG, 10, 1000, true);
    CPositionDetailPtr leg1 = position("DCE", "m", "m2609", SHORT, 6, 900, true);
    fileCombination(leg0, leg1, "C1_0");
    // Legs of unequal volume are still calculated, but the mismatch is logged as an error, once
    // for the pair and not once per leg.
    testkit::ScopedLogCapture log(utils::LOG_LEVEL_ERROR);
    // The pooled part costs max(600, 900) = 900 and the rest of the first leg 1000 * 4/10 = 400.
    EXPECT_DOUBLE_EQ(1300.0, margin({leg0, leg1}, {}).current);
    EXPECT_EQ(1, log.count("[combine] position size not equal"));
    EXPECT_EQ(10, leg0->m_nVolume);  // the account's records are not changed
    EXPECT_DOUBLE_EQ(1000.0, leg0->m_dMargin);
}

// INVALID_DOUBLE marks a margin that is not known. It has to be checked before a share is computed
// or two legs are compared, since after a multiplication or a maximum it could no longer be told
// from an amount.
TEST_F(FuturesSumsTest, UnsetLegMarginsEnterNoCombinationSum) {
    struct Case {
        const char* name;
        int volume0, volume1;
        double margin0, margin1;
        double current;
    };
    const Case cases[] = {
        {"both set", 2, 2, 1000, 900, 1000},
        {"2 and 2, both unset", 2, 2, INVALID_DOUBLE, INVALID_DOUBLE, 0},
        {"2 and 2, one unset", 2, 2, INVALID_DOUBLE, 900, 900},
        // The 2 contracts left of the first leg keep its margin unset: nothing is charged for them.
        {"3 and 1, the larger leg unset", 3, 1, INVALID_DOUBLE, 900, 900},
        // Shares 300 against unset; the 2 left are charged 2/3 of 900.
        {"3 and 1, the smaller leg unset", 3, 1, 900, INVALID_DOUBLE, 900},
        {"3 and 1, both unset", 3, 1, INVALID_DOUBLE, INVALID_DOUBLE, 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPositionDetailPtr leg0 = position("DCE", "m", "m2605", LONG, c.volume0, c.margin0, true);
        CPositionDetailPtr leg1 = position("DCE", "m", "m2609", SHORT, c.volume1, c.margin1, true);
        // A new combination id per round is needed because the legs of earlier rounds stay in the
        // store; with a repeated id, a leg could find a partner from another case.
        fileCombination(leg0, leg1, "U" + std::to_string(++n) + "_0");
        const Totals t = margin({leg0, leg1}, {});
        EXPECT_DOUBLE_EQ(c.current, t.current);
        EXPECT_DOUBLE_EQ(0.0, t.frozen);
    }
}

// The position says it is part of a combination, but no partner is on file. It must then be
// charged with its whole margin and not be left out.
TEST_F(FuturesSumsTest, CombinationLegWithoutPartnerIsASinglePosition) {
    CPositionDetailPtr lone = position("DCE", "m", "m2605", LONG, 2, 700, true);
    lone->m_eFutureTradeType = FUTURE_TRADE_COMBINATION;
    lone->m_strComTradeID = "C9";
    EXPECT_DOUBLE_EQ(700.0, margin({lone}, {}).current);
}

// The unset amounts are spread over SHFE, DCE and CZCE because each exchange sums orders in its
// own way, and each way has to skip them. Only the 300 remains.
TEST_F(FuturesSumsTest, UnsetFrozenMarginIsNeverSummed) {
    const Totals t = margin({}, {order("SHFE", "cu", "cu2605", LONG, OFFSET_OPEN, INVALID_DOUBLE),
                                 order("DCE", "m", "m2605", LONG, OFFSET_OPEN, INVALID_DOUBLE),
                                 order("CZCE", "SR", "SR609", LONG, OFFSET_OPEN, INVALID_DOUBLE),
                                 order("DCE", "m", "m2605", LONG, OFFSET_OPEN, 300)});
    EXPECT_DOUBLE_EQ(300.0, t.frozen);
}

// Of the four records, those with a frozen margin of zero or unset add nothing, and the one with
// 40 has a completion time and is no longer live. That leaves 250.
TEST_F(FuturesSumsTest, OrderRecordsCountOnlyWhileLiveWithAFrozenMargin) {
    std::vector<IDataPtr> infos;
    for (double frozen : {0.0, INVALID_DOUBLE, 250.0, 40.0}) {
        COrderInfoPtr i = boost::make_shared<COrderInfo>();
        i->m_strExchangeId = "DCE";
        i->m_strInstrumentId = "m2605";
        i->m_nDirection = LONG;
        i->m_nOffsetFlag = OFFSET_OPEN;
        i->m_dFrozenMargin = frozen;
        i->m_dCompleteTime = frozen == 40.0 ? 1.0 : 0.0;
        infos.push_back(i);
    }
    EXPECT_DOUBLE_EQ(250.0, margin({}, {}, infos).frozen);
}

TEST_F(FuturesSumsTest, SpreadCloseOnDcePricesLegsAgainstTodaysVolume) {
    // First leg: 3 of today's volume at close-today (3 per contract), 2 at close (2 each).
    for (const char* code : {"m2605", "m2609"})
        m_store->setData(testkit::makeFeeWithRates(m_account, testkit::makeContract("DCE", code, 10, 3000.0)));
    // The spread order buys to close, so what it closes on the first leg is a short position. The
    // order is for 5 contracts and 3 were opened today: 3 * 3 + 2 * 2 = 13.
    CPositionDetailPtr today = position("DCE", "m", "m2605", SHORT, 3, 0, true);
    today->m_nHedgeFlag = HEDGE_SPECULATION;
    COrderDetailPtr first = order("DCE", "m", "SP m2605&m2609", LONG, OFFSET_CLOSE, 0);
    first->m_dFrozenCommission = 99.0;  // not used for a spread close
    double out = -1;
    CAccountData::Lock lock(m_store);
    DataHelper::calcFrozenCommission(m_store, {today}, {first}, {}, out);
    EXPECT_DOUBLE_EQ(13.0, out);
    // A second such order finds no volume of today left: that leg adds nothing.
    COrderDetailPtr second = order("DCE", "m", "SP m2605&m2609", LONG, OFFSET_CLOSE, 0);
    // Both orders are priced in one call and draw on the same 3 contracts: the first uses them up.
    // Those contracts are counted afresh in every call, and the result replaces out, which would
    // otherwise have grown to 26.
    DataHelper::calcFrozenCommission(m_store, {today}, {first, second}, {}, out);
    EXPECT_DOUBLE_EQ(13.0, out);
}

// Leg pricing applies to closing spreads on DCE only. The SHFE spread and the DCE opening order
// bring the commission stored in them, 12.5 + 4.0 = 16.5, and the order with status '5' is
// finished and adds nothing.
TEST_F(FuturesSumsTest, OpeningAndShfeOrdersAddTheirOwnFrozenCommission) {
    COrderDetailPtr shfeSpread = order("SHFE", "cu", "SP cu2605&cu2609", LONG, OFFSET_CLOSE, 0);
    shfeSpread->m_dFrozenCommission = 12.5;
    COrderDetailPtr open = order("DCE", "m", "SP m2605&m2609", LONG, OFFSET_OPEN, 0);
    open->m_dFrozenCommission = 4.0;
    COrderDetailPtr done = order("DCE", "m", "m2605", LONG, OFFSET_OPEN, 0);
    done->m_dFrozenCommission = 100.0;
    done->m_nOrderStatus = '5';
    double out = -1;
    CAccountData::Lock lock(m_store);
    DataHelper::calcFrozenCommission(m_store, {}, {shfeSpread, open, done}, {}, out);
    EXPECT_DOUBLE_EQ(16.5, out);
}

// A single position counts only when it loses: -200 is taken, and the gain of 150 doesn't reduce
// it. The legs are netted first, -300 + 100 = -200, and although both are in the list their sum
// enters once. The total is -400; judged separately, the legs would give -500.
TEST_F(FuturesSumsTest, LossesCountAndPairsCountTheirJointLossOnce) {
    CPositionDetailPtr loss = position("DCE", "m", "m2605", LONG, 1, 0);
    loss->m_dFloatProfit = -200;
    CPositionDetailPtr gain = position("DCE", "m", "m2609", LONG, 1, 0);
    gain->m_dFloatProfit = 150;
    CPositionDetailPtr leg0 = position("DCE", "c", "c2605", LONG, 2, 0);
    CPositionDetailPtr leg1 = position("DCE", "c", "c2609", SHORT, 2, 0);
    leg0->m_dFloatProfit = -300;
    leg1->m_dFloatProfit = 100;
    fileCombination(leg0, leg1, "C2");
    double out = -1;
    CAccountData::Lock lock(m_store);
    DataHelper::calcProfitLoss(m_store, {loss, gain, leg0, leg1}, 0.0, out);
    EXPECT_DOUBLE_EQ(-400.0, out);
}

// With a fee of 1.0 for the product, the cancelled order costs 2.0 and the live one 1.0. The order
// without an exchange order number was never declared, and subx has no configured fee, so neither
// adds to the 3.0.
TEST_F(FuturesSumsTest, SubscriptionFeeCountsDeclaredOrdersTwiceWhenCancelled) {
    ConfigCollector::instance()->readConfig("[FUTURE_SUBSCRIBE_PRODUCTS]\nsubm=1.0\n");
    COrderDetailPtr cancelled = order("DCE", "subm", "m2605", LONG, OFFSET_OPEN, 0);
    cancelled->m_strOrderSysID = "E1";
    cancelled->m_nOrderStatus = ENTRUST_STATUS_CANCELED_6;
    COrderDetailPtr live = order("DCE", "subm", "m2605", LONG, OFFSET_OPEN, 0);
    live->m_strOrderSysID = "E2";
    COrderDetailPtr undeclared = order("DCE", "subm", "m2605", LONG, OFFSET_OPEN, 0);
    COrderDetailPtr unconfigured = order("DCE", "subx", "m2605", LONG, OFFSET_OPEN, 0);
    unconfigured->m_strOrderSysID = "E3";
    double out = -1;
    DataHelper::calcSubscribFee(m_store, {cancelled, live, undeclared, unconfigured}, out);
    EXPECT_DOUBLE_EQ(3.0, out);
}

// The recomputation's one walk over the positions and one over the orders gives the separate
// sums to the bit; the holdings' part it hands back serves again while the fee records leave the
// same instruments out of the larger-side rule, and is not kept when combination legs were met.
TEST_F(FuturesSumsTest, OneWalkGivesTheSeparateSumsAndKeepsItsHoldingsPartForTheSameRules) {
    ConfigCollector::instance()->readConfig("[FUTURE_SUBSCRIBE_PRODUCTS]\nm=0.5\n");
    for (const char* code : {"m2605", "m2609"})
        m_store->setData(testkit::makeFeeWithRates(m_account, testkit::makeContract("DCE", code, 10, 3000.0)));
    CPositionDetailPtr todayShort = position("DCE", "m", "m2605", SHORT, 3, 450, true);
    todayShort->m_nHedgeFlag = HEDGE_SPECULATION;
    // The list touches each way of pooling: SHFE by product, DCE with yesterday's and today's
    // volume apart, and CZCE by instrument. Adding a rule to the margin sums means adding a
    // holding for it here.
    const std::vector<IDataPtr> positions = {position("SHFE", "cu", "cu2605", LONG, 2, 1000.25),
                                             position("SHFE", "cu", "cu2609", SHORT, 1, 700.5),
                                             position("DCE", "m", "m2609", LONG, 4, 900),
                                             todayShort,
                                             position("CZCE", "SR", "SR605", LONG, 1, 300),
                                             position("CZCE", "SR", "SR605", SHORT, 2, 420)};
    COrderDetailPtr spreadClose = order("DCE", "m", "SP m2605&m2609", LONG, OFFSET_CLOSE, 0);
    spreadClose->m_strOrderSysID = "E1";
    COrderDetailPtr cancelled = order("DCE", "m", "m2605", LONG, OFFSET_OPEN, 80);
    cancelled->m_strOrderSysID = "E2";
    cancelled->m_nOrderStatus = ENTRUST_STATUS_CANCELED_6;
    COrderDetailPtr shfeShort = order("SHFE", "cu", "cu2605", SHORT, OFFSET_OPEN, 400.75);
    shfeShort->m_dFrozenCommission = 2.25;
    const std::vector<IDataPtr> orders = {shfeShort, spreadClose, cancelled,
                                          order("CZCE", "SR", "SR605", LONG, OFFSET_OPEN, 150)};

    CAccountData::Lock lock(m_store);
    // Computes the expected values with the separate functions at the moment of the call. It reads
    // the fee records in the store, so calling it again after a change gives the new expectation.
    auto separate = [&]() {
        DataHelper::FuturesFunds out;
        DataHelper::calcSingleMargin(positions, orders, {}, out.frozenMargin, out.currentMargin, PLATFORM_RELIEF,
                                     m_store);
        DataHelper::calcFrozenCommission(m_store, positions, orders, {}, out.frozenCommission);
        DataHelper::calcSubscribFee(m_store, orders, out.subscribFee);
        return out;
    };
    // Compares exactly, not within a few units of rounding as EXPECT_DOUBLE_EQ would. The single
    // walk must therefore add the amounts in an order that gives the same rounding as the separate
    // sums.
    auto expectSame = [](const DataHelper::FuturesFunds& a, const DataHelper::FuturesFunds& b) {
        EXPECT_EQ(a.frozenMargin, b.frozenMargin);
        EXPECT_EQ(a.currentMargin, b.currentMargin);
        EXPECT_EQ(a.frozenCommission, b.frozenCommission);
        EXPECT_EQ(a.subscribFee, b.subscribFee);
    };
    const DataHelper::FuturesFunds before = separate();
    // Both input and output: empty at first, it is filled by the first calculation and handed in
    // again on the next, where it spares the work on the positions if it still applies.
    std::shared_ptr<const FundsSums::Kept> holdings;
    DataHelper::FuturesFunds walked;
    DataHelper::calcFuturesFunds(m_store, positions, orders, PLATFORM_RELIEF, holdings, walked);
    expectSame(before, walked);
    ASSERT_TRUE(holdings);
    // Holding a second reference keeps the old part alive. Its address can't be reused for a new
    // one, so comparing the pointers tells reliably whether the part was replaced.
    const std::shared_ptr<const FundsSums::Kept> kept = holdings;
    DataHelper::calcFuturesFunds(m_store, positions, orders, PLATFORM_RELIEF, holdings, walked);
    expectSame(before, walked);
    EXPECT_EQ(kept, holdings) << "the same rules: the part serves again";

    // cu2605 leaves the larger-side rule: its holding and its order count in full.
    CInstrumentFeePtr exempt = testkit::makeFeeWithRates(m_account, testkit::makeContract("SHFE", "cu2605", 5, 70000.0));
    exempt->m_instrumentDetail->m_eBigSideMargin = BIG_SIDE_MARGIN_EXCLUDED;
    m_store->setData(exempt);
    const DataHelper::FuturesFunds after = separate();
    // Makes sure that the changed rule matters: the long 1000.25 of cu2605, until now covered by
    // the larger short side, is charged in addition. Were the totals equal, a stale holdings part
    // would go unnoticed below.
    EXPECT_NE(before.currentMargin, after.currentMargin);
    // The outdated part is passed in on purpose. The function itself has to notice that the set of
    // exempt instruments differs, compute the holdings again and put a new part in its place.
    DataHelper::calcFuturesFunds(m_store, positions, orders, PLATFORM_RELIEF, holdings, walked);
    expectSame(after, walked);
    EXPECT_NE(kept, holdings);

    CPositionDetailPtr leg0 = position("DCE", "c", "c2605", LONG, 2, 200);
    CPositionDetailPtr leg1 = position("DCE", "c", "c2609", SHORT, 2, 300);
    fileCombination(leg0, leg1, "C3");
    holdings.reset();  // other holdings: the caller hands no part back
    // The legs have equal volumes, so nothing is left over and the larger margin, 300, is the
    // whole charge. Even so no part is kept, as meeting a combination is enough to rule that out.
    DataHelper::calcFuturesFunds(m_store, {leg0, leg1}, {}, PLATFORM_RELIEF, holdings, walked);
    EXPECT_EQ(300.0, walked.currentMargin);
    EXPECT_FALSE(holdings) << "a combination's remainder reads the fees";
}

}  // namespace
}  // namespace zavodurez
