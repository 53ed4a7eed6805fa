// The code helpers and the request-field rule, the login digest, secrets in log texts and
// the quote record a push is built from.
#include <cmath>
#include <limits>
#include <mutex>
#include <vector>

#include <gtest/gtest.h>

#include "Pricewell/DataSourceManager.h"
#include "Pricewell/LogText.h"
#include "Pricewell/MarketCodes.h"
#include "Pricewell/MdQuoterManager.h"
#include "recstore/RecordConstants.h"
#include "support/Wait.h"
#include "toolbox/Clock.h"
#include "toolbox/Digest.h"

using namespace pricewell;

TEST(MarketCodes, ExchangeAndMarketTables) {
    // backAgain starts from the mapped market, not from the exchange. Ten exchanges share WP, so
    // the way back cannot recover them and WP stays WP. Codes without a mapping pass through
    // unchanged, and case matters: "shfe" is not SHFE. SF is already a market, so it stays SF on
    // the way out and becomes SHFE on the way back.
    struct Row {
        const char* exchange;
        const char* market;     // exchangeToMarket(exchange)
        const char* backAgain;  // marketToExchange(market)
    } rows[] = {
        {"SHFE", "SF", "SHFE"}, {"DCE", "DF", "DCE"},   {"CZCE", "ZF", "CZCE"}, {"CFFEX", "IF", "CFFEX"},
        {"CME", "WP", "WP"},    {"NYBOT", "WP", "WP"},  {"CBOT", "WP", "WP"},   {"SGX", "WP", "WP"},
        {"NYMEX", "WP", "WP"},  {"IPE", "WP", "WP"},    {"MYX", "WP", "WP"},    {"TOCOM", "WP", "WP"},
        {"LME", "WP", "WP"},    {"HKIF", "WP", "WP"},   {"shfe", "shfe", "shfe"}, {"", "", ""},
        {"SH", "SH", "SH"},     {"SF", "SF", "SHFE"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.exchange);
        EXPECT_EQ(r.market, exchangeToMarket(r.exchange));
        EXPECT_EQ(r.backAgain, marketToExchange(exchangeToMarket(r.exchange)));
    }
}

TEST(MarketCodes, OnlyStringsAreTextAndOnlyIntegersArePlatforms) {
    bson::BSONObjBuilder nb;
    nb.append("market", 1).append("stock", "600000").appendNull("name");
    bson::BSONObj p = nb.obj();
    // The earlier content shows that a refused read leaves the output as it was, whether the field
    // has another type or is missing.
    std::string out = "kept";
    EXPECT_FALSE(readStringField(out, p, "market"));
    EXPECT_EQ("kept", out);
    EXPECT_FALSE(readStringField(out, p, "missing"));
    EXPECT_TRUE(readStringField(out, p, "stock"));
    EXPECT_EQ("600000", out);
    // The form that returns the text has no way to report a refusal, so a number and a null both
    // read as empty.
    EXPECT_EQ("", stringField(p, "market"));
    EXPECT_EQ("", stringField(p, "name"));

    // The BSON type decides, not the value: 10000.0 is whole but a double, and "10000" is a
    // string, so both give -1. A 64-bit integer is accepted when it fits an int. 5000000000 does
    // not, and must give -1 and not its low 32 bits, 705032704.
    struct Row {
        bson::BSONObj params;
        int platform;
    } rows[] = {
        {BSON("platform_id" << 10000), 10000},
        {BSON("platform_id" << 20001LL), 20001},
        {BSON("platform_id" << 10000.0), -1},
        {BSON("platform_id" << "10000"), -1},
        {bson::BSONObj(), -1},
        {BSON("platform_id" << 5000000000LL), -1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.params.jsonString());
        EXPECT_EQ(r.platform, platformIdOf(r.params));
    }
}

TEST(MarketCodes, TradingTimeByMarketAndTimeOfDay) {
    // Seconds since midnight: 9:15:00 is 33300.
    const auto at = [](int h, int m, int sec) { return h * 3600 + m * 60 + sec; };
    // Session ends are inclusive: 11:30:00 still trades and 11:30:01 does not. IF trades until
    // 15:15:00, while SH is already shut at 15:00:01. SF and INE have night hours, with SF shut at
    // 2:30:01. WP and an empty market count as trading even at 4:00.
    const struct {
        const char* market;
        int time;
        bool trading;
    } rows[] = {
        {"SH", at(9, 14, 59), false}, {"SH", at(9, 15, 0), true},   {"SZ", at(11, 30, 0), true},
        {"SZ", at(11, 30, 1), false}, {"SH", at(13, 0, 0), true},   {"SH", at(15, 0, 1), false},
        {"IF", at(15, 15, 0), true},  {"IF", at(15, 15, 1), false}, {"SF", at(8, 59, 59), false},
        {"DF", at(10, 0, 0), true},   {"ZF", at(13, 29, 0), false}, {"SF", at(21, 0, 0), true},
        {"INE", at(1, 0, 0), true},   {"SF", at(2, 30, 1), false},  {"SH", at(21, 30, 0), false},
        {"WP", at(4, 0, 0), true},    {"", at(4, 0, 0), true},
    };
    for (const auto& r : rows) EXPECT_EQ(r.trading, isInTradingTime(r.market, r.time)) << r.market << " " << r.time;
}

