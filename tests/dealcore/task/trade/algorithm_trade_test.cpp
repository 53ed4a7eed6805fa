// One algorithmic decision through a running task and the broker simulator: each refusal in
// its order with its continuation code, the minimum-unit rules and the order it sends; the
// cancel decision by the recomputed price and side; the re-order of an unfilled remainder.
#include <cfloat>

#include <gtest/gtest.h>

#include "Dealcore/base/scriptbridge/TaskScriptbridge.h"
#include "Dealcore/base/task/TaskCenter.h"
#include "kit/LogCapture.h"
#include "kit/task/TaskRoadFixture.h"
#include "task/trade/TradeKit.h"

namespace zavodurez {
namespace {

using tradetest::mapOf;
using tradetest::mapOrder;

// Tests the trade decision functions by direct call, on a running task whose gateway is a
// simulated broker. The fixture scripts the orderable volumes. param() builds a valid baseline
// record, and a test changes just the fields it is about before decide() or the cancel and
// re-order functions run. Results are read from three places that must agree: the returned
// message, the continuation code and the sent order, with the broker's own list as a further
// check. Exchange checking and instrument details live in objects shared beyond one test, so
// changes to them have to be undone, by TearDown or by the test itself.
class AlgorithmTradeTest : public tradetest::TradeRoadFixture {
protected:
    void SetUp() override {
        TradeRoadFixture::SetUp();
        // The base fixture scripts a volume for OPT_BUY alone. Without this line the calculator
        // would answer NO_VOLUME for a sell instead of a figure.
        m_legs->canOrder(OPT_SELL, 100000);
    }
    // Returns a new record on each call, so a test may alter one without affecting the next. With
    // the target volume type, what is already ordered counts against num: 500 wanted with 100
    // ordered leaves 400.
    CCodeOrderParamPtr param(int operation = OPT_BUY, int num = 500) {
        CCodeOrderParamPtr p = tradetest::makeParam(m_account, "SH", "600000", operation, num);
        p->m_eVolumeType = VOLUME_TYPE_TARGET;
        p->m_dCancelInterval = 15.0;
        p->m_strOrderText1 = "carried";
        p->m_nOrderValue5 = 55;
        return p;
    }
    // Passes an empty callback and the fixture's task. The message is the return value, while next
    // and sent are written by the decision, so callers reset them where an earlier result could
    // mislead.
    std::string decide(const CCodeOrderParam& p, const OrderMap& orders, const CPriceDataPtr& quote, int& next,
                       COrderInfoPtr& sent) {
        return CCommonTradeFunc::algorithmTrade(p, orders, quote, m_task, TradeOrderCallback(), next, sent);
    }
};

TEST_F(AlgorithmTradeTest, RefusalsComeInTheirOrderWithTheirContinuation) {
    const CPriceDataPtr quote = tradetest::ladderQuote("SH", "600000", 10.0);
    // A quote that exists but holds no last price. It must give a different message from a null
    // quote, which is why the table has a row for each.
    CPriceDataPtr priceless = testkit::makePrice("SH", "600000", INVALID_DOUBLE);
    // A last price but no limit prices, and no instrument that knows them.
    CPriceDataPtr limitless = testkit::makePrice("SH", "600000", 10.0);
    // A live order for the whole 500 that param() asks for. The early rows use it so that a limit
    // or time check that failed to fire would show up as the "target covered" message, which
    // proves the order of the checks.
    const OrderMap covered = mapOf({mapOrder(500, 0, true)});
    // One ended order that was cancelled three times. The limit of 3 is compared with the cancel
    // count held in the order, not with the number of orders, and reaching it is enough to stop.
    const OrderMap cancelled = mapOf({mapOrder(100, 0, false, 0, 3)});
    // One tag serves all rows because none of them changes the account, instrument or operation;
    // the sell case further down builds its own.
    const std::string tag = paramLogTag(*param());
    const int now = static_cast<int>(kNow);
    struct Row {
        const char* what;
        // Applied to a fresh baseline record, so the changes of one row do not reach the next.
        std::function<void(CCodeOrderParam&)> set;
        // Null stands for an empty map, meaning nothing has been ordered yet.
        const OrderMap* orders;
        CPriceDataPtr quote;
        int next;
        std::string message;
    } rows[] = {
        {"cancel limit 0 stops before anything", [](CCodeOrderParam& p) { p.m_nMaxCancelTimes = 0; p.m_nMaxOrderTimes = 0; },
         &covered, CPriceDataPtr(), TRADE_NEXT_STOP, tag + " 超过最大撤单次数限制0!"},
        {"cancels reached", [](CCodeOrderParam& p) { p.m_nMaxCancelTimes = 3; }, &cancelled, quote, TRADE_NEXT_STOP,
         tag + " 超过最大撤单次数限制3!"},
        {"order limit 0", [](CCodeOrderParam& p) { p.m_nMaxOrderTimes = 0; }, &covered, quote, TRADE_NEXT_STOP,
         tag + " 超过最大委托次数限制0!"},
        {"window over", [now](CCodeOrderParam& p) { p.m_nValidTimeStart = now - 60; p.m_nValidTimeEnd = now - 1; },
         &covered, quote, TRADE_NEXT_STOP,
         tag + " 当前时间" + secondToString(now) + "超出有效时间范围[" + secondToString(now - 60) + "-" +
             secondToString(now - 1) + "]!"},
        {"window not open", [now](CCodeOrderParam& p) { p.m_nValidTimeStart = now + 1; p.m_nValidTimeEnd = now + 60; },
         &covered, quote, TRADE_NEXT_WAIT,
         tag + " 当前时间" + secondToString(now) + "不在有效时间范围[" + secondToString(now + 1) + "-" +
             secondToString(now + 60) + "]!"},
        {"bounds equal to now pass; the target is covered",
         [now](CCodeOrderParam& p) { p.m_nValidTimeStart = now; p.m_nValidTimeEnd = now; }, &covered, quote,
         TRADE_NEXT_WAIT, tag + " 目标量500已全部委托!"},
        {"no quote", [](CCodeOrderParam&) {}, nullptr, CPriceDataPtr(), TRADE_NEXT_WAIT, tag + " 当前价格无效!"},
        {"no price in the quote", [](CCodeOrderParam&) {}, nullptr, priceless, TRADE_NEXT_WAIT,
         tag + " 当前基准价不是有效价格!"},
        {"base below the band", [](CCodeOrderParam& p) { p.m_dPriceRangeMin = 10.5; p.m_dPriceRangeMax = 11.0; },
         nullptr, quote, TRADE_NEXT_WAIT, tag + " 当前基准价10.0000不在波动区间(10.5000~11.0000)!"},
        {"fixed price checked against the band too",
         [](CCodeOrderParam& p) {
             // The last price of 10.0 lies inside the band of 9 to 11, so the refusal can only
             // come from the fixed price. The message confirms it by naming 12.0000 as the base
             // price.
             p.m_ePriceType = PRICE_TYPE_FIX;
             p.m_dFixPrice = 12.0;
             p.m_dPriceRangeMin = 9.0;
             p.m_dPriceRangeMax = 11.0;
         },
         nullptr, quote, TRADE_NEXT_WAIT, tag + " 当前基准价12.0000不在波动区间(9.0000~11.0000)!"},
        {"limit price unknown everywhere is never sent",
         [](CCodeOrderParam& p) { p.m_ePriceType = PRICE_TYPE_LIMIT; }, nullptr, limitless, TRADE_NEXT_WAIT,
         tag + " 当前委托价格不是有效价格!"},
    };
    const OrderMap none;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        CCodeOrderParamPtr p = param();
        row.set(*p);
        // Declared inside the loop, so a code or an order left by one row cannot satisfy the
        // checks of the next.
        int next = -1;
        COrderInfoPtr sent;
        EXPECT_EQ(row.message, decide(*p, row.orders ? *row.orders : none, row.quote, next, sent));
        EXPECT_EQ(row.next, next);
        EXPECT_FALSE(sent);
    }
    // A refusal has to leave the broker untouched as well as the output pointer, and this covers
    // all the rows together.
    EXPECT_TRUE(m_broker->orders().empty());
}

// The null quote is deliberate. With checking on, the exchange status answers first; with it off,
// the same call gets as far as the quote and is refused there. The stored status is the same in
// both calls.
TEST_F(AlgorithmTradeTest, AnExchangeThatTakesNoOrdersIsAskedOnlyWhenChecked) {
    m_store->setData(testkit::makeExchangeStatus("SH", EXCHANGE_CLOSED));
    // TearDown puts the old flag back, so the test does not have to restore it even when an
    // expectation fails.
    m_tasks->setCheckExchange(true);
    int next = -1;
    COrderInfoPtr sent;
    const std::string message = decide(*param(), OrderMap(), CPriceDataPtr(), next, sent);
    // Only the beginning and the end of the message are compared; the status text between the
    // brackets is left open.
    EXPECT_EQ(0u, message.find(paramLogTag(*param()) + " 交易所SH当前状态(")) << message;
    EXPECT_NE(std::string::npos, message.find(")不接受委托申报, 暂缓报单!"));
    EXPECT_EQ(TRADE_NEXT_WAIT, next);
    m_tasks->setCheckExchange(false);
    EXPECT_EQ(paramLogTag(*param()) + " 当前价格无效!", decide(*param(), OrderMap(), CPriceDataPtr(), next, sent));
}

TEST_F(AlgorithmTradeTest, AVolumeBelowTheUnitWaitsOrStopsExceptTheLoneSell) {
    const CPriceDataPtr quote = tradetest::ladderQuote("SH", "600000", 10.0);
    const std::string tag = paramLogTag(*param());
    // Both maps hold 100 ordered shares and differ in whether that order is still live. That alone
    // selects the wording for a buy, and for a sell decides whether an odd volume may go out.
    const OrderMap live = mapOf({mapOrder(100, 0, true)});
    const OrderMap ended = mapOf({mapOrder(100, 100, false)});
    int next = -1;
    COrderInfoPtr sent;
    // The target would still leave 400 to buy, but the orderable volume caps it at 0, below the
    // unit of 100. The text says stop or hold back depending on the live order, yet the
    // continuation code is to wait in both cases.
    m_legs->canOrder(OPT_BUY, 0);
    EXPECT_EQ(tag + " 可委托量为0, 小于最小委托单位100, 停止下单!", decide(*param(OPT_BUY, 500), ended, quote, next, sent));
    EXPECT_EQ(TRADE_NEXT_WAIT, next);
    EXPECT_EQ(tag + " 可委托量为0, 小于最小委托单位100, 暂缓下单!", decide(*param(OPT_BUY, 500), live, quote, next, sent));
    EXPECT_EQ(TRADE_NEXT_WAIT, next);

    // A sell of 50 shares: waits while an order is live, goes out once none is.
    const std::string sellTag = paramLogTag(*param(OPT_SELL));
    // The target of 150 less the 100 already ordered gives 50. Here the orderable volume of 100000
    // is no constraint, so the shortfall comes from the target.
    EXPECT_EQ(sellTag + " 可委托量为50, 小于最小委托单位100, 暂缓下单!", decide(*param(OPT_SELL, 150), live, quote, next, sent));
    EXPECT_FALSE(sent);
    EXPECT_EQ(sellTag + " 价格10.0000委托50!", decide(*param(OPT_SELL, 150), ended, quote, next, sent));
    EXPECT_EQ(TRADE_NEXT_SENT, next);
    ASSERT_TRUE(sent);
    EXPECT_EQ(50, sent->m_nOrderNum);
}

TEST_F(AlgorithmTradeTest, TheSentOrderCarriesTheParameters) {
    CPriceDataPtr quote = tradetest::ladderQuote("SH", "600000", 10.0);
    // 09:23:20 less 09:22:00 is the 80 seconds named in the message. An old quote adds a warning
    // to the text but does not hold the order back.
    quote->m_strUpdateTime = "09:22:00";  // the gateway reads 09:23:20
    CCodeOrderParamPtr p = param(OPT_BUY, 500);
    p->m_ePriceType = PRICE_TYPE_ASK1;
    // Added to the ask for a buy: ask 1 is 10.01, and 10.01 + 0.02 gives the 10.03 expected below.
    p->m_dSuperPrice = 0.02;
    int next = -1;
    COrderInfoPtr sent;
    EXPECT_EQ(paramLogTag(*p) + " 价格10.0300委托500! 但报价所用行情已80秒未更新!", decide(*p, OrderMap(), quote, next, sent));
    EXPECT_EQ(TRADE_NEXT_SENT, next);
    ASSERT_TRUE(sent);
    // Shows that the order went through the task and was not merely filled in by the decision.
    EXPECT_TRUE(sent->m_zwTag) << "accepted by the task";
    EXPECT_EQ(m_account, sent->m_accountInfo);
    EXPECT_EQ("SH", sent->m_strExchangeId);
    EXPECT_EQ("600000", sent->m_strInstrumentId);
    EXPECT_EQ(OPT_BUY, sent->m_eOperationType);
    EXPECT_EQ(ENTRUST_BUY, sent->m_nDirection);
    EXPECT_EQ(OFFSET_OPEN, sent->m_nOffsetFlag);
    EXPECT_NEAR(10.03, sent->m_dPrice, 1e-9);
    EXPECT_EQ(BROKER_PRICE_LIMIT, sent->m_eBrokerPriceType);
    EXPECT_EQ(15.0, sent->m_dCancelInterval);
    EXPECT_EQ(ENTRUST_BUY_SELL, sent->m_eEntrustType);
    EXPECT_EQ(COVERED_NO, sent->m_eCoveredFlag);
    EXPECT_EQ("carried", sent->m_strOrderText1);
    EXPECT_EQ(55, sent->m_nOrderValue5);
    settle();
    // The pointer returned by the decision shows the task's side only; this proves that exactly
    // one order arrived at the broker.
    EXPECT_EQ(1u, m_broker->orders().size());
}

TEST_F(AlgorithmTradeTest, FuturesCountInLotsAndMarketOrdersGoAtZero) {
    CAccountDataPtr futures = readyStore(BROKER_TYPE_FUTURE, "F1");
    // An operation without a scripted volume has no figure, so opening long needs its own entry
    // besides the buy and sell ones.
    m_legs->canOrder(OPT_OPEN_LONG, 100);
    CCodeOrderParamPtr p = param(OPT_OPEN_LONG, 5);
    p->m_account = futures->getAccountInfo();
    p->m_stock = tradetest::stockOf("DCE", "m2605");
    // For this futures account the limit price type becomes a market order at price 0, although
    // the quote does carry an upper limit of about 3300. The 5 lots also pass without meeting the
    // 100-share unit that holds for the stock cases.
    p->m_ePriceType = PRICE_TYPE_LIMIT;
    int next = -1;
    COrderInfoPtr sent;
    EXPECT_EQ(paramLogTag(*p) + " 价格0.0000委托5手!",
              decide(*p, OrderMap(), tradetest::ladderQuote("DCE", "m2605", 3000.0, 1.0), next, sent));
    ASSERT_TRUE(sent);
    EXPECT_EQ(0.0, sent->m_dPrice);
    EXPECT_EQ(BROKER_PRICE_MARKET, sent->m_eBrokerPriceType);
}

// A buy is cancelled only when the recomputed price is above the order's, a sell only when it is
// below. A move of 0.000005 has to count as no change, one of 0.01 as a change.
TEST_F(AlgorithmTradeTest, ACancelFollowsTheRecomputedPriceBySide) {
    struct Row {
        const char* what;
        int operation;
        double orderPrice;
        double last;
        bool cancel;
    } rows[] = {
        {"buy, price risen within the step", OPT_BUY, 10.0, 10.000005, false},
        {"buy, price risen", OPT_BUY, 10.0, 10.01, true},
        {"buy, price fallen", OPT_BUY, 10.0, 9.99, false},
        {"sell, price fallen", OPT_SELL, 10.0, 9.99, true},
        {"sell, price risen", OPT_SELL, 10.0, 10.01, false},
    };
    // A fine step of its own, so that the prices are compared, not rounded together.
    CInstrumentDetailPtr fine = testkit::makeInstrument("SH", "600000");
    // With a step of 0.01, the price 10.000005 would round to 10.00 and the first row would pass
    // whatever tolerance the comparison uses.
    fine->m_dPriceTick = 0.000001;
    m_dataCenter->setInstrumentDetail({"SH"}, {fine});
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        COrderInfoPtr order = mapOrder(100, 0, true);
        order->m_dPrice = row.orderPrice;
        CPriceDataPtr quote = testkit::makePrice("SH", "600000", row.last);
        EXPECT_EQ(row.cancel, CCommonTradeFunc::shouldCancelOrder(order, *param(row.operation), OrderMap(), quote, m_task));
    }
    // The fixture's TearDown does not remove instruments, so this has to be done here or later
    // tests would find the fine step. The expectations above do not end the test early, so the
    // line is reached even when a row fails.
    m_dataCenter->setInstrumentDetail({"SH"}, {});
}

