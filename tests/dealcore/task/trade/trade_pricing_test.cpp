// Order prices of the trade decisions: the step and its rounding, base and offset prices, the
// band and limit clamps and market orders; the order-map sums, the exchange-state test, the
// enumeration values of an order and the preparation of a script-placed order.
#include <cfloat>

#include <gtest/gtest.h>

#include "Dealcore/base/plugin/PriceTick.h"
#include "Dealcore/base/task/TaskCenter.h"
#include "task/trade/TradeKit.h"

namespace zavodurez {
namespace {

using tradetest::mapOf;
using tradetest::mapOrder;

// Feeds tables of inputs to the free pricing functions and compares the results, with a trace text
// naming the row that fails. The functions look instruments up by market and code, so a test that
// relies on a step, a recent flag or instrument limits installs them before its first call. Core,
// store, account and task center are shared through the fixture. The exchange check is a switch on
// the task center, so its value is saved before each test and put back afterwards.
class TradePricingTest : public tradetest::TradeFixture {
protected:
    // The base fixture goes first because the task center is taken from m_core. The switch is read
    // before a test body can change it.
    void SetUp() override {
        TradeFixture::SetUp();
        m_tasks = m_core->getTaskCenter();
        m_oldCheck = m_tasks->isCheckExchange();
    }
    // Mirrors SetUp: the switch is restored while the fixture is still up, and the base class is
    // torn down last.
    void TearDown() override {
        m_tasks->setCheckExchange(m_oldCheck);
        TradeFixture::TearDown();
    }
    // Every instrument gets the same limits, 11.0 up and 9.0 down, and the expected prices further
    // down rely on them: 9.0 for a type 12 sell without quote limits, 11.0 and 9.0 for script
    // orders. It is not recent by default, so a test that needs a recent contract sets the flag
    // itself.
    CInstrumentDetailPtr instrument(const std::string& market, const std::string& code, double tick) {
        CInstrumentDetailPtr d = testkit::makeInstrument(market, code);
        d->m_dPriceTick = tick;
        d->m_dUpStopPrice = 11.0;
        d->m_dDownStopPrice = 9.0;
        d->m_bIsRecent = false;
        return d;
    }

    TaskCenterPtr m_tasks;
    // The switch value found by SetUp; TearDown writes back exactly this one.
    bool m_oldCheck = false;
};

// The price is brought to the nearest multiple of the step: 10.31 / 0.2 is 51.55 steps, which
// becomes 52 steps or 10.4. A step of zero must hand the price back unchanged, and an unset price
// must stay unset instead of being rounded.
TEST_F(TradePricingTest, PricesRoundHalfUpToTheStepOfTheInstrumentOrTheExchange) {
    // These steps sit under a market name that no other test here uses. For the SH and CZCE rows
    // this test installs nothing, which leaves them to the step of the exchange.
    installInstruments("TRTICK", {instrument("TRTICK", "A", 0.2), instrument("TRTICK", "ZERO", 0.0),
                                  instrument("TRTICK", "TINY", 0.000001)});
    struct Row {
        const char* market;
        const char* code;
        double price;
        double rounded;
    } rows[] = {
        {"SH", "600000", 12.346, 12.35},  // no instrument: the exchange's step 0.01
        {"SH", "600000", 12.344, 12.34},
        {"SH", "600000", INVALID_DOUBLE, INVALID_DOUBLE},
        {"TRTICK", "A", 10.31, 10.4},  // the instrument's own step wins
        {"TRTICK", "ZERO", 10.123456, 10.123456},
        {"TRTICK", "TINY", 10.123456, 10.123456},
        {"CZCE", "SR605", 5012.6, 5013.0},  // an exchange name takes its market's step
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.market) + " " + row.code + " " + std::to_string(row.price));
        EXPECT_DOUBLE_EQ(row.rounded, roundToPriceTick(row.market, row.code, row.price));
    }
    // ZF and CZCE name the same market, so both spellings must lead to one step. Comparing with
    // getPricePrecisionByExchange instead of a literal keeps the check valid whatever step that
    // function gives.
    EXPECT_DOUBLE_EQ(getPriceTick("ZF", "SR605"), getPricePrecisionByExchange("CZCE", "SR605"));
    EXPECT_DOUBLE_EQ(getPriceTick("SH", "510050"), getPricePrecisionByExchange("SH", "510050"));
}

