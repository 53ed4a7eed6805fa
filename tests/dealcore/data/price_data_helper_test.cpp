// Order prices from the quote ladders with their fall-backs, the placeholder upper limit, the
// limit check, raw rungs, volumes in shares, quote times and last prices.
#include <cfloat>
#include <string>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "Dealcore/base/data/helpers/instruments/CPriceDataHelper.h"
#include "recstore/records/CInstrumentDetail.h"
#include "recstore/records/CPriceData.h"
#include "kit/store/StoreFixture.h"
#include "kit/LogCapture.h"
#include "toolbox/DateTime.h"

namespace zavodurez {

namespace {

using testkit::ScopedLogCapture;

const int OP_BUY = 0;   // open long
const int OP_SELL = 1;  // close yesterday long
const char* const LIMIT_LOG = "greater than upperLimitPrice";

// A stock quote with every rung, the last price and the previous close missing.
CPriceDataPtr emptyQuote(const std::string& market = "SH", const std::string& code = "600000") {
    CPriceDataPtr q = boost::make_shared<CPriceData>();
    q->m_strExchangeID = market;
    q->m_strInstrumentID = code;
    for (double* p : {&q->m_dAskPrice1, &q->m_dAskPrice2, &q->m_dAskPrice3, &q->m_dAskPrice4, &q->m_dAskPrice5,
                      &q->m_dBidPrice1, &q->m_dBidPrice2, &q->m_dBidPrice3, &q->m_dBidPrice4, &q->m_dBidPrice5})
        *p = 0.0;
    q->m_dLastPrice = 0.0;
    q->m_dPreClosePrice = 0.0;
    q->m_dUpperLimitPrice = 20.0;
    q->m_dLowerLimitPrice = 5.0;
    return q;
}

TEST(PriceLadderTest, RungFallsBackTowardLevelOneThenLastThenPreClose) {
    CPriceDataPtr q = emptyQuote();
    q->m_dAskPrice2 = 10.5;
    EXPECT_DOUBLE_EQ(10.5, CPriceDataHelper::getPrice(q, 2, OP_BUY));
    q->m_dAskPrice2 = 0.0;
    q->m_dLastPrice = 10.2;
    q->m_dPreClosePrice = 10.1;
    EXPECT_DOUBLE_EQ(10.2, CPriceDataHelper::getPrice(q, 2, OP_BUY));
    q->m_dLastPrice = INVALID_DOUBLE;
    EXPECT_DOUBLE_EQ(10.1, CPriceDataHelper::getPrice(q, 2, OP_BUY));
    q->m_dPreClosePrice = INVALID_DOUBLE;
    EXPECT_EQ(INVALID_DOUBLE, CPriceDataHelper::getPrice(q, 2, OP_BUY));
    EXPECT_EQ(INVALID_DOUBLE, CPriceDataHelper::getPrice(CPriceDataPtr(), 2, OP_BUY));
}

TEST(PriceLadderTest, EachTypeStartsAtItsRung) {
    CPriceDataPtr q = emptyQuote();
    const double asks[] = {11.1, 11.2, 11.3, 11.4, 11.5};
    const double bids[] = {10.9, 10.8, 10.7, 10.6, 10.5};
    double* askRungs[] = {&q->m_dAskPrice1, &q->m_dAskPrice2, &q->m_dAskPrice3, &q->m_dAskPrice4, &q->m_dAskPrice5};
    double* bidRungs[] = {&q->m_dBidPrice1, &q->m_dBidPrice2, &q->m_dBidPrice3, &q->m_dBidPrice4, &q->m_dBidPrice5};
    for (int i = 0; i < 5; ++i) {
        *askRungs[i] = asks[i];
        *bidRungs[i] = bids[i];
    }
    q->m_dLastPrice = 11.0;
    struct Case {
        int type;
        int operation;
        double expected;
    } cases[] = {
        {0, OP_BUY, 11.5},  {1, OP_BUY, 11.4},  {2, OP_BUY, 11.3},  {3, OP_BUY, 11.2},  {4, OP_BUY, 11.1},
        {5, OP_BUY, 11.0},  {6, OP_BUY, 10.9},  {7, OP_BUY, 10.8},  {8, OP_BUY, 10.7},  {9, OP_BUY, 10.6},
        {10, OP_BUY, 10.5}, {13, OP_BUY, 10.9}, {13, OP_SELL, 11.1}, {14, OP_BUY, 11.1}, {14, OP_SELL, 10.9},
        {11, OP_BUY, 11.0}, {99, OP_BUY, 11.0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(c.expected, CPriceDataHelper::getPrice(q, c.type, c.operation)) << "type " << c.type;
}

TEST(PriceLadderTest, PlaceholderUpperLimitTakesTheAskLadderButLowerLimitIsKept) {
    CPriceDataPtr q = emptyQuote();
    q->m_dAskPrice3 = 12.0;
    q->m_dBidPrice4 = 9.0;
    q->m_dUpperLimitPrice = 100000.0;
    EXPECT_DOUBLE_EQ(12.0, CPriceDataHelper::getPrice(q, 12, OP_BUY));
    q->m_dUpperLimitPrice = 100000.00009;
    EXPECT_DOUBLE_EQ(12.0, CPriceDataHelper::getPrice(q, 12, OP_BUY));
    q->m_dUpperLimitPrice = 22.0;
    EXPECT_DOUBLE_EQ(22.0, CPriceDataHelper::getPrice(q, 12, OP_BUY));

    EXPECT_DOUBLE_EQ(5.0, CPriceDataHelper::getPrice(q, 12, OP_SELL));
    q->m_dLowerLimitPrice = 100000.0;
    EXPECT_DOUBLE_EQ(100000.0, CPriceDataHelper::getPrice(q, 12, OP_SELL));
    q->m_dLowerLimitPrice = 0.0;
    EXPECT_DOUBLE_EQ(9.0, CPriceDataHelper::getPrice(q, 12, OP_SELL));
}

TEST(PriceLadderTest, LimitTypeOnFuturesAndStockConnectIsZeroWithoutLog) {
    ScopedLogCapture log(utils::LOG_LEVEL_ERROR);
    for (const char* market : {"IF", "SHFE", "HGT"}) {
        CPriceDataPtr q = emptyQuote(market, "x");
        q->m_dUpperLimitPrice = 1.0;  // 0.0 would otherwise be outside the band
        EXPECT_DOUBLE_EQ(0.0, CPriceDataHelper::getPrice(q, 12, OP_BUY)) << market;
    }
    EXPECT_EQ(0, log.count(LIMIT_LOG));
}

TEST(PriceLadderTest, PriceOutsideTheLimitsIsLoggedAndReturned) {
    CPriceDataPtr q = emptyQuote();
    struct Case {
        double last;
        bool logged;
    } cases[] = {{20.00001, false}, {20.0001, true}, {4.99999, false}, {4.9999, true}};
    for (const Case& c : cases) {
        ScopedLogCapture log(utils::LOG_LEVEL_ERROR);
        q->m_dLastPrice = c.last;
        EXPECT_DOUBLE_EQ(c.last, CPriceDataHelper::getPrice(q, 5, OP_BUY));
        EXPECT_EQ(c.logged ? 1 : 0, log.count("[zavodurez::CPriceDataHelper::getPrice] Price:")) << c.last;
    }
}

TEST(PriceLadderTest, OriginPriceHasNoFallback) {
    CPriceDataPtr q = emptyQuote();
    q->m_dAskPrice1 = 11.0;
    q->m_dBidPrice1 = 10.0;
    q->m_dLastPrice = 10.5;
    EXPECT_DOUBLE_EQ(0.0, CPriceDataHelper::getOriginPrice(q, 0, OP_BUY));
    EXPECT_DOUBLE_EQ(10.5, CPriceDataHelper::getOriginPrice(q, 5, OP_BUY));
    EXPECT_DOUBLE_EQ(10.0, CPriceDataHelper::getOriginPrice(q, 13, OP_BUY));
    EXPECT_DOUBLE_EQ(10.0, CPriceDataHelper::getOriginPrice(q, 14, OP_SELL));
    for (int type : {11, 12, 15}) EXPECT_EQ(INVALID_DOUBLE, CPriceDataHelper::getOriginPrice(q, type, OP_BUY)) << type;
    EXPECT_EQ(INVALID_DOUBLE, CPriceDataHelper::getOriginPrice(CPriceDataPtr(), 0, OP_BUY));
    EXPECT_DOUBLE_EQ(7.7, CPriceDataHelper::getPriceAndFix(q, 11, OP_BUY, 7.7));
    EXPECT_DOUBLE_EQ(11.0, CPriceDataHelper::getPriceAndFix(q, 4, OP_BUY, 7.7));
}

TEST(PriceLadderTest, KeyJoinsPlatformMarketAndCode) {
    EXPECT_EQ("10001____SH____600000", CPriceDataHelper::genKey(10001, "SH", "600000"));
}

TEST(QuoteTimeTest, SeparatorsAreIgnoredAndAnEmptyDayIsTheEpoch) {
    CPriceDataPtr plain = emptyQuote();
    plain->m_strTradingDay = "20260105";
    plain->m_strUpdateTime = "093005";
    CPriceDataPtr separated = emptyQuote();
    separated->m_strTradingDay = "2026-01-05";
    separated->m_strUpdateTime = "09:30:05";
    EXPECT_EQ(CPriceDataHelper::toUpdateSecond(plain), CPriceDataHelper::toUpdateSecond(separated));
    EXPECT_EQ(utils::d8_datetimeToSecond(20260105, 93005), CPriceDataHelper::toUpdateSecond(plain));
    separated->m_strTradingDay.clear();
    EXPECT_EQ(utils::d8_datetimeToSecond(19700101, 93005), CPriceDataHelper::toUpdateSecond(separated));
    EXPECT_EQ(0, CPriceDataHelper::toUpdateSecond(CPriceDataPtr()));
}

TEST(QuoteTimeTest, NightQuoteCountsOnTheDayBefore) {
    const int morning = static_cast<int>(utils::d8_datetimeToSecond(20260105, 100000));
    const int night = static_cast<int>(utils::d8_datetimeToSecond(20260105, 210000));
    EXPECT_FALSE(CPriceDataHelper::isNewPriceSecond(morning, night));
    EXPECT_TRUE(CPriceDataHelper::isNewPriceSecond(night, morning));
    EXPECT_TRUE(CPriceDataHelper::isNewPriceSecond(morning, morning + 1));
    EXPECT_FALSE(CPriceDataHelper::isNewPriceSecond(morning, morning));
}

class PriceCentreTest : public testkit::StoreFixture {
protected:
    void TearDown() override {
        m_dataCenter->setInstrumentDetail({"SH", "SZ", "HGT"}, {});
        StoreFixture::TearDown();
    }
    void addInstrument(const std::string& market, const std::string& code, int multiple, double preClose) {
        CInstrumentDetailPtr d = boost::make_shared<CInstrumentDetail>();
        d->m_strExchangeID = market;
        d->m_strInstrumentID = code;
        d->m_nVolumeMultiple = multiple;
        d->m_dPreClose = preClose;
        m_dataCenter->setInstrumentDetail({market}, {d});
    }
};

TEST_F(PriceCentreTest, RealVolumeByMarketAndCode) {
    addInstrument("HGT", "00700", 100, 300.0);
    struct Case {
        const char* market;
        const char* code;
        int expected;
    } cases[] = {{"SZ", "131810", 50}, {"SZ", "131990", 500}, {"SH", "204001", 50}, {"SH", "600000", 500},
                 {"SZ", "000001", 500}, {"IF", "IF2601", 5},  {"HGT", "00700", 500}, {"HGT", "09999", 5}};
    for (const Case& c : cases) {
        CPriceDataPtr q = emptyQuote(c.market, c.code);
        q->m_nVolume = 5;
        EXPECT_EQ(c.expected, CPriceDataHelper::toRealVolume(q)) << c.market << " " << c.code;
    }
    EXPECT_EQ(0, CPriceDataHelper::toRealVolume(CPriceDataPtr()));
}

TEST_F(PriceCentreTest, LastPriceFallsBackToPreviousCloses) {
    addInstrument("SH", "600000", 1, 9.9);
    EXPECT_DOUBLE_EQ(9.9, CPriceDataHelper::getLastPrice(10001, "SH", "600000"));  // no quote
    EXPECT_DOUBLE_EQ(0.0, CPriceDataHelper::getLastPrice(10001, "SH", "600001"));  // nothing known

    CPriceDataPtr q = emptyQuote();
    q->m_dLastPrice = 10.3;
    m_gateway->setQuote(10001, "SH", "600000", q);
    EXPECT_DOUBLE_EQ(10.3, CPriceDataHelper::getLastPrice(10001, "SH", "600000"));
    q->m_dLastPrice = 0.0;
    q->m_dPreClosePrice = 10.0;
    EXPECT_DOUBLE_EQ(10.0, CPriceDataHelper::getLastPrice(10001, "SH", "600000"));
    q->m_dPreClosePrice = INVALID_DOUBLE;
    EXPECT_DOUBLE_EQ(9.9, CPriceDataHelper::getLastPrice(10001, "SH", "600000"));
    m_gateway->setQuote(10001, "SH", "600002", q);
    EXPECT_DOUBLE_EQ(0.0, CPriceDataHelper::getLastPrice(10001, "SH", "600002"));
}

}  // namespace
}  // namespace zavodurez
