// The order step of a time-sliced trade: whatever the parameters say about prices and limits,
// one limit order of the given volume at the quote's last price goes out, status 3, with the
// side, offset, entrust type and covered flag of the operation; the live-order scan only logs.
#include <gtest/gtest.h>

#include "kit/LogCapture.h"
#include "task/trade/TradeKit.h"
#include "toolbox/DateTime.h"

namespace zavodurez {
namespace {

using tradetest::mapOf;
using tradetest::mapOrder;

class TimeSlicedOrderTest : public tradetest::TradeFixture {
protected:
    // The time equals the gateway clock set in SetUp, so the quote has age zero and the message
    // carries no remark about stale prices. A test that wants an old quote overwrites the time
    // afterwards.
    CPriceDataPtr quoteAt(const std::string& market, const std::string& code, double last) {
        CPriceDataPtr q = tradetest::ladderQuote(market, code, last);
        q->m_strUpdateTime = "09:30:45";
        return q;
    }
    std::string slice(int volume, const CCodeOrderParam& p, const OrderMap& orders, const CPriceDataPtr& quote,
                      COrderInfoPtr& sent) {
        // Starts at the opposite value, so the check below passes only if the order step itself
        // reports the order as sent. The step runs without a task and with an empty callback, so
        // what is tested is the order it hands back and the message it returns.
        int next = TRADE_NEXT_WAIT;
        const std::string message =
            CCommonTradeFunc::plvtAlgorithmTrade(volume, p, orders, quote, TaskImpPtr(), TradeOrderCallback(), next, sent);
        EXPECT_EQ(TRADE_NEXT_SENT, next);
        return message;
    }
    void SetUp() override {
        // The base fixture goes first, because the next line already uses the gateway.
        TradeFixture::SetUp();
        m_gateway->setNow(utils::d8_datetimeToSecond(20260302, 93045));
    }
};

TEST_F(TimeSlicedOrderTest, OneLimitOrderAtTheLastPriceWithTheOperationsSideAndFlags) {
    // A copy, so that the changed account type stays out of the rows that use the fixture's own
    // account.
    CAccountInfoPtr credit = boost::make_shared<CAccountInfo>(*m_account);
    credit->m_nAccountType = 3;
    struct Row {
        const char* what;
        std::string market, code;
        int operation;
        CAccountInfoPtr account;
        int direction, entrust, covered;
        std::string unit;
    } rows[] = {
        {"stock buy", "SH", "600000", OPT_BUY, m_account, ENTRUST_BUY, entrustTypeOf(OPT_BUY, 0), COVERED_NO, ""},
        {"futures sell", "SHFE", "cu2605", OPT_SELL, m_account, ENTRUST_SELL, entrustTypeOf(OPT_SELL, 0), COVERED_NO,
         "手"},
        {"margin purchase on a credit account", "SH", "600000", OPT_FIN_BUY, credit, ENTRUST_BUY, 54, COVERED_NO, ""},
        {"short sale on a credit account", "SH", "600000", OPT_SLO_SELL, credit, ENTRUST_SELL, 55, COVERED_NO, ""},
        {"covered open", "SH", "10000001", OPT_OPTION_COVERED_OPEN, m_account, ENTRUST_SELL,
         entrustTypeOf(OPT_OPTION_COVERED_OPEN, 0), COVERED_YES, "手"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The parameter's total of 5000 differs from the slice of 500 on purpose: the order must
        // take its volume from the argument.
        CCodeOrderParamPtr p = tradetest::makeParam(row.account, row.market, row.code, row.operation, 5000);
        // Nothing of the parameter's own pricing or limits applies to a slice.
        p->m_ePriceType = PRICE_TYPE_LIMIT;
        p->m_dSuperPrice = 0.5;
        p->m_nMaxOrderTimes = 0;
        p->m_dCancelInterval = 12.0;
        p->m_strOrderText2 = "carried";
        p->m_nOrderValue3 = 33;
        COrderInfoPtr sent;
        const std::string message = slice(500, *p, OrderMap(), quoteAt(row.market, row.code, 10.5), sent);
        ASSERT_TRUE(sent);
        EXPECT_EQ(row.direction, sent->m_nDirection);
        EXPECT_EQ(offsetFlagOf(row.operation), sent->m_nOffsetFlag);
        EXPECT_EQ(row.entrust, sent->m_eEntrustType);
        EXPECT_EQ(row.covered, sent->m_eCoveredFlag);
        EXPECT_DOUBLE_EQ(10.5, sent->m_dPrice);
        EXPECT_EQ(BROKER_PRICE_LIMIT, sent->m_eBrokerPriceType);
        EXPECT_EQ(500, sent->m_nOrderNum);
        // The cancel interval, the order text and the order value are carried over to the order
        // unchanged, unlike the pricing fields set above.
        EXPECT_DOUBLE_EQ(12.0, sent->m_dCancelInterval);
        EXPECT_EQ(row.market, sent->m_strExchangeId);
        EXPECT_EQ(row.code, sent->m_strInstrumentId);
        // This compares pointers: the order must refer to the very account object of the
        // parameter, which tells the credit copy from the original.
        EXPECT_EQ(row.account, sent->m_accountInfo);
        EXPECT_EQ("carried", sent->m_strOrderText2);
        EXPECT_EQ(33, sent->m_nOrderValue3);
        // The price is printed with four decimals, and the volume is followed by a unit only in
        // the futures and option rows.
        EXPECT_EQ(paramLogTag(*p) + " 价格10.5000委托500" + row.unit + "!", message);
    }
}

TEST_F(TimeSlicedOrderTest, TheScanOnlyLogsAndAStaleQuoteIsNamed) {
    CCodeOrderParamPtr p = tradetest::makeParam(m_account, "SH", "600000", OPT_BUY, 1000);
    const std::string tag = paramLogTag(*p);
    testkit::ScopedLogCapture log(utils::LOG_LEVEL_DEBUG);
    COrderInfoPtr sent;
    slice(100, *p, OrderMap(), quoteAt("SH", "600000", 10.0), sent);
    EXPECT_TRUE(sent);
    // An empty order map counts as all complete, with an order number of 0.
    EXPECT_EQ(1, log.count(tag + " all complete = true, order num = 0"));
    EXPECT_EQ(1, log.count(tag + ", [order time : " + std::to_string(utils::d8_datetimeToSecond(20260302, 93045)) + "]"));

    // One of three still live: named, no "all complete" line, and the slice goes out anyway.
    const OrderMap three = mapOf({mapOrder(100, 100, false), mapOrder(100, 0, true), mapOrder(100, 100, false)});
    // Cleared so that the check below cannot pass on the order left over from the first call.
    sent.reset();
    slice(100, *p, three, quoteAt("SH", "600000", 10.0), sent);
    EXPECT_TRUE(sent);
    EXPECT_EQ(1, log.count(tag + " all complete = false, complete time zero order : "));
    // One capture spans both calls, so the count would rise to 2 if the second had logged the line
    // as well.
    EXPECT_EQ(1, log.count("all complete = true")) << "only the first call's";

    // A quote 45 s behind the exchange's clock.
    CPriceDataPtr stale = quoteAt("SH", "600000", 10.0);
    // 09:30:00 against a clock of 09:30:45 gives the 45 seconds in the message. Age adds a remark
    // but does not hold the order back: slice still expects it to be reported as sent.
    stale->m_strUpdateTime = "09:30:00";
    EXPECT_EQ(tag + " 价格10.0000委托100! 但报价所用行情已45秒未更新!", slice(100, *p, OrderMap(), stale, sent));
}

}  // namespace
}  // namespace zavodurez