// The base is the price the type picks from the quote, and the order price is the base moved by
// the offset against the own side: 10.0 + 0.02 = 10.02 for a buy, 10.0 - 0.02 = 9.98 for a sell.
// Fixed and limit types skip the offset, so 9.876 with an offset of 0.5 gives 9.88 for both
// outputs, and the limit stays 11.0, not 11.5.
TEST_F(TradePricingTest, BaseAndOrderPricesOfEachPriceType) {
    CPriceDataPtr quote = tradetest::ladderQuote("SH", "600000", 10.0);
    struct Row {
        const char* what;
        int priceType;
        bool buy;
        double fix;
        double offset;
        double order;
        double base;
    } rows[] = {
        {"last price, buy, offset added", PRICE_TYPE_LATEST, true, INVALID_DOUBLE, 0.02, 10.02, 10.0},
        {"last price, sell, offset taken off", PRICE_TYPE_LATEST, false, INVALID_DOUBLE, 0.02, 9.98, 10.0},
        {"no offset", PRICE_TYPE_LATEST, true, INVALID_DOUBLE, INVALID_DOUBLE, 10.0, 10.0},
        {"ask 1 of a buy", PRICE_TYPE_ASK1, true, INVALID_DOUBLE, INVALID_DOUBLE, 10.01, 10.01},
        {"fixed price ignores the offset and the quote", PRICE_TYPE_FIX, true, 9.876, 0.5, 9.88, 9.88},
        {"limit type takes no offset", PRICE_TYPE_LIMIT, true, INVALID_DOUBLE, 0.5, 11.0, 11.0},
        {"unset fixed price stays unset", PRICE_TYPE_FIX, true, INVALID_DOUBLE, 0.5, INVALID_DOUBLE, INVALID_DOUBLE},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Fresh zeros for each row: no row expects 0, so an output left unwritten fails instead of
        // passing on the value of the row before.
        double order = 0, base = 0;
        calcBasePrice(quote, row.priceType, row.buy, row.fix, row.offset, order, base);
        // Sums such as 10.0 + 0.02 need not be exact in binary, hence a tolerance instead of
        // equality.
        EXPECT_NEAR(row.order, order, 1e-9);
        EXPECT_NEAR(row.base, base, 1e-9);
    }
}

