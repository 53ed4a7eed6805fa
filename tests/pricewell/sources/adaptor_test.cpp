// The quote adaptor: matching of quotes to subscriptions, the derived prices and the price
// check, status pushes, and the module's questions.
#include <cmath>

#include "SourcesKit.h"
#include "recstore/RecordConstants.h"
#include "support/LogLineCapture.h"

namespace {

using srctest::RecordingManager;
using zavodurez::INVALID_DOUBLE;

// A manager without a module: the adaptor alone over the futures lists.
struct AdaptorFixture : ::testing::Test {
    void make(const std::string& config = std::string()) {
        manager.reset(new RecordingManager(config, srctest::futuresCenter()));
        manager->init("20001", {});
    }
    void SetUp() override { make(); }
    mdquoter::VssAdaptorPtr adaptor() { return manager->adaptor(); }
    // Posts a quote and waits until the delivery thread has sent it.
    void post(const bson::BSONObj& message) {
        manager->postData(message, mdquoter::CVssManager::kQuoteKind);
        manager->drainDelivery();
    }
    srctest::RecordingManagerPtr manager;
};

TEST_F(AdaptorFixture, QuotesReachTheSubscriptionsOfTheirStockMetaIdAndPeriod) {
    adaptor()->subscribe(srctest::subscription("SHFE", "rb2405", 1010), 7, net::NetConnectionPtr());
    adaptor()->subscribe(srctest::subscription("SHFE", "rb2405", 1000), 8, net::NetConnectionPtr());
    adaptor()->subscribe(srctest::subscription("CZCE", "rb2405", 1010), 9, net::NetConnectionPtr());
    const bson::BSONObj data = BSON("m_strInstrumentID" << "rb2405" << "m_dLastPrice" << 3600.0);
    post(srctest::quoteMessage("SHFE", "rb2405", 1010, 0, data));
    ASSERT_EQ(manager->quotesOf(7).size(), 1u);
    EXPECT_TRUE(manager->quotesOf(8).empty());
    // Each subscriber sees its own market.
    EXPECT_EQ(manager->quotesOf(7)[0].doc["data"]["m_strExchangeID"].String(), "SHFE");
    ASSERT_EQ(manager->quotesOf(9).size(), 1u);
    EXPECT_EQ(manager->quotesOf(9)[0].doc["data"]["m_strExchangeID"].String(), "CZCE");
}

TEST_F(AdaptorFixture, AMistypedHeaderSendsNothing) {
    testsupport::ScopedLogCapture log(utils::LOG_LEVEL_WARN, mdquoter::kPricewellLogger);
    adaptor()->subscribe(srctest::subscription("SHFE", "rb2405", 1010), 7, net::NetConnectionPtr());
    const bson::BSONObj data = BSON("m_dLastPrice" << 3600.0);
    post(BSON("F" << BSON("M" << "SHFE" << "S" << "rb2405" << "I" << 1010 << "P" << 0) << "C" << BSON("data" << data)));
    post(BSON("F" << BSON("S" << "rb2405" << "I" << 1010 << "P" << 0LL) << "C" << BSON("data" << data)));
    EXPECT_TRUE(manager->quotesOf(7).empty());
    EXPECT_EQ(log.count("parse bson result error"), 2);
}

// The derived prices of one quote record: (instrument, market, last, volume, turnover, bid,
// ask) -> (last, change, ratio, average).
struct PriceCase {
    const char* name;
    const char* code;
    const char* mkt;
    double last, turnover;
    int volume;
    double bid, ask;
    double wantLast, wantChange, wantRatio, wantAverage;
};

TEST_F(AdaptorFixture, DerivedPrices) {
    const double U = INVALID_DOUBLE;
    const PriceCase cases[] = {
        {"change and ratio from the previous close", "rb2405", "SF", 3570, 0, 0, U, U, 3570, 70, 0.02, U},
        {"average divided by the multiplier", "rb2405", "SF", 3570, 714000, 20, U, U, 3570, 70, 0.02, 3570},
        {"ZF averages without the multiplier", "SR405", "ZF", 6060, 121200, 2, U, U, 6060, 60, 0.01, 60600},
        {"zero last takes the previous close", "rb2405", "SF", 0, 0, 0, U, U, 3500, 0, 0, U},
        {"unset last takes the previous close", "rb2405", "SF", U, 0, 0, U, U, 3500, 0, 0, U},
        {"combination: mean of bid and ask", "SP a&b", "SF", U, 0, 0, 10, 14, 12, 0, 0, U},
        {"combination: only the bid", "SP a&b", "SF", U, 0, 0, 10, U, 10, 0, 0, U},
        {"combination code starting with &", "&b", "SF", 0, 0, 0, 10, 14, 0, 0, 0, U},
        {"zero previous close: the change is the last", "zero", "SF", 5, 0, 0, U, U, 5, 5, U, U},
        {"unknown instrument keeps a zero last", "nosuch", "SF", 0, 0, 0, U, U, 0, 0, 0, U},
        {"unknown instrument: as without a previous close", "nosuch", "SF", 42, 0, 0, U, U, 42, 42, U, U},
    };
    for (const PriceCase& c : cases) {
        zavodurez::CPriceData r;
        r.m_strInstrumentID = c.code;
        r.m_dLastPrice = c.last;
        r.m_dTurnover = c.turnover;
        r.m_nVolume = c.volume;
        r.m_dBidPrice1 = c.bid;
        r.m_dAskPrice1 = c.ask;
        r.m_dChangeRatio = U;
        r.m_dAveragePrice = U;
        adaptor()->completePrices(r, c.mkt);
        EXPECT_DOUBLE_EQ(r.m_dLastPrice, c.wantLast) << c.name;
        EXPECT_DOUBLE_EQ(r.m_dPriceChange, c.wantChange) << c.name;
        EXPECT_DOUBLE_EQ(r.m_dChangeRatio, c.wantRatio) << c.name;
        EXPECT_DOUBLE_EQ(r.m_dAveragePrice, c.wantAverage) << c.name;
    }
}

TEST_F(AdaptorFixture, PriceCheck) {
    const std::pair<double, bool> cases[] = {{0, true},     {0.000009, true}, {-0.000009, true}, {1e21, true},
                                             {INVALID_DOUBLE, true}, {NAN, true}, {0.01, false}, {3500, false}, {-5, false}};
    for (const auto& c : cases) EXPECT_EQ(mdquoter::VssAdaptor::isWrongPrice(c.first), c.second) << c.first;
}

TEST_F(AdaptorFixture, AWrongPriceIsLoggedTwiceAndStillSent) {
    testsupport::ScopedLogCapture std(utils::LOG_LEVEL_WARN);
    testsupport::ScopedLogCapture own(utils::LOG_LEVEL_WARN, mdquoter::kPricewellLogger);
    adaptor()->subscribe(srctest::subscription("SHFE", "nosuch", 1010), 3, net::NetConnectionPtr());
    post(srctest::quoteMessage("SHFE", "nosuch", 1010, 0, BSON("m_strInstrumentID" << "nosuch" << "m_dLastPrice" << 0.0)));
    EXPECT_EQ(manager->quotesOf(3).size(), 1u);
    EXPECT_EQ(std.count("wrong price, SHFE, nosuch"), 1);
    EXPECT_EQ(own.count("wrong price, SHFE nosuch"), 1);
}

TEST_F(AdaptorFixture, ArbitrageCombinationsGoOutWithoutCompletion) {
    make("[arbitrage]\nstart=1\n");
    adaptor()->subscribe(srctest::subscription("SHFE", "SP a&b", 1010), 4, net::NetConnectionPtr());
    post(srctest::quoteMessage("SHFE", "SP a&b", 1010, 0, BSON("m_strInstrumentID" << "SP a&b" << "m_dLastPrice" << 0.0)));
    ASSERT_EQ(manager->quotesOf(4).size(), 1u);
    EXPECT_EQ(manager->quotesOf(4)[0].doc["data"]["m_dLastPrice"].Number(), 0.0);
}

TEST_F(AdaptorFixture, AStatusThatFoundNobodyIsToldOnceToTheFirstSubscriber) {
    manager->updateStatus(3);
    EXPECT_EQ(adaptor()->subscribeStatus(bson::BSONObj(), 11, net::NetConnectionPtr())["status"].Int(), 3);
    ASSERT_EQ(manager->replies().size(), 1u);
    EXPECT_EQ(manager->replies()[0].seq, 11);
    EXPECT_EQ(manager->replies()[0].doc["status"].Int(), 3);
    // Pushed once: a later subscriber hears only later changes.
    adaptor()->subscribeStatus(bson::BSONObj(), 12, net::NetConnectionPtr());
    EXPECT_EQ(manager->replies().size(), 1u);
    manager->updateStatus(0);
    EXPECT_EQ(manager->replies().size(), 2u);
    EXPECT_EQ(manager->replies()[1].doc["status"].Int(), 0);
}

TEST_F(AdaptorFixture, ALegStaysWantedWhileACombinationHoldsIt) {
    adaptor()->subscribe(srctest::subscription("SHFE", "SP rb2405&rb2410", 1010), 5, net::NetConnectionPtr());
    EXPECT_FALSE(adaptor()->isUnsubscribed("rb2405"));
    EXPECT_FALSE(adaptor()->isUnsubscribed("rb2410"));
    EXPECT_TRUE(adaptor()->isUnsubscribed("m2405"));
    adaptor()->unsubscribe(BSON("seq" << 5LL), 6, net::NetConnectionPtr());
    EXPECT_TRUE(adaptor()->isUnsubscribed("rb2405"));
    EXPECT_EQ(adaptor()->subscriptionCount(), 0u);
}

TEST_F(AdaptorFixture, UnsubscribeRemovesEverySubscriptionOfItsSeq) {
    testsupport::ScopedLogCapture log(utils::LOG_LEVEL_WARN, mdquoter::kPricewellLogger);
    adaptor()->subscribe(srctest::subscription("SHFE", "rb2405", 1010), 5, net::NetConnectionPtr());
    adaptor()->subscribe(srctest::subscription("SHFE", "rb2410", 1010), 5, net::NetConnectionPtr());
    adaptor()->subscribe(srctest::subscription("SHFE", "rb2410", 1010), 6, net::NetConnectionPtr());
    adaptor()->unsubscribe(BSON("seq" << 5), 9, net::NetConnectionPtr());
    EXPECT_EQ(log.count("parse unsubscribe request error"), 1);
    EXPECT_EQ(adaptor()->subscriptionCount(), 3u);
    adaptor()->unsubscribe(BSON("seq" << 5LL), 9, net::NetConnectionPtr());
    EXPECT_EQ(adaptor()->getSubscriptionList(), std::vector<std::string>{"rb2410"});
}

TEST_F(AdaptorFixture, ABadSubscriptionIsNotStored) {
    adaptor()->subscribe(BSON("market" << "SHFE" << "stock" << 5 << "metaId" << 1010), 5, net::NetConnectionPtr());
    adaptor()->subscribe(BSON("market" << "SHFE" << "stock" << "x" << "fields" << BSON_ARRAY(1)), 6, net::NetConnectionPtr());
    EXPECT_EQ(adaptor()->subscriptionCount(), 0u);
}

}  // namespace
