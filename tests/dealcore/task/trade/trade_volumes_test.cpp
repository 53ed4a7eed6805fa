// Volume planning: the legs of the priority operations, each asked for the whole target and
// split into single orders; the single-order volume from the ladder, the target, the rest or
// the account, scaled, in units and bounded; what the account's funds and holdings offer.
#include <cfloat>

#include <gtest/gtest.h>

#include "recstore/records/CAccountDetail.h"
#include "recstore/records/CPositionDetail.h"
#include "task/trade/TradeKit.h"

namespace zavodurez {
namespace {

class TradeVolumesTest : public tradetest::TradeFixture {
protected:
    // Positions are stored under the market text SF, which the SHFE lookup further down has to
    // match as well. Each call passes its own trade id, so the lots stay separate records.
    void addPosition(const std::string& code, int direction, bool today, int volume, const std::string& id) {
        boost::shared_ptr<CPositionDetail> p = boost::make_shared<CPositionDetail>();
        p->m_accountInfo = m_account;
        p->m_strExchangeID = "SF";
        p->m_strInstrumentID = code;
        p->m_nDirection = direction;
        p->m_bIsToday = today;
        p->m_nVolume = volume;
        p->m_strTradeID = id;
        p->m_nHedgeFlag = 0;
        m_store->setData(p);
    }
    void setAvailable(double money) {
        CAccountDetailPtr detail = boost::make_shared<CAccountDetail>();
        detail->m_accountInfo = m_account;
        detail->m_dAvailable = money;
        m_store->setData(detail);
    }
};

// Each leg is asked for what is left of the target after the legs before it. In the first row 3 +
// 5 = 8 are closed and 10 - 8 = 2 are opened, although 100 could be. In the second a leg that can
// order 0 adds no item and the plan goes on, 10 - 4 = 6.
TEST_F(TradeVolumesTest, PriorityOperationsPlanTheirLegsInOrderWithinTheTarget) {
    struct Row {
        const char* what;
        int operation;
        std::vector<std::pair<int, int64_t>> can;  // orderable volume per leg
        int target;
        std::vector<std::pair<int, int>> plan;  // (offset flag, volume)
        // Operations the calculator must not have been asked about, because an earlier leg already
        // covers the target.
        std::vector<int> notAsked;
    } rows[] = {
        {"10: today's long, yesterday's long, then open short",
         OPT_OPEN_SHORT_CLOSE_TODAY_FIRST,
         {{OPT_CLOSE_LONG_TODAY, 3}, {OPT_CLOSE_LONG_HISTORY, 5}, {OPT_OPEN_SHORT, 100}},
         10,
         {{OFFSET_CLOSE_TODAY, 3}, {OFFSET_CLOSE, 5}, {OFFSET_OPEN, 2}},
         {}},
        {"12: today's short, yesterday's short, then open long",
         OPT_OPEN_LONG_CLOSE_TODAY_FIRST,
         {{OPT_CLOSE_SHORT_TODAY, 4}, {OPT_CLOSE_SHORT_HISTORY, 0}, {OPT_OPEN_LONG, 100}},
         10,
         {{OFFSET_CLOSE_TODAY, 4}, {OFFSET_OPEN, 6}},
         {}},
        {"7: yesterday first; a first leg that covers the target asks no more",
         OPT_CLOSE_LONG_HISTORY_FIRST,
         {{OPT_CLOSE_LONG_HISTORY, 50}, {OPT_CLOSE_LONG_TODAY, 50}},
         10,
         {{OFFSET_CLOSE, 10}},
         {OPT_CLOSE_LONG_TODAY}},
        {"any other operation is its own leg", OPT_BUY, {{OPT_BUY, 700}}, 500, {{OFFSET_OPEN, 500}}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // A new calculator for each row, as leg volumes and the count of questions would otherwise
        // carry over and spoil the notAsked check. It has to be in the core before the plan is
        // made.
        m_legs = boost::make_shared<tradetest::LegCalculator>();
        m_core->setCalculator(m_legs);
        for (const auto& leg : row.can) m_legs->canOrder(leg.first, leg.second);
        CCodeOrderParamPtr p = param("SF", "cu2605", row.operation, row.target);
        OrderVolumeItems items;
        EXPECT_EQ("", calcOrderVolumes(*p, 70000.0, items));
        // An assertion that stops the test, since the loop below indexes both lists by the same
        // position.
        ASSERT_EQ(row.plan.size(), items.size());
        int total = 0;
        for (size_t i = 0; i < items.size(); ++i) {
            EXPECT_EQ(row.plan[i].first, items[i].m_eOffsetFlag) << i;
            EXPECT_EQ(row.plan[i].second, items[i].m_dVolume) << i;
            total += static_cast<int>(items[i].m_dVolume);
        }
        EXPECT_LE(total, row.target);
        for (int operation : row.notAsked) EXPECT_EQ(0, m_legs->asked(operation)) << operation;
    }
}

// 1000 with a single-order limit of 300 becomes 300, 300, 300 and 100; the last order carries the
// remainder.
TEST_F(TradeVolumesTest, ALegIsSplitIntoSingleOrdersOfTheLimit) {
    m_legs->canOrder(OPT_BUY, 1000);
    m_legs->singleOrder(300);
    OrderVolumeItems items;
    EXPECT_EQ("", splitCanOrderVolume(m_store, "SH", "600000", OPT_BUY, 0, 1000, 10.0, items));
    ASSERT_EQ(4u, items.size());
    EXPECT_EQ(300, items[0].m_dVolume);
    EXPECT_EQ(100, items[3].m_dVolume);
    EXPECT_EQ(ENTRUST_BUY, items[0].m_eDirection);
}

// The steps build on each other: first the calculator knows nothing for the operation, then it
// answers 0, then 100 against a target of 0. Each state has a message of its own, so the order of
// the calls must not change.
TEST_F(TradeVolumesTest, RefusalsOfThePlanSayWhy) {
    const std::string display = m_account->m_strAccountId;
    OrderVolumeItems items;
    EXPECT_EQ("账号" + display + ",合约600000, 可下单量为非法值!",
              splitCanOrderVolume(m_store, "SH", "600000", OPT_BUY, 0, 100, 10.0, items));
    m_legs->canOrder(OPT_BUY, 0);
    EXPECT_EQ("账号" + display + "，合约600000, 可下单量为0!",
              splitCanOrderVolume(m_store, "SH", "600000", OPT_BUY, 0, 100, 10.0, items));
    m_legs->canOrder(OPT_BUY, 100);
    EXPECT_EQ("账号" + display + "，合约600000, 调整后的可下单量为0!",
              splitCanOrderVolume(m_store, "SH", "600000", OPT_BUY, 0, 0, 10.0, items));
    // Null account data is refused with a message before any leg is planned.
    EXPECT_EQ("accountDataPtr is NULL", splitCanOrderVolume(CAccountDataPtr(), "SH", "600000", OPT_BUY, 0, 1, 1, items));
    // A refusal adds no items, so a caller never sees half a plan.
    EXPECT_TRUE(items.empty());

    CCodeOrderParamPtr p = param("SH", "600000", OPT_BUY, 100);
    // An account that is null and one that has no data in the store are told apart by their
    // messages.
    p->m_account.reset();
    EXPECT_EQ("参数账号为空!", calcOrderVolumes(*p, 10.0, items));
    p->m_account = testkit::makeAccountInfo(BROKER_TYPE_STOCK, "NOSTORE");
    EXPECT_EQ("账号NOSTORE无有效数据!", calcOrderVolumes(*p, 10.0, items));
    EXPECT_TRUE(items.empty());
}

// For stocks a ladder volume is multiplied by 100 to get shares, so 25 on ask 1 is 2500; futures
// are taken as they stand. The second argument is true for the bid side. Unset levels and levels
// beyond the ladder count as 0, so they can be summed without a check.
TEST_F(TradeVolumesTest, LadderVolumesCountSharesForStocksAndFollowTheType) {
    CPriceDataPtr stock = tradetest::ladderQuote("SH", "600000", 10.0);
    stock->m_nAskVolume1 = 25;
    stock->m_nAskVolume3 = INVALID_INT;
    CPriceDataPtr future = tradetest::ladderQuote("SF", "cu2605", 70000.0, 10.0);
    EXPECT_EQ(2500, quoteLevelVolume(1, false, stock));
    EXPECT_EQ(0, quoteLevelVolume(3, false, stock)) << "unset";
    EXPECT_EQ(0, quoteLevelVolume(6, false, stock));
    EXPECT_EQ(20, quoteLevelVolume(1, true, future)) << "futures count in lots";

    // Far above every expected volume, so the calculator never limits the rows below.
    m_legs->canOrder(OPT_SELL, 1000000);
    m_legs->canOrder(OPT_BUY, 1000000);
    // The volume of the type is scaled by the rate, cut to units of 100 and then bounded: 2500 *
    // 0.5 = 1250 gives 1200. The maximum acts before the minimum, so 5000 becomes 800 and then
    // 900. A result of nothing is raised to one unit, but a rest of 50 stays 50, as it may not be
    // exceeded.
    struct Row {
        const char* what;
        int volumeType;
        int operation;
        int remaining;
        double rate;
        int minSingle, maxSingle, tailMin;
        int expected;
    } rows[] = {
        {"ask 1 of a sell, as of a buy", VOLUME_TYPE_ASK1, OPT_SELL, 100000, INVALID_DOUBLE, INVALID_INT, INVALID_INT,
         INVALID_INT, 2500},
        {"asks 1 to 3 (level 3 unset)", VOLUME_TYPE_ASK1_3, OPT_BUY, 100000, INVALID_DOUBLE, INVALID_INT, INVALID_INT,
         INVALID_INT, 3500},
        {"bids 1 and 2", VOLUME_TYPE_BID1_2, OPT_BUY, 100000, INVALID_DOUBLE, INVALID_INT, INVALID_INT, INVALID_INT, 4000},
        {"half of 2500 in units of 100", VOLUME_TYPE_ASK1, OPT_BUY, 100000, 0.5, INVALID_INT, INVALID_INT,
         INVALID_INT, 1200},
        {"the target", VOLUME_TYPE_TARGET, OPT_BUY, 100000, INVALID_DOUBLE, INVALID_INT, INVALID_INT, INVALID_INT, 5000},
        {"the rest", VOLUME_TYPE_REMAIN, OPT_BUY, 300, INVALID_DOUBLE, INVALID_INT, INVALID_INT, INVALID_INT, 300},
        {"the maximum caps", VOLUME_TYPE_TARGET, OPT_BUY, 100000, INVALID_DOUBLE, INVALID_INT, 800, INVALID_INT, 800},
        {"a minimum above the maximum wins", VOLUME_TYPE_TARGET, OPT_BUY, 100000, INVALID_DOUBLE, 900, 800, INVALID_INT, 900},
        {"nothing on the ladder is one unit", 99, OPT_BUY, 100000, INVALID_DOUBLE, INVALID_INT, INVALID_INT, INVALID_INT,
         100},
        {"a rest below one unit is not rounded", VOLUME_TYPE_TARGET, OPT_BUY, 50, INVALID_DOUBLE, INVALID_INT, INVALID_INT,
         INVALID_INT, 50},
        {"the tail minimum binds the rest type only", VOLUME_TYPE_TARGET, OPT_BUY, 100000, 0.01, INVALID_INT,
         INVALID_INT, 400, 100},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        CCodeOrderParamPtr p = param("SH", "600000", row.operation, 5000);
        p->m_eVolumeType = row.volumeType;
        p->m_dVolumeRate = row.rate;
        p->m_nMinSingleNum = row.minSingle;
        p->m_nMaxSingleNum = row.maxSingle;
        p->m_nTailMinNum = row.tailMin;
        // A refusal would leave the volume at 0, which no row expects, so the returned text need
        // not be looked at.
        int direction = '0', offset = '0', volume = 0;
        calcSingleOrderVolume(direction, offset, *p, stock, row.remaining, 10.0, volume);
        EXPECT_EQ(row.expected, volume);
    }
    // A tenth of the rest is raised to the tail minimum; the rest still caps it.
    CCodeOrderParamPtr tail = param("SH", "600000", OPT_BUY, 5000);
    tail->m_eVolumeType = VOLUME_TYPE_REMAIN;
    tail->m_dVolumeRate = 0.1;
    tail->m_nTailMinNum = 400;
    int direction = '0', offset = '0', volume = 0;
    calcSingleOrderVolume(direction, offset, *tail, stock, 1000, 10.0, volume);
    EXPECT_EQ(400, volume);
    calcSingleOrderVolume(direction, offset, *tail, stock, 300, 10.0, volume);
    EXPECT_EQ(300, volume);
}

TEST_F(TradeVolumesTest, SingleVolumeRefusalsLeaveTheOutputs) {
    CCodeOrderParamPtr p = param("SH", "600000", OPT_BUY, 5000);
    p->m_eVolumeType = VOLUME_TYPE_TARGET;
    // Distinct values, none of them 0, so that a write to one of the outputs during a refusal
    // shows up.
    int direction = 7, offset = 8, volume = 9;
    // A rest of 0 is refused first: the quote is null here and the message is still about the
    // rest.
    EXPECT_EQ(paramLogTag(*p) + " 剩余委托量为0!", calcSingleOrderVolume(direction, offset, *p, CPriceDataPtr(), 0, 10.0, volume));
    p->m_nNum = INVALID_INT;
    EXPECT_EQ(paramLogTag(*p) + " 单笔委托数量非法!",
              calcSingleOrderVolume(direction, offset, *p, tradetest::ladderQuote("SH", "600000", 10), 10, 10.0, volume));
    // The target is valid again, so the next refusal comes from the plan; the calculator has no
    // volume for OPT_BUY in this test.
    p->m_nNum = 5000;
    // No orderable volume: the plan's message, outputs unchanged.
    EXPECT_NE("", calcSingleOrderVolume(direction, offset, *p, tradetest::ladderQuote("SH", "600000", 10), 10, 10.0, volume));
    EXPECT_EQ(7, direction);
    EXPECT_EQ(8, offset);
    EXPECT_EQ(9, volume);
}

// The long lots of cu2605 are 3 of today and 5 of earlier days, the short ones 7. The 11 of cu2606
// must never show up in a sum.
TEST_F(TradeVolumesTest, AccountVolumesComeFromFundsAtThePriceOrFromHoldings) {
    setAvailable(100000.0);
    addPosition("cu2605", ENTRUST_BUY, true, 3, "L1");
    addPosition("cu2605", ENTRUST_BUY, false, 5, "L2");
    addPosition("cu2605", ENTRUST_SELL, false, 7, "S1");
    addPosition("cu2606", ENTRUST_BUY, false, 11, "O1");

    // The last two arguments are whether to filter by day and, if so, whether today's lots are
    // wanted. Without the filter 3 + 5 = 8.
    EXPECT_EQ(8, sumPositionVolume(m_store, "SF", "cu2605", ENTRUST_BUY, false, false));
    EXPECT_EQ(3, sumPositionVolume(m_store, "SHFE", "cu2605", ENTRUST_BUY, true, true)) << "either market text";
    EXPECT_EQ(5, sumPositionVolume(m_store, "SF", "cu2605", ENTRUST_BUY, true, false));

    int capacity = 0;
    // The return value tells the unit of the capacity: true for money, false for a volume. A
    // caller that ignores it would take 100000 of money for 100000 shares.
    EXPECT_TRUE(operationCapacity("SH", "600000", m_account, OPT_BUY, capacity));
    EXPECT_EQ(100000, capacity);
    EXPECT_FALSE(operationCapacity("SF", "cu2605", m_account, OPT_CLOSE_LONG_TODAY, capacity));
    EXPECT_EQ(3, capacity);
    // Closing a short looks at lots held with the sell direction.
    EXPECT_FALSE(operationCapacity("SF", "cu2605", m_account, OPT_CLOSE_SHORT_HISTORY, capacity));
    EXPECT_EQ(7, capacity);
    EXPECT_TRUE(operationCapacity("SH", "204001", m_account, OPT_SELL, capacity)) << "a repurchase sells money";
    // An operation with neither funds nor holdings behind it must overwrite the capacity with 0,
    // not leave the value of the call before.
    EXPECT_FALSE(operationCapacity("SF", "cu2605", m_account, OPT_PLEDGE_IN, capacity));
    EXPECT_EQ(0, capacity);

    // Money is turned into shares at the order price, in whole units: 100000 / 10.5 = 9523 -> 9500.
    CCodeOrderParamPtr buy = param("SH", "600000", OPT_BUY, 100000);
    EXPECT_EQ(9500, accountBasedVolume(*buy, 10.5));
    // Without a price there is nothing to divide by, so the result is 0.
    EXPECT_EQ(0, accountBasedVolume(*buy, 0.0)) << "a market order's money buys no known volume";
    // For the priority operations the holdings on the opposite side count: opening short gives the
    // long 3 + 5 = 8, opening long the short 7.
    CCodeOrderParamPtr openShort = param("SF", "cu2605", OPT_OPEN_SHORT_CLOSE_TODAY_FIRST, 10);
    EXPECT_EQ(8, accountBasedVolume(*openShort, 70000.0)) << "the long holdings it closes first";
    EXPECT_EQ(7, accountBasedVolume(*param("SF", "cu2605", OPT_OPEN_LONG_CLOSE_HISTORY_FIRST, 10), 70000.0));

    m_legs->canOrder(OPT_BUY, 1000000);
    buy->m_eVolumeType = VOLUME_TYPE_ACCOUNT;
    int direction = '0', offset = '0', volume = 0;
    // The rest and the calculator both leave room for 100000, so 9500 can come only from the
    // division by the price.
    calcSingleOrderVolume(direction, offset, *buy, tradetest::ladderQuote("SH", "600000", 10.5), 100000, 10.5, volume);
    EXPECT_EQ(9500, volume) << "the money's volume enters the plan, not the money";
}

// The fraction is cut off, so -2.9 gives -2 and not -3. The unset double maps to the unset int,
// which keeps it recognizable after the conversion.
TEST_F(TradeVolumesTest, DoubleToIntTowardZeroAndUnset) {
    EXPECT_EQ(INVALID_INT, doubleToInt(INVALID_DOUBLE));
    EXPECT_EQ(2, doubleToInt(2.9));
    EXPECT_EQ(-2, doubleToInt(-2.9));
}

}  // namespace
}  // namespace zavodurez