// The rows cover the choices one at a time: offset price or base, then the band of the parameter,
// then the limit prices, and last type 12, which takes a limit price or becomes a market order
// with price 0.
TEST_F(TradePricingTest, AdjustedPriceOfOffsetStartBandLimitsAndMarketOrders) {
    installInstruments("DCE", {instrument("DCE", "m2605", 1.0)});
    // This instrument provides the 9.0 of the last row, where the quote has no limits of its own.
    installInstruments("SF", {instrument("SF", "cu2605", 10.0)});
    CPriceDataPtr stock = tradetest::ladderQuote("SH", "600000", 10.0);
    // Narrower than the 11.0 and 9.0 that the ladder's 10.0 would otherwise suggest, so that order
    // prices of 10.8 and 9.2 fall outside and the clamp shows.
    stock->m_dUpperLimitPrice = 10.5;
    stock->m_dLowerLimitPrice = 9.5;
    CPriceDataPtr dce = tradetest::ladderQuote("DCE", "m2605", 3000.0, 1.0);
    CPriceDataPtr noLimits = tradetest::ladderQuote("SF", "cu2605", 10.0);
    noLimits->m_dUpperLimitPrice = INVALID_DOUBLE;
    noLimits->m_dLowerLimitPrice = INVALID_DOUBLE;
    const OrderMap none;
    // These orders have ended with nothing dealt and still move the offset start on, because it
    // counts orders sent and not volume dealt.
    const OrderMap oneSent = mapOf({mapOrder(100, 0, false)});
    const OrderMap twoSent = mapOf({mapOrder(100, 0, false), mapOrder(100, 0, false)});
    struct Row {
        const char* what;
        CPriceDataPtr quote;
        const char* market;
        const char* code;
        int priceType;
        // The one-based number of the order from which the offset applies; unset acts like 1. With
        // start 3 and one order sent, the next is the second and goes out at the base 10.0; with
        // two sent it is the third and gets 10.2.
        int superStart;
        // Each bound works on its own. With the lower one unset and 10.1 above, an order price of
        // 1.0 passes unchanged.
        double low, high;
        // Whether the exchange data is current. It gates the limit clamp: 10.8 becomes 10.5 when
        // true and stays 10.8 when false.
        bool upToDate;
        bool buy;
        // Lets type 12 turn into a market order where the exchange takes them. For DCE, true gives
        // price 0, while false gives the limit of the side, 2700 for a sell.
        bool allowMarket;
        const OrderMap* orders;
        // The two prices calcBasePrice would deliver, with and without the offset. They are given
        // directly here, so a row can use values that function would not produce from the quote.
        double order, base;
        double expected;
    } rows[] = {
        {"offset from the first order without a start", stock, "SH", "600000", PRICE_TYPE_LATEST, INVALID_INT, INVALID_DOUBLE,
         INVALID_DOUBLE, false, true, true, &none, 10.2, 10.0, 10.2},
        {"start 1 offsets the first order", stock, "SH", "600000", PRICE_TYPE_LATEST, 1, INVALID_DOUBLE, INVALID_DOUBLE, false, true,
         true, &none, 10.2, 10.0, 10.2},
        {"start 2: the first order at the base", stock, "SH", "600000", PRICE_TYPE_LATEST, 2, INVALID_DOUBLE, INVALID_DOUBLE, false,
         true, true, &none, 10.2, 10.0, 10.0},
        {"start 2: the second with the offset", stock, "SH", "600000", PRICE_TYPE_LATEST, 2, INVALID_DOUBLE, INVALID_DOUBLE, false,
         true, true, &oneSent, 10.2, 10.0, 10.2},
        {"start 3: the second still at the base", stock, "SH", "600000", PRICE_TYPE_LATEST, 3, INVALID_DOUBLE, INVALID_DOUBLE, false,
         true, true, &oneSent, 10.2, 10.0, 10.0},
        {"start 3: the third with the offset", stock, "SH", "600000", PRICE_TYPE_LATEST, 3, INVALID_DOUBLE, INVALID_DOUBLE, false,
         true, true, &twoSent, 10.2, 10.0, 10.2},
        {"band clamps from above", stock, "SH", "600000", PRICE_TYPE_LATEST, INVALID_INT, 9.0, 10.1, false, true, true,
         &none, 10.2, 10.0, 10.1},
        {"band clamps from below", stock, "SH", "600000", PRICE_TYPE_LATEST, INVALID_INT, 9.9, 10.5, false, false,
         true, &none, 9.8, 10.0, 9.9},
        {"an unset lower bound clamps only from above", stock, "SH", "600000", PRICE_TYPE_LATEST, INVALID_INT, INVALID_DOUBLE,
         10.1, false, false, true, &none, 1.0, 10.0, 1.0},
        {"limit prices apply once the exchange data is current", stock, "SH", "600000", PRICE_TYPE_LATEST, INVALID_INT,
         INVALID_DOUBLE, INVALID_DOUBLE, true, true, true, &none, 10.8, 10.0, 10.5},
        {"lower limit raises a low sell", stock, "SH", "600000", PRICE_TYPE_LATEST, INVALID_INT, INVALID_DOUBLE, INVALID_DOUBLE, true,
         false, true, &none, 9.2, 10.0, 9.5},
        {"limit prices wait for current exchange data", stock, "SH", "600000", PRICE_TYPE_LATEST, INVALID_INT, INVALID_DOUBLE,
         INVALID_DOUBLE, false, true, true, &none, 10.8, 10.0, 10.8},
        {"unset limit prices do not clamp", noLimits, "SF", "cu2605", PRICE_TYPE_LATEST, INVALID_INT, INVALID_DOUBLE, INVALID_DOUBLE,
         true, true, true, &none, 12.0, 10.0, 12.0},
        {"type 12 on a market-order exchange: price 0", dce, "DCE", "m2605", PRICE_TYPE_LIMIT, INVALID_INT, INVALID_DOUBLE,
         INVALID_DOUBLE, true, true, true, &none, 3300.0, 3300.0, 0.0},
        {"type 12 without market orders allowed: the side's limit", dce, "DCE", "m2605", PRICE_TYPE_LIMIT, INVALID_INT,
         INVALID_DOUBLE, INVALID_DOUBLE, true, false, false, &none, 2700.0, 2700.0, 2700.0},
        {"type 12 elsewhere: the upper limit of a buy", stock, "SH", "600000", PRICE_TYPE_LIMIT, INVALID_INT, INVALID_DOUBLE,
         INVALID_DOUBLE, true, true, true, &none, 10.5, 10.5, 10.5},
        {"type 12 without quote limits: the instrument's", noLimits, "SF", "cu2605", PRICE_TYPE_LIMIT, INVALID_INT,
         INVALID_DOUBLE, INVALID_DOUBLE, true, false, true, &none, INVALID_DOUBLE, INVALID_DOUBLE, 9.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // This is fixture state and not part of the parameter, so it is set for every row;
        // otherwise a row would run with the setting of the one before.
        setUpToDate(row.upToDate);
        CCodeOrderParamPtr p = param(row.market, row.code, row.buy ? OPT_BUY : OPT_SELL, 100);
        p->m_ePriceType = row.priceType;
        p->m_nSuperPriceStart = row.superStart;
        p->m_dPriceRangeMin = row.low;
        p->m_dPriceRangeMax = row.high;
        EXPECT_NEAR(row.expected,
                    adjustOrderPrice(*p, row.quote, *row.orders, row.buy, row.allowMarket, row.order, row.base), 1e-9);
    }
    // Neither the quote nor an instrument knows the limit of the side: the price stays unset.
    CCodeOrderParamPtr p = param("SHFE", "zz9999", OPT_BUY, 100);
    // Market orders are allowed by the caller here, yet the result is not 0, since SHFE is not
    // among the exchanges that take them. Unset has to come back as unset and not as a price.
    p->m_ePriceType = PRICE_TYPE_LIMIT;
    EXPECT_EQ(INVALID_DOUBLE, adjustOrderPrice(*p, noLimits, none, true, true, INVALID_DOUBLE, INVALID_DOUBLE));
}

// The rows bracket the tolerance: 0.000005 outside a bound is still inside, 0.0001 outside is not.
// Two unset bounds accept even 1e9.
TEST_F(TradePricingTest, BandTestToleratesTheComparisonStep) {
    EXPECT_TRUE(isPriceInRange(9.999995, 10.0, 11.0));
    EXPECT_TRUE(isPriceInRange(11.000005, 10.0, 11.0));
    EXPECT_FALSE(isPriceInRange(9.9999, 10.0, 11.0));
    EXPECT_FALSE(isPriceInRange(11.0001, 10.0, 11.0));
    EXPECT_TRUE(isPriceInRange(1e9, INVALID_DOUBLE, INVALID_DOUBLE));
}

TEST_F(TradePricingTest, MarketOrdersByExchange) {
    // For CFFEX the answer depends on the contract: the recent one takes market orders, the other
    // does not, and without an instrument the answer is no. The DCE and CZCE answers need no
    // instrument from this test.
    CInstrumentDetailPtr recent = instrument("CFFEX", "IF2603", 0.2);
    recent->m_bIsRecent = true;
    installInstruments("CFFEX", {recent, instrument("CFFEX", "IF2606", 0.2)});
    EXPECT_TRUE(isMarketOrderSupported("DCE", "m2605"));
    EXPECT_TRUE(isMarketOrderSupported("CZCE", "SR605"));
    EXPECT_TRUE(isMarketOrderSupported("CFFEX", "IF2603"));
    EXPECT_FALSE(isMarketOrderSupported("CFFEX", "IF2606"));
    EXPECT_FALSE(isMarketOrderSupported("CFFEX", "IF9999")) << "unknown instrument";
    EXPECT_FALSE(isMarketOrderSupported("SH", "600000"));
    // Here the exchange alone decides, without a code, so CFFEX gives the market type although not
    // each of its contracts takes such orders. A caller needs isMarketOrderSupported as well.
    EXPECT_EQ(BROKER_PRICE_MARKET, marketOrderPriceType("CZCE"));
    EXPECT_EQ(BROKER_PRICE_MARKET, marketOrderPriceType("CFFEX"));
    EXPECT_EQ(BROKER_PRICE_LIMIT, marketOrderPriceType("SHFE"));
}

TEST_F(TradePricingTest, EntrustTypesAndOffsetFlags) {
    const int credit = BROKER_TYPE_CREDIT, option = BROKER_TYPE_STOCK_OPTION, stock = BROKER_TYPE_STOCK;
    // Columns are broker type, operation and expected type. The broker type decides as much as the
    // operation: OPT_FIN_BUY is financing on a credit account and a plain buy or sell on a stock
    // account.
    const int entrust[][3] = {
        {credit, OPT_FIN_BUY, ENTRUST_FINANCING},       {credit, OPT_SELL_CASH_REPAY, ENTRUST_FINANCING},
        {credit, OPT_SLO_SELL, ENTRUST_SLO},            {credit, OPT_BUY_SECU_REPAY, ENTRUST_SLO},
        {credit, OPT_BUY, ENTRUST_CREDIT_NORMAL},       {option, OPT_OPTION_PUT_EXERCISE, ENTRUST_EXERCISE},
        {option, OPT_OPTION_SECU_LOCK, ENTRUST_LOCK},   {option, OPT_OPTION_SECU_UNLOCK, ENTRUST_UNLOCK},
        {option, OPT_OPTION_BUY_OPEN, ENTRUST_BUY_SELL}, {stock, OPT_FIN_BUY, ENTRUST_BUY_SELL},
    };
    // The function takes the operation first, the reverse of the column order.
    for (const auto& row : entrust) EXPECT_EQ(row[2], entrustTypeOf(row[1], row[0])) << row[0] << " " << row[1];
    // Columns are operation and flag, with -1 where the operation has no single offset flag.
    // Exercising a call opens a position, exercising a put closes one.
    const int offsets[][2] = {{OPT_OPEN_LONG, OFFSET_OPEN},           {OPT_OPTION_CALL_EXERCISE, OFFSET_OPEN},
                              {OPT_SELL, OFFSET_CLOSE},               {OPT_OPTION_PUT_EXERCISE, OFFSET_CLOSE},
                              {OPT_CLOSE_SHORT_TODAY, OFFSET_CLOSE_TODAY}, {OPT_CLOSE_LONG_TODAY_FIRST, -1},
                              {OPT_PLEDGE_IN, -1},                    {OPT_OPTION_SECU_LOCK, -1}};
    for (const auto& row : offsets) EXPECT_EQ(row[1], offsetFlagOf(row[0])) << row[0];
}

TEST_F(TradePricingTest, OrderMapSums) {
    // All five errors mean that the order never went out, so none may count as sent; counting them
    // would start the super price offset too early.
    const OrderMap refusedBeforeSending =
        mapOf({mapOrder(100, 0, false, ORDER_ERROR_TASK_REFUSED), mapOrder(100, 0, false, ORDER_ERROR_NO_ACCOUNT_DATA),
               mapOrder(100, 0, false, ORDER_ERROR_ACCOUNT_NOT_READY),
               mapOrder(100, 0, false, ORDER_ERROR_GATEWAY_COMPLETE), mapOrder(100, 0, false, ORDER_ERROR_STATE_FORBIDS)});
    EXPECT_EQ(0, countSentOrders(refusedBeforeSending));
    // An order without a response counts as sent, unlike the refusals above, and so does a live
    // one.
    EXPECT_EQ(2, countSentOrders(mapOf({mapOrder(100, 0, false, ORDER_ERROR_NO_RESPONSE), mapOrder(100, 0, true)})));
    // Dealt volumes add up over live and ended orders, 30 + 40 = 70, and cancels 2 + 1 = 3.
    const OrderMap map = mapOf({mapOrder(100, 30, true, 0, 2), mapOrder(100, 40, false, 0, 1)});
    EXPECT_EQ(70, sumBusinessNum(map));
    EXPECT_EQ(3, sumCancelCount(map));

    // An ended order of 100 with 40 dealt takes its whole volume while its rest waits for a re-order.
    CCodeOrderParamPtr p = param("SH", "600000", OPT_BUY, 1000);
    // The map holds this same pointer, so the changes below reach it without building a new map.
    COrderInfoPtr ended = mapOrder(100, 40, false);
    const OrderMap one = mapOf({ended});
    p->m_eUnfilledPriceType = PRICE_TYPE_LATEST;
    EXPECT_EQ(100, sumOrderedVolume(one, *p));
    // Once the rest is handled, only the dealt 40 count. Keeping 100 would count the other 60
    // again on top of their re-order.
    ended->m_bUnfilledHandled = true;
    EXPECT_EQ(40, sumOrderedVolume(one, *p));
    // Put back before the next condition, so that each one is seen to reduce the volume by itself.
    ended->m_bUnfilledHandled = false;
    ended->m_nErrorID = 31;
    EXPECT_EQ(40, sumOrderedVolume(one, *p)) << "an order with an error has no rest to re-order";
    ended->m_nErrorID = 0;
    p->m_eUnfilledPriceType = PRICE_TYPE_NONE;
    EXPECT_EQ(40, sumOrderedVolume(one, *p));
    EXPECT_EQ(100, sumOrderedVolume(mapOf({mapOrder(100, 40, true)}), *p)) << "a live order takes its whole volume";
}

TEST_F(TradePricingTest, ContinuousTradingAsksTheStoreOnlyWhenExchangesAreChecked) {
    // Stored while the check is off: the first expectation is true in spite of a closed exchange,
    // which shows that the state is not consulted.
    m_store->setData(testkit::makeExchangeStatus("SH", EXCHANGE_CLOSED));
    m_tasks->setCheckExchange(false);
    EXPECT_TRUE(isContinuousTrading(m_account, "SH", "600000"));
    m_tasks->setCheckExchange(true);
    EXPECT_FALSE(isContinuousTrading(m_account, "SH", "600000"));
    m_store->setData(testkit::makeExchangeStatus("SH", EXCHANGE_CONTINUOUS));
    EXPECT_TRUE(isContinuousTrading(m_account, "SH", "600000"));
    // The check is still on here. A null account, or one without data in the store, has no state
    // to ask and counts as trading, so missing data does not hold orders back.
    EXPECT_TRUE(isContinuousTrading(CAccountInfoPtr(), "SH", "600000"));
    EXPECT_TRUE(isContinuousTrading(testkit::makeAccountInfo(BROKER_TYPE_STOCK, "NOSTORE"), "SH", "600000"));
}

TEST_F(TradePricingTest, ScriptOrdersArePricedOrFailed) {
    installInstruments("SH", {instrument("SH", "600000", 0.01)});
    // The price of 5.0 lies outside the limits 9.0 to 11.0, so a rewritten price can be told from
    // one left alone.
    auto scriptOrder = [](const char* market, const char* code, int operation, int brokerPrice) {
        COrderInfoPtr o = boost::make_shared<COrderInfo>();
        o->m_strExchangeId = market;
        o->m_strInstrumentId = code;
        o->m_eOperationType = operation;
        o->m_eBrokerPriceType = brokerPrice;
        o->m_dPrice = 5.0;
        o->m_nErrorID = ORDER_ERROR_NONE;
        return o;
    };
    EXPECT_FALSE(prepareScriptOrder(COrderInfoPtr()));

    // DCE takes market orders, so the type is kept and the script's 5.0 is replaced by 0.
    COrderInfoPtr dce = prepareScriptOrder(scriptOrder("DCE", "m2605", OPT_OPEN_LONG, BROKER_PRICE_MARKET));
    EXPECT_EQ(0.0, dce->m_dPrice);
    EXPECT_EQ(BROKER_PRICE_MARKET, dce->m_eBrokerPriceType);

    // SH takes no market orders, so the price becomes the limit on the order's side, 11.0 for a
    // buy and 9.0 for a sell. The broker price type still stays at market, as the sell shows.
    COrderInfoPtr buy = prepareScriptOrder(scriptOrder("SH", "600000", OPT_BUY, BROKER_PRICE_MARKET));
    EXPECT_EQ(11.0, buy->m_dPrice) << "the instrument's upper limit";
    COrderInfoPtr sell = prepareScriptOrder(scriptOrder("SH", "600000", OPT_SELL, BROKER_PRICE_MARKET));
    EXPECT_EQ(9.0, sell->m_dPrice);
    EXPECT_EQ(BROKER_PRICE_MARKET, sell->m_eBrokerPriceType);

    // Unknown instrument: the order fails rather than going out as a market order.
    COrderInfoPtr unknown = prepareScriptOrder(scriptOrder("SH", "600999", OPT_BUY, BROKER_PRICE_MARKET));
    EXPECT_EQ("can not get instrument", unknown->m_strErrorMsg);
    // The error number has to be set along with the text, and the script's price of 5.0 is kept.
    EXPECT_NE(ORDER_ERROR_NONE, unknown->m_nErrorID);
    EXPECT_EQ(5.0, unknown->m_dPrice);

    // Fund operations get a price type of their own whatever the script asked for: it replaces
    // market on DCE and limit on SH.
    COrderInfoPtr fund = prepareScriptOrder(scriptOrder("DCE", "m2605", OPT_FUND_SUBSCRIBE, BROKER_PRICE_MARKET));
    EXPECT_EQ(BROKER_PRICE_FUND_SUBSCRIBE, fund->m_eBrokerPriceType);
    EXPECT_EQ(BROKER_PRICE_FUND_MERGE_SPLIT,
              prepareScriptOrder(scriptOrder("SH", "600000", OPT_FUND_SPLIT, BROKER_PRICE_LIMIT))->m_eBrokerPriceType);
}

}  // namespace
}  // namespace zavodurez
