// The order line of a sent order and its stale-quote warning: the quote's time of day against
// the exchange's clock (the gateway's plus the account's exchange delta) in the exchanges' zone,
// whatever the machine's zone, with the quote of the day before told apart.
#include <cstdlib>
#include <ctime>

#include <gtest/gtest.h>

#include "kit/LogCapture.h"
#include "recstore/records/CExchangeStatus.h"
#include "task/trade/TradeKit.h"
#include "toolbox/DateTime.h"
#include "toolbox/LogCenter.h"

namespace zavodurez {
namespace {

// The machine's zone for the scope, the earlier one back after it.
class ScopedZone {
public:
    explicit ScopedZone(const char* zone) {
        const char* old = std::getenv("TZ");
        m_had = old != nullptr;
        if (old) m_old = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ScopedZone() {
        if (m_had)
            setenv("TZ", m_old.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    bool m_had = false;
    std::string m_old;
};

class PriceTimeTest : public tradetest::TradeFixture {
protected:
    void setExchangeClock(int date, int time) { m_gateway->setNow(utils::d8_datetimeToSecond(date, time)); }
    COrderInfoPtr sentOrder() {
        COrderInfoPtr o = boost::make_shared<COrderInfo>();
        o->m_accountInfo = m_account;
        o->m_strInstrumentId = "600000";
        o->m_dPrice = 10.5;
        o->m_nOrderNum = 500;
        return o;
    }
};

TEST_F(PriceTimeTest, AStaleQuoteBeyondThirtySecondsIsNamedInTheMessage) {
    const char* const kMessage = "sent";
    struct Row {
        const char* what;
        const char* updateTime;
        int date, time;
        int priceType;
        const char* suffix;
        const char* line;  // a part of the order line
    } rows[] = {
        {"45 s old", "09:30:00", 20260302, 93045, PRICE_TYPE_ASK1, " 但报价所用行情已45秒未更新!",
         "delay = 45 : exchange second"},
        {"exactly 30 s", "09:30:00", 20260302, 93030, PRICE_TYPE_ASK1, "", "delay = 30 : "},
        {"the day before", "23:59:50", 20260303, 10, PRICE_TYPE_LATEST, "", "delay = 20 : "},
        {"an hour ahead", "10:30:00", 20260302, 93000, PRICE_TYPE_BID1, "", "delay = -3600 : "},
        {"one-digit hour", "9:30:00", 20260302, 93045, PRICE_TYPE_ASK1, "", ". price update = 9:30:00."},
        {"no time", "", 20260302, 93045, PRICE_TYPE_ASK1, "", ". price update = ."},
        {"midnight as zeros", "00:00:00", 20260302, 93045, PRICE_TYPE_ASK1, "", ". price update = 00:00:00."},
        {"not digits", "ab:cd:ef", 20260302, 93045, PRICE_TYPE_ASK1, "", ". price update = ab:cd:ef."},
        {"fixed price", "09:00:00", 20260302, 93045, PRICE_TYPE_FIX, "", ", 10.5000, 500, ."},
        {"limit price", "09:00:00", 20260302, 93045, PRICE_TYPE_LIMIT, "", ", 10.5000, 500, ."},
        {"own best price comes from the quote", "09:00:00", 20260302, 93045, PRICE_TYPE_OWN_BEST,
         " 但报价所用行情已1845秒未更新!", "delay = 1845"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        setExchangeClock(row.date, row.time);
        CCodeOrderParamPtr p = param("SH", "600000", OPT_BUY, 500);
        p->m_ePriceType = row.priceType;
        CPriceDataPtr quote = tradetest::ladderQuote("SH", "600000", 10.5);
        quote->m_strUpdateTime = row.updateTime;
        testkit::ScopedLogCapture log(utils::LOG_LEVEL_INFO);
        EXPECT_EQ(std::string(kMessage) + row.suffix,
                  logAndDealWithPriceTime(*p, quote, sentOrder(), boost::shared_ptr<TaskImp>(), kMessage));
        EXPECT_EQ(1, log.count(row.line)) << (log.lines().empty() ? "" : log.lines().back());
        EXPECT_EQ(1, log.count("[zavodurez::logAndDealWithPriceTime]  " + paramLogTag(*p) + " [order_async] : "));
    }
    setExchangeClock(20260303, 10);
    CCodeOrderParamPtr p = param("SH", "600000", OPT_BUY, 500);
    CPriceDataPtr quote = tradetest::ladderQuote("SH", "600000", 10.5);
    quote->m_strUpdateTime = "23:59:50";
    testkit::ScopedLogCapture log(utils::LOG_LEVEL_INFO);
    logAndDealWithPriceTime(*p, quote, sentOrder(), boost::shared_ptr<TaskImp>(), kMessage);
    EXPECT_EQ(1, log.count("(date_20260303, time_235950 - 86400)."));
    EXPECT_EQ("x", logAndDealWithPriceTime(*p, CPriceDataPtr(), sentOrder(), boost::shared_ptr<TaskImp>(), "x"));
    EXPECT_EQ("x", logAndDealWithPriceTime(*p, quote, COrderInfoPtr(), boost::shared_ptr<TaskImp>(), "x"));
    EXPECT_EQ(1u, log.lines().size()) << "no line without a quote or an order";
}

TEST_F(PriceTimeTest, TheExchangeClockIsTheGatewaysPlusTheAccountsDeltaInTheExchangeZone) {
    ScopedZone zone("America/New_York");
    boost::shared_ptr<CExchangeStatus> status = testkit::makeExchangeStatus("SH", EXCHANGE_CONTINUOUS);
    status->m_nTimeDelta = 40;
    m_store->setData(status);
    setExchangeClock(20260302, 93000);
    CCodeOrderParamPtr p = param("SH", "600000", OPT_BUY, 500);
    CPriceDataPtr quote = tradetest::ladderQuote("SH", "600000", 10.5);
    quote->m_strUpdateTime = "09:29:50";
    testkit::ScopedLogCapture log(utils::LOG_LEVEL_INFO);
    EXPECT_EQ("m 但报价所用行情已50秒未更新!", logAndDealWithPriceTime(*p, quote, sentOrder(), boost::shared_ptr<TaskImp>(), "m"));
    EXPECT_EQ(1, log.count("(date_20260302, time_93040 + 40)"));
}

TEST_F(PriceTimeTest, WithLoggingOffAStaleQuoteStillExtendsTheMessage) {
    setExchangeClock(20260302, 93100);
    CCodeOrderParamPtr p = param("SH", "600000", OPT_BUY, 500);
    CPriceDataPtr quote = tradetest::ladderQuote("SH", "600000", 10.5);
    const bool was = utils::logCenter()->logEnabled();
    utils::logCenter()->setLogEnabled(false);
    const std::string message = logAndDealWithPriceTime(*p, quote, sentOrder(), boost::shared_ptr<TaskImp>(), "m");
    utils::logCenter()->setLogEnabled(was);
    EXPECT_EQ("m 但报价所用行情已60秒未更新!", message);
}

TEST_F(PriceTimeTest, TimeTextsAsNumbers) {
    EXPECT_EQ(93045, timeTextToInt("09:30:45"));
    EXPECT_EQ(235959, timeTextToInt("23.59.59")) << "the separators may be anything";
    EXPECT_EQ(-1, timeTextToInt("9:30:45"));
    EXPECT_EQ(-1, timeTextToInt("09:3x:45"));
    EXPECT_EQ(0, timeTextToInt("00:00:00"));
}

}  // namespace
}  // namespace zavodurez