TEST_F(AlgorithmTradeTest, ACancelIsRefusedAtTheOrderLimitOrWhenTheExchangeTakesNoCancels) {
    COrderInfoPtr order = mapOrder(100, 0, true);
    // A buy at 9.0 against a last price of 10.0 would be cancelled on price alone. Each false
    // below therefore comes from the limit or the exchange status.
    order->m_dPrice = 9.0;
    const CPriceDataPtr quote = testkit::makePrice("SH", "600000", 10.0);
    CCodeOrderParamPtr p = param();
    p->m_nMaxOrderTimes = 1;
    testkit::ScopedLogCapture log(utils::LOG_LEVEL_INFO);
    EXPECT_FALSE(CCommonTradeFunc::shouldCancelOrder(order, *p, mapOf({order}), quote, m_task));
    EXPECT_EQ(1, log.count("order_count = 1, max_order_count = 1, reached, false"));
    // INVALID_INT means no limit. The same order and map now allow the cancel, which shows that
    // the order count was the only obstacle.
    p->m_nMaxOrderTimes = INVALID_INT;
    EXPECT_TRUE(CCommonTradeFunc::shouldCancelOrder(order, *p, mapOf({order}), quote, m_task));

    m_store->setData(testkit::makeExchangeStatus("SH", EXCHANGE_AUCTION_BALANCE));  // orders only
    m_tasks->setCheckExchange(true);
    EXPECT_FALSE(CCommonTradeFunc::shouldCancelOrder(order, *p, OrderMap(), quote, m_task));
    EXPECT_EQ(1, log.count("trade_status = 1, can not cancel, false"));
}