// The client set's watchdog: a market that had quotes and then none is told with the count of
// silent periods in a row (a quote sets it back), each event stops the watch until it is
// started again, and a quote older than the slow bound is told as too slow.
TEST(UpstreamWatchdog, SilenceIsCountedAndSlowQuotesTold) {
    se::DataHelper helper;
    // Guards events, which the callback fills while the test polls it through told().
    std::mutex mutex;
    std::vector<std::pair<int, int>> events;  // (event, count)
    helper.registerCallback([&](int event, const std::string& market, int count, int) {
        std::lock_guard<std::mutex> lock(mutex);
        EXPECT_EQ("SH", market);
        events.emplace_back(event, count);
    });
    const auto told = [&](std::size_t n) {
        return testsupport::waitUntil([&] {
            std::lock_guard<std::mutex> lock(mutex);
            return events.size() >= n;
        });
    };
    // Periods are in milliseconds: the silence period first, then the slow bound. With these
    // values the quotes stamped 0 bring no slow event, so the first three events are all silences.
    helper.setWatchPeriods(50, 0);
    helper.noteQuote("SH", 0);
    helper.startTimer();
    ASSERT_TRUE(told(1));
    EXPECT_FALSE(helper.timerStarted());
    // The event stopped the watch, so it has to be started again. No quote came in between, so the
    // next silence counts 2.
    helper.startTimer();
    ASSERT_TRUE(told(2));
    // This quote sets the count back, so the third event carries 1 and not 3.
    helper.noteQuote("SH", 0);
    helper.startTimer();
    ASSERT_TRUE(told(3));
    // A minute of allowed silence keeps that event out of the way. The quote 5000 ms old is then
    // past the 1000 ms bound and gives {1, 1}.
    helper.setWatchPeriods(60000, 1000);
    helper.startTimer();
    helper.noteQuote("SH", utils::currentMilliseconds());  // fresh: nothing
    helper.noteQuote("SH", utils::currentMilliseconds() - 5000);
    ASSERT_TRUE(told(4));
    std::lock_guard<std::mutex> lock(mutex);
    const std::vector<std::pair<int, int>> expected = {{0, 1}, {0, 2}, {0, 1}, {1, 1}};
    EXPECT_EQ(expected, events);
}

// An empty password stays empty, and a text of forty hex digits is taken as a digest already and
// passes unchanged. Others are hashed with SHA-1 into 40 hex digits, as the 41-character one
// shows.
TEST(UpstreamLogin, PasswordDigestRule) {
    const std::string forty(40, 'a');
    EXPECT_EQ("", loginPasswordDigest(""));
    EXPECT_EQ(forty, loginPasswordDigest(forty));
    EXPECT_EQ("a9644165c0f2e32161601551569ca460782fb56c", loginPasswordDigest("test"));
    EXPECT_EQ(40u, loginPasswordDigest(std::string(41, 'b')).size());
}

TEST(LogText, SecretsPrintAsStarsAtAnyDepth) {
    // The secrets sit at the top level, in an object inside an array, and in an object nested
    // within that, so masking only the top level would fail. Both "pass" and "password" are
    // masked, while user and investorId stay readable.
    bson::BSONObj p = BSON("user" << "desk" << "pass" << "abc" << "infos"
                                  << BSON_ARRAY(BSON("investorId" << "i1" << "password" << "s3cret")
                                                << BSON("nested" << BSON("password" << "deep"))));
    const std::string text = logText(p);
    EXPECT_EQ(std::string::npos, text.find("abc"));
    EXPECT_EQ(std::string::npos, text.find("s3cret"));
    EXPECT_EQ(std::string::npos, text.find("deep"));
    EXPECT_NE(std::string::npos, text.find("desk"));
    EXPECT_NE(std::string::npos, text.find("i1"));
    // Without this check, a text that simply dropped the secret fields would pass too.
    EXPECT_NE(std::string::npos, text.find("\"***\""));
}

