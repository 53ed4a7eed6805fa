// The second futures source: its code forms, the normalisation of a record's code, the
// trade-time test, the night and duplicate rules of its cache, and the answers from the cache.
#include "SourcesKit.h"
#include "Pricewell/ksvss/V8tFutureVss.h"
#include "mdapi/KingstarDepth.h"
#include "support/LogLineCapture.h"

namespace {

using mdquoter::v8tfuvss::V8tFutureVss;

// The vendor form has a "1" after the second character, and the local form is the code without
// that third character: SR405 and SR1405. In a spread both legs are changed, each by itself.
TEST(KsCodes, VendorAndLocalForms) {
    const struct {
        const char* local;
        const char* vendor;
    } cases[] = {
        {"SR405", "SR1405"},
        {"MA05", "MA105"},
        {"SPD SR905&SR909", "SPD SR1905&SR1909"},
    };
    // Each pair is tried in both directions, so the two functions must undo each other.
    for (const auto& c : cases) {
        EXPECT_EQ(V8tFutureVss::toVendorCode(c.local), c.vendor) << c.local;
        EXPECT_EQ(V8tFutureVss::toLocalCode(c.vendor), c.local) << c.vendor;
    }
    // Too short for a form: empty.
    for (const char* code : {"", "SR4", "a&b", "SPD SR9&SR909"}) EXPECT_EQ(V8tFutureVss::toVendorCode(code), "") << code;
    // The limits differ by the one character: MA05 with four is long enough for a vendor form,
    // while a local form needs five, as in MA105. One short leg makes the whole spread empty.
    for (const char* code : {"SR14", "SPD SR1905&SR19"}) EXPECT_EQ(V8tFutureVss::toLocalCode(code), "") << code;
}

// The place of the "1" is counted and not found by looking for letters: 000001 becomes 00, 1,
// 0001. The market is compared as the client names it, so ZF is left alone.
TEST(KsCodes, OnlySzAndCzceCodesAreConverted) {
    const struct {
        const char* market;
        const char* code;
        const char* sent;
    } cases[] = {{"CZCE", "SR405", "SR1405"}, {"SZ", "000001", "0010001"}, {"CZCE", "SR4", "SR4"},
                 {"SHFE", "rb2405", "rb2405"}, {"ZF", "SR405", "SR405"}, {"", "SR405", "SR405"}};
    // Where toVendorCode() has no form to give, the code goes out as it came: SR4 stays SR4 and
    // does not become empty.
    for (const auto& c : cases) EXPECT_EQ(V8tFutureVss::vendorCodeOf(c.market, c.code), c.sent) << c.market << " " << c.code;
}

// Trade times of the fixture: "sf" and "df" all day, "zf" 08:35:00 to 15:00:00, no other market.
const char* const kSettings =
    "[validTimeInterval]\nsleepTime=3600\n[tradetime]\nsf_start=0\nsf_end=235959\ndf_start=0\ndf_end=235959\n"
    "zf_start=83500\nzf_end=150000\n";

// Runs the module under a manager that records its replies. Tests tell their subscriptions apart
// by seq, the key under which quotes() and cacheAnswers() look replies up.
struct KsSourceFixture : ::testing::Test {
    void SetUp() override {
        manager.reset(new srctest::RecordingManager(kSettings, srctest::futuresCenter()));
        // The module is fetched from the manager after this, by the type that the name v8tfuvss
        // stands for.
        manager->init("20003", {{"20003", "v8tfuvss"}});
        module = boost::dynamic_pointer_cast<V8tFutureVss>(manager->firstModule());
        // A fatal failure here skips the test's body, but TearDown() still runs, and the manager
        // it stops is already set.
        ASSERT_TRUE(module);
    }
    void TearDown() override { manager->stop(); }
    // The connection is null because replies are read from the manager and not from a network
    // client.
    void subscribe(const std::string& market, const std::string& stock, int metaId, long long seq) {
        manager->subscribe(srctest::subscription(market, stock, metaId), seq, net::NetConnectionPtr());
    }
    void unsubscribe(long long seq) { manager->unsubscribe(BSON("seq" << seq), 0, net::NetConnectionPtr()); }
    void feed(const std::string& text) {
        module->handleVdeRawData(mdquoter::v8tfuvss::KsDepthRecordPtr(
            new KingstarAPI::CThostFtdcDepthMarketDataField(mdapi::widenDepth(srctest::depth(text)))));
        // The worker is drained before the delivery, as its results are what gets delivered. After
        // feed() the replies are in place and a test can check at once, even that nothing came.
        module->drainWorker();
        manager->drainDelivery();
    }
    std::vector<bson::BSONObj> quotes(long long seq) {
        std::vector<bson::BSONObj> out;
        for (const srctest::Reply& r : manager->quotesOf(seq)) out.push_back(r.doc["data"].Obj());
        return out;
    }
    // Answers from the cache are told from published quotes by their "F" field.
    std::vector<bson::BSONObj> cacheAnswers(long long seq) {
        std::vector<bson::BSONObj> out;
        for (const srctest::Reply& r : manager->replies())
            if (r.seq == seq && r.doc.hasField("F")) out.push_back(r.doc);
        return out;
    }
    srctest::RecordingManagerPtr manager;
    boost::shared_ptr<V8tFutureVss> module;
};

// The trading day is fixed, so records made here differ in time within one day, down to the
// millisecond.
std::string rb(const std::string& time, double last, int ms = 0) {
    return "InstrumentID=rb2405,ExchangeID=SHFE,TradingDay=20261229,UpdateTime=" + time +
           ",UpdateMillisec=" + std::to_string(ms) + ",LastPrice=" + std::to_string(last);
}

TEST_F(KsSourceFixture, ARecordIsPublishedUnderItsLocalCode) {
    const struct {
        const char* record;
        const char* market;
        const char* stock;
    } cases[] = {
        // The exchange's code comes from the vendor's when the record has none.
        {"InstrumentID=SR1405,ExchangeID=CZCE,UpdateTime=10:00:00,LastPrice=6010", "CZCE", "SR405"},
        {"InstrumentID=rb2405,ExchangeID=SHFE,UpdateTime=10:00:00,LastPrice=3600", "SHFE", "rb2405"},
        // A code the lists do not know, whose local form they know.
        {"InstrumentID=m21405,ExchangeID=DCE,ExchangeInstID=m21405,UpdateTime=10:00:00,LastPrice=3010", "DCE",
         "m2405"},
    };
    // The cases get seq 1, 2 and 3; the checks after the loop use 1 for SR405.
    long long seq = 0;
    for (const auto& c : cases) {
        subscribe(c.market, c.stock, 1010, ++seq);
        feed(c.record);
        std::vector<bson::BSONObj> q = quotes(seq);
        ASSERT_EQ(q.size(), 1u) << c.record;
        EXPECT_EQ(q[0]["m_strExchangeInstID"].String(), c.stock);
        EXPECT_EQ(q[0]["m_strInstrumentID"].String(), c.stock);
        // The cache is asked by the local code: m21405 loses its third character and is found as
        // m2405.
        EXPECT_TRUE(module->cached(c.stock));
    }
    EXPECT_EQ(quotes(1)[0]["m_strInstrumentName"].String(), "白糖405");
    // The change is the local code's.
    EXPECT_DOUBLE_EQ(quotes(1)[0]["m_dPriceChange"].Number(), 10);
}

TEST_F(KsSourceFixture, TheTradeTimeTestAlwaysApplies) {
    subscribe("CZCE", "SR405", 1010, 1);
    // Outside "zf"'s hours, a time that is no time, a vendor code too short for a local form.
    feed("InstrumentID=SR1405,ExchangeID=CZCE,UpdateTime=15:30:00,LastPrice=6010");
    // A malformed time is dropped and not read as some other time.
    feed("InstrumentID=SR1405,ExchangeID=CZCE,UpdateTime=10-00-00,LastPrice=6010");
    feed("InstrumentID=SR14,ExchangeID=CZCE,UpdateTime=10:00:00,LastPrice=6010");
    // Here code and time are good, and the price that is not a number is enough to drop the
    // record.
    feed("InstrumentID=SR1405,ExchangeID=CZCE,UpdateTime=10:00:00,LastPrice=nan");
    EXPECT_TRUE(quotes(1).empty());
    EXPECT_FALSE(module->cached("SR405"));
    // One second inside the limit of 15:00:00. That it comes through shows the subscription was in
    // order while the records above were dropped.
    feed("InstrumentID=SR1405,ExchangeID=CZCE,UpdateTime=14:59:59,LastPrice=6010");
    EXPECT_EQ(quotes(1).size(), 1u);
}

// The limit itself does not move: 20:55:00 stays on its day and 20:55:01 goes back. Times after
// midnight stay as well.
TEST_F(KsSourceFixture, NightRecordsAfter2055GoBackADay) {
    const struct {
        const char* time;
        int hhmmss;
        bool moved;
    } cases[] = {{"20:55:00", 205500, false}, {"20:55:01", 205501, true}, {"16:30:00", 163000, false},
                 {"23:59:59", 235959, true}, {"00:30:00", 3000, false}};
    long long seq = 10;
    for (const auto& c : cases) {
        // Each case alone: its two subscriptions end, and the cache entry with them.
        subscribe("SHFE", "rb2405", 1010, ++seq);
        // The 500 ms must survive the move, so they are part of the expected time.
        feed(rb(c.time, 3600, 500));
        // Made after the record, so that it is answered from the cache, whose "G" carries the time
        // in milliseconds.
        subscribe("SHFE", "rb2405", 1000, ++seq);
        std::vector<bson::BSONObj> a = cacheAnswers(seq);
        ASSERT_EQ(a.size(), 1u) << c.time;
        // For 20:55:01 the expected time is 20:55:01.500 on the 28th, 86,400,000 ms before the
        // same time on the 29th.
        const long long want =
            utils::timeToMilliseconds(20261229, c.hhmmss) + 500 - (c.moved ? utils::kSecondsPerDay * 1000 : 0);
        EXPECT_EQ(a[0]["C"]["G"].Long(), want) << c.time;
        // Without this the cases would disturb each other: 23:59:59 moved to the 28th is older
        // than 16:30:00 of the 29th and would be dropped.
        unsubscribe(seq - 1);
        unsubscribe(seq);
        EXPECT_FALSE(module->cached("rb2405"));
    }
}

TEST_F(KsSourceFixture, OnlyANewerRecordReplacesTheCachedOne) {
    testsupport::ScopedLogCapture log(utils::LOG_LEVEL_INFO, mdquoter::kPricewellLogger);
    subscribe("SHFE", "rb2405", 1010, 1);
    feed(rb("10:00:00", 3600));
    // The same time with another price, then an older one: both dropped.
    feed(rb("10:00:00", 3601));
    // One millisecond older than the cached record, though its millisecond field is the larger:
    // the whole time is compared.
    feed(rb("09:59:59", 3602, 999));
    ASSERT_EQ(quotes(1).size(), 1u);
    EXPECT_EQ(log.count("wrong data time"), 2);
    // One millisecond newer is enough.
    feed(rb("10:00:00", 3603, 1));
    ASSERT_EQ(quotes(1).size(), 2u);
    EXPECT_EQ(quotes(1)[1]["m_dLastPrice"].Number(), 3603);
}

TEST_F(KsSourceFixture, ASubscriptionIsAnsweredFromTheCacheUnderTheLocalCode) {
    // This subscription comes before the record and so gets it as a published quote; those in the
    // loop come after it and are answered from the cache.
    subscribe("CZCE", "SR405", 1010, 1);
    // 1e300 is a finite number but too large for any integer type. The record is still taken, and
    // its other fields are sent as usual.
    feed("InstrumentID=SR1405,ExchangeID=CZCE,UpdateTime=10:00:00,LastPrice=6010,OpenInterest=1e300,"
         "BidPrice1=6009,BidVolume1=4,AskPrice1=6011,AskVolume1=6");
    const struct {
        int metaId;
        const char* body;
    } cases[] = {{1000, "0"}, {1004, "0"}, {1005, "1"}, {1010, "data"}};
    // The loop hands out 11 to 14 for 1000, 1004, 1005 and 1010 in this order, and the checks
    // after it rely on that.
    long long seq = 10;
    for (const auto& c : cases) {
        subscribe("CZCE", "SR405", c.metaId, ++seq);
        std::vector<bson::BSONObj> a = cacheAnswers(seq);
        ASSERT_EQ(a.size(), 1u) << c.metaId;
        // "F" repeats what the client asked for: its own market name CZCE, the local code and the
        // metaId.
        EXPECT_EQ(a[0]["F"]["S"].String(), "SR405") << c.metaId;
        EXPECT_EQ(a[0]["F"]["M"].String(), "CZCE");
        EXPECT_EQ(a[0]["F"]["I"].Int(), c.metaId);
        EXPECT_TRUE(a[0]["C"].Obj().hasField(c.body)) << c.metaId;
    }
    // An open interest no count holds is sent as 0.
    EXPECT_EQ(cacheAnswers(11)[0]["C"]["3"].Int(), 0);
    // For 1004 the field "0" is an array, and its first element is the best bid, BidPrice1.
    EXPECT_EQ(cacheAnswers(12)[0]["C"]["0"].Array()[0].Number(), 6009);
    EXPECT_EQ(cacheAnswers(14)[0]["C"]["data"]["m_strExchangeInstID"].String(), "SR405");
    // Not cached: no answer.
    subscribe("SHFE", "rb2405", 1000, 20);
    EXPECT_TRUE(cacheAnswers(20).empty());
}

}  // namespace