TEST_F(AlgorithmTradeTest, ACancelOfTypeTwelveComparesWithTheLimitAndARestWithItsOwnPriceType) {
    CPriceDataPtr quote = tradetest::ladderQuote("SH", "600000", 10.0);
    quote->m_dUpperLimitPrice = 11.0;
    // Live with 400 of 1000 dealt, so 600 remain, well above the unit of 100.
    COrderInfoPtr order = mapOrder(1000, 400, true);
    order->m_dPrice = 10.5;
    CCodeOrderParamPtr limit = param();
    limit->m_ePriceType = PRICE_TYPE_LIMIT;
    EXPECT_TRUE(CCommonTradeFunc::shouldCancelOrder(order, *limit, OrderMap(), quote, m_task)) << "11.0 above 10.5";

    // The rest of 600 is priced by the unfilled price type (ask 1, 10.01), not the parameter's bid 1.
    CCodeOrderParamPtr rest = param();
    rest->m_ePriceType = PRICE_TYPE_BID1;
    rest->m_eUnfilledPriceType = PRICE_TYPE_ASK1;
    // At 10.0 the two price types disagree for a buy: ask 1 at 10.01 is higher and calls for a
    // cancel, bid 1 at 9.99 does not. The result thus reveals which type was used.
    order->m_dPrice = 10.0;
    EXPECT_TRUE(CCommonTradeFunc::shouldCancelOrder(order, *rest, OrderMap(), quote, m_task));
    // Leaves 1000 - 950 = 50.
    order->m_nBusinessNum = 950;  // a rest below the unit: the parameter's own bid 1 (9.99)
    EXPECT_FALSE(CCommonTradeFunc::shouldCancelOrder(order, *rest, OrderMap(), quote, m_task));

    CPriceDataPtr priceless = testkit::makePrice("SH", "600000", INVALID_DOUBLE);
    // Without a valid recomputed price there is nothing to compare, and the order stays.
    EXPECT_FALSE(CCommonTradeFunc::shouldCancelOrder(order, *param(), OrderMap(), priceless, m_task));
}