namespace {
// Settlement 9.0 and pre-settlement 8.0 differ from the last prices and pre-closes used below, so
// a test can tell which source a field was filled from. The time ends in 123, the milliseconds
// expected in the record.
quoter::QuoterAllData quoteOf(double last, long long volume, double turnover) {
    quoter::QuoterAllData q;
    q.timeMs = 1767000000123LL;
    q.last = last;
    q.volume = volume;
    q.turnover = turnover;
    q.settlement = 9.0;
    q.preSettlement = 8.0;
    return q;
}
se::RPCStockCodeInfo infoOf(double preClose, int multiple = 1) {
    se::RPCStockCodeInfo i;
    i.code = "600000";
    i.name = "浦发银行";
    i.preClose = preClose;
    i.volumeMultiple = multiple;
    return i;
}
}  // namespace

TEST(QuoteRecord, StockMarketsTakeSettlementFromLastAndPreSettlementFromPreClose) {
    quoter::TSMetaInfo sh;
    sh.market = "SH";
    sh.stock = "600000";
    // The change is 10.5 - 10.0 = 0.5, and the ratio 0.5 / 10.0 = 0.05 is a fraction, not a
    // percentage. The average is turnover over volume, 1050 / 100 = 10.5. Settlement is the last
    // price, not the quote's 9.0.
    zavodurez::CPriceDataPtr d = MdQuoterManager::toPriceData(quoteOf(10.5, 100, 1050), sh, infoOf(10.0));
    EXPECT_DOUBLE_EQ(10.5, d->m_dSettlementPrice);
    EXPECT_DOUBLE_EQ(10.0, d->m_dPreSettlementPrice);
    EXPECT_DOUBLE_EQ(0.5, d->m_dPriceChange);
    EXPECT_DOUBLE_EQ(0.05, d->m_dChangeRatio);
    EXPECT_DOUBLE_EQ(10.5, d->m_dAveragePrice);
    EXPECT_EQ("SH", d->m_strExchangeID);
    EXPECT_EQ("浦发银行", d->m_strInstrumentName);
    EXPECT_EQ(123, d->m_nUpdateMillisec);
    EXPECT_FALSE(d->m_strTradingDay.empty());

    quoter::TSMetaInfo futures;
    futures.market = "SF";
    futures.stock = "cu2601";
    // A futures market keeps the quote's own settlement prices. The average also divides by the
    // volume multiple: 1050 / (10 * 5) = 21.
    d = MdQuoterManager::toPriceData(quoteOf(10.5, 10, 1050), futures, infoOf(10.0, 5));
    EXPECT_DOUBLE_EQ(9.0, d->m_dSettlementPrice);
    EXPECT_DOUBLE_EQ(8.0, d->m_dPreSettlementPrice);
    EXPECT_DOUBLE_EQ(21.0, d->m_dAveragePrice);
    EXPECT_EQ("SHFE", d->m_strExchangeID);
}

TEST(QuoteRecord, UnusableLastAndEmptyVolumeLeaveNoInfinityOrNaN) {
    quoter::TSMetaInfo sh;
    sh.market = "SH";
    // An unusable last price is replaced by the pre-close, so change and ratio are 0. With no
    // volume the average stays at INVALID_DOUBLE instead of dividing by zero. With a pre-close of
    // 0 the change is the whole 10.2, but the ratio is set to 0 and not to infinity.
    struct Row {
        const char* name;
        double last;
        long long volume;
        double preClose;
        double expectLast, expectChange, expectRatio;
        bool averageSet;
    } rows[] = {
        {"not a number", std::numeric_limits<double>::quiet_NaN(), 100, 10.0, 10.0, 0, 0, true},
        {"unset", zavodurez::INVALID_DOUBLE, 100, 10.0, 10.0, 0, 0, true},
        {"no volume", 10.2, 0, 10.0, 10.2, 0.2, 0.02, false},
        {"no pre-close", 10.2, 100, 0.0, 10.2, 10.2, 0, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        zavodurez::CPriceDataPtr d = MdQuoterManager::toPriceData(quoteOf(r.last, r.volume, 1020), sh, infoOf(r.preClose));
        EXPECT_DOUBLE_EQ(r.expectLast, d->m_dLastPrice);
        // A tolerance is needed because 10.2 - 10.0 is not exactly 0.2 in binary.
        EXPECT_NEAR(r.expectChange, d->m_dPriceChange, 1e-9);
        EXPECT_NEAR(r.expectRatio, d->m_dChangeRatio, 1e-9);
        // This holds for the unset average too, so INVALID_DOUBLE must itself be a finite number.
        EXPECT_TRUE(std::isfinite(d->m_dAveragePrice));
        EXPECT_EQ(r.averageSet, d->m_dAveragePrice != zavodurez::INVALID_DOUBLE);
    }
}