TEST_F(AlgorithmTradeTest, TheRemainderIsReorderedOnceWithItsOwnParameters) {
    CPriceDataPtr quote = tradetest::ladderQuote("SH", "600000", 10.0);
    COrderInfoPtr order = mapOrder(1000, 400, false);
    order->m_accountInfo = m_account;
    struct Row {
        const char* what;
        std::function<void(CCodeOrderParam&, COrderInfo&)> set;
        const char* message;
    } rows[] = {
        {"ordinary trade", [](CCodeOrderParam& p, COrderInfo&) { p.m_eOrderType = ORDER_TYPE_ORDINARY; p.m_eUnfilledPriceType = PRICE_TYPE_NONE; },
         "普通交易不支持未成委托处理"},
        {"no re-order price type", [](CCodeOrderParam& p, COrderInfo&) { p.m_eUnfilledPriceType = PRICE_TYPE_NONE; },
         "未成委托处理方式非法"},
        {"order without account", [](CCodeOrderParam&, COrderInfo& o) { o.m_accountInfo.reset(); }, "账号数据为空"},
        {"rest below the unit", [](CCodeOrderParam&, COrderInfo& o) { o.m_nBusinessNum = 950; },
         "委托剩余量小于单笔委托最小量"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        CCodeOrderParamPtr p = param(OPT_BUY, 1000);
        // Set before the row's own change, so that the rows testing a missing re-order type can
        // overwrite it.
        p->m_eUnfilledPriceType = PRICE_TYPE_ASK1;
        // Rows change the copy, not the shared order, which must still be 400 of 1000 with an
        // account for the successful re-order at the end.
        COrderInfoPtr copy = boost::dynamic_pointer_cast<COrderInfo>(order->copy());
        // Assigned explicitly, so that the row which resets the account is the only one without
        // it, whatever copy() does with that field.
        copy->m_accountInfo = order->m_accountInfo;
        row.set(*p, *copy);
        int next = -1;
        COrderInfoPtr sent;
        EXPECT_EQ(row.message, reorderRemainder(*p, copy, quote, m_task, TradeOrderCallback(), next, sent));
        // These refusals end the re-order for good, even for a rest below the unit, where the
        // ordinary decision would wait.
        EXPECT_EQ(TRADE_NEXT_STOP, next);
        EXPECT_FALSE(sent);
    }
    CCodeOrderParamPtr p = param(OPT_BUY, 1000);
    p->m_eUnfilledPriceType = PRICE_TYPE_ASK1;
    // If this offset were carried over, the price would be 10.51. The expected 10.0100 is ask 1 by
    // itself.
    p->m_dSuperPrice = 0.5;
    p->m_dPriceRangeMax = 10.0;  // the rest's band lets every price pass
    int next = -1;
    COrderInfoPtr sent;
    const std::string message = reorderRemainder(*p, order, quote, m_task, TradeOrderCallback(), next, sent);
    EXPECT_EQ(0u, message.find(paramLogTag(*p) + " 价格10.0100委托600!")) << message;
    EXPECT_EQ(TRADE_NEXT_SENT, next);
    ASSERT_TRUE(sent);
    EXPECT_EQ(600, sent->m_nOrderNum);
}

TEST_F(AlgorithmTradeTest, TheRemainderParametersKeepTheLimitsAndDropTheOffsetAndBand) {
    CCodeOrderParamPtr source = param(OPT_SELL, 1000);
    source->m_eUnfilledPriceType = PRICE_TYPE_BID1;
    source->m_dSuperPrice = 0.3;
    source->m_dPriceRangeMin = 9.0;
    source->m_dPriceRangeMax = 11.0;
    source->m_dPriceRangeBase = 10.0;
    source->m_nMinSingleNum = 200;
    source->m_nMaxSingleNum = 800;
    source->m_nValidTimeStart = 100;
    source->m_nValidTimeEnd = 200;
    source->m_nMaxOrderTimes = 7;
    source->m_nMaxCancelTimes = 8;
    source->m_nOrderSubType = 4;
    source->m_strTailText = "tail";
    source->m_nTailValue = 9;
    source->m_strOrderText2 = "not carried";
    COrderInfoPtr order = mapOrder(1000, 400, false);
    CCodeOrderParam target;
    // The new amount is the unfilled part, 1000 - 400 = 600, and its price type is taken from the
    // source's unfilled price type.
    makeRemainderParam(*source, order, target);
    EXPECT_EQ(600, target.m_nNum);
    EXPECT_EQ(PRICE_TYPE_BID1, target.m_ePriceType);
    EXPECT_EQ(0.0, target.m_dSuperPrice);
    EXPECT_EQ(0.0, target.m_dPriceRangeMin);
    // Together with a minimum of 0 this opens the band, so the source's 9 to 11 no longer holds
    // back the rest.
    EXPECT_EQ(9999999.0, target.m_dPriceRangeMax);
    EXPECT_EQ(0.0, target.m_dPriceRangeBase);
    EXPECT_EQ(VOLUME_TYPE_TARGET, target.m_eVolumeType);
    EXPECT_EQ(1.0, target.m_dVolumeRate);
    EXPECT_EQ(200, target.m_nMinSingleNum);
    EXPECT_EQ(800, target.m_nMaxSingleNum);
    EXPECT_EQ(100, target.m_nValidTimeStart);
    EXPECT_EQ(200, target.m_nValidTimeEnd);
    EXPECT_EQ(7, target.m_nMaxOrderTimes);
    EXPECT_EQ(8, target.m_nMaxCancelTimes);
    EXPECT_EQ(4, target.m_nOrderSubType);
    EXPECT_EQ("tail", target.m_strTailText);
    EXPECT_EQ(9, target.m_nTailValue);
    EXPECT_EQ("carried", target.m_strOrderText1);
    EXPECT_NE("not carried", target.m_strOrderText2);
    EXPECT_EQ(source->m_account, target.m_account);
    EXPECT_EQ(OPT_SELL, target.m_eOperationType);
    // The target is reused on purpose: with a null order the amount must be overwritten with 0,
    // not left at the 600 of the previous call.
    makeRemainderParam(*source, COrderInfoPtr(), target);
    EXPECT_EQ(0, target.m_nNum);
}

}  // namespace
}  // namespace zavodurez
