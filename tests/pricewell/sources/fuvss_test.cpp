// The futures source's record path: the checks, the cache step, the quote records, the
// combinations, the answers from the cache; and its time windows.
#include <cmath>

#include "SourcesKit.h"
#include "Pricewell/fuvss/FutureVss.h"
#include "recstore/RecordConstants.h"
#include "support/LogLineCapture.h"
#include "toolbox/Clock.h"

namespace {

using mdquoter::fuvss::FutureVss;
using zavodurez::INVALID_DOUBLE;

// The text ends inside [validTimeInterval], so plain keys appended to it, such as startTime in the
// window tests, land in that section. Settings for another section must open with their own
// header.
const char* const kQuiet = "[validTimeInterval]\nsleepTime=3600\n";

// Drives one FutureVss through a manager that records what it sends. The seq given to subscribe()
// is the key by which quotesOf() and cacheAnswers() later pick out one subscriber's replies.
struct SourceFixture : ::testing::Test {
    // SetUp() has already run this with the filter off, so a test that calls it again works with a
    // new manager and module, and must subscribe afresh.
    void make(const std::string& extra) {
        manager.reset(new srctest::RecordingManager(kQuiet + extra, srctest::futuresCenter()));
        manager->init("20001", {{"20001", "fuvss"}});
        module = boost::dynamic_pointer_cast<FutureVss>(manager->firstModule());
        ASSERT_TRUE(module);
    }
    void SetUp() override { make("[setting]\nisFilter=0\n"); }
    void TearDown() override { manager->stop(); }
    void subscribe(const std::string& market, const std::string& stock, int metaId, long long seq) {
        manager->subscribe(srctest::subscription(market, stock, metaId), seq, net::NetConnectionPtr());
    }
    // Hands a record over as a client does and waits until it went as far as it goes.
    void feed(const std::string& text) {
        // The drains follow the record's way: the module's worker first, then the manager's
        // delivery. In the other order the delivery could look empty while the worker still held
        // the record, and the checks after feed() would race with it.
        module->handleVdeRawData(mdquoter::fuvss::DepthRecordPtr(new CThostFtdcDepthMarketDataField(srctest::depth(text))));
        module->drainWorker();
        manager->drainDelivery();
    }
    bson::BSONObj lastQuote(long long seq) {
        std::vector<srctest::Reply> q = manager->quotesOf(seq);
        return q.empty() ? bson::BSONObj() : q.back().doc["data"].Obj();
    }
    std::vector<srctest::Reply> cacheAnswers(long long seq) {
        std::vector<srctest::Reply> out;
        // An answer from the cache keeps its content under "C", while a live push has "data" at
        // the top level. Testing for "C" separates the two for a subscriber that received both.
        for (const srctest::Reply& r : manager->replies())
            if (r.seq == seq && r.doc.hasField("C")) out.push_back(r);
        return out;
    }
    srctest::RecordingManagerPtr manager;
    boost::shared_ptr<FutureVss> module;
};

// Callers may append further fields to the returned text. A field given twice counts with its
// later value: the unusable-record cases add BidPrice1=nan after BidPrice1=3599 and expect the
// record to be dropped. std::to_string turns NAN into text as well, so bad prices can go through
// the same helper.
std::string rb(const std::string& time, double last, double settlement = 3555, int ms = 0,
               const std::string& day = "20261228") {
    return "InstrumentID=rb2405,ExchangeID=SHFE,TradingDay=" + day + ",UpdateTime=" + time +
           ",UpdateMillisec=" + std::to_string(ms) + ",LastPrice=" + std::to_string(last) +
           ",SettlementPrice=" + std::to_string(settlement) + ",BidPrice1=3599,AskPrice1=3601,BidVolume1=5,AskVolume1=7";
}

TEST_F(SourceFixture, SettlementHoldsFrom1459To2055) {
    subscribe("SHFE", "rb2405", 1010, 1);
    // Evening records carry the next trading day.
    const struct {
        // Both ends of the window belong to it: 14:59:00 and 20:55:00 keep 3555, while one second
        // before or after gives INVALID_DOUBLE. The cases must run forward in time because an
        // older record is dropped; 20:55:00 of trading day 20261229 is the evening of 20261228, so
        // it follows 14:59:00.
        const char* time;
        const char* day;
        bool kept;
    } cases[] = {{"14:58:59", "20261228", false}, {"14:59:00", "20261228", true}, {"20:55:00", "20261229", true},
                 {"20:55:01", "20261229", false}};
    double last = 3600;
    for (const auto& c : cases) {
        feed(rb(c.time, ++last, 3555, 0, c.day));
        const double s = lastQuote(1)["m_dSettlementPrice"].Number();
        EXPECT_EQ(s, c.kept ? 3555 : INVALID_DOUBLE) << c.time;
    }
    EXPECT_EQ(manager->quotesOf(1).size(), 4u);
}

TEST_F(SourceFixture, TheQuoteRecordCarriesTheDepthRecordAndTheDerivedPrices) {
    subscribe("SHFE", "rb2405", 1010, 1);
    // PreClosePrice is set to 3490 on purpose, away from the 3500 that the change is measured
    // from. The change is 3570 - 3500 = 70 and the ratio 70 / 3500 = 0.02; measured from the
    // record's own field the change would be 80. The average agrees with 714000 / 20 / 10 = 3570.
    feed(rb("10:00:00", 3570) + ",Volume=20,Turnover=714000,PreClosePrice=3490");
    bson::BSONObj q = lastQuote(1);
    // The depth record holds a code but no name, so the name has to be looked up by that code.
    EXPECT_EQ(q["m_strInstrumentName"].String(), "螺纹2405");
    EXPECT_EQ(q["m_dLastPrice"].Number(), 3570);
    EXPECT_DOUBLE_EQ(q["m_dPriceChange"].Number(), 70);
    EXPECT_DOUBLE_EQ(q["m_dChangeRatio"].Number(), 0.02);
    EXPECT_DOUBLE_EQ(q["m_dAveragePrice"].Number(), 3570);
    EXPECT_EQ(q["m_dPreClosePrice"].Number(), 3490);
    EXPECT_EQ(q["m_nBidVolume1"].Int(), 5);
    EXPECT_EQ(q["m_strUpdateTime"].String(), "10:00:00");
}

TEST_F(SourceFixture, TradingDays) {
    subscribe("CZCE", "SR405", 1010, 1);
    subscribe("DCE", "m2405", 1010, 2);
    // Zhengzhou records take the Shanghai market's latest trading day, even with their own.
    feed("InstrumentID=SR405,ExchangeID=CZCE,TradingDay=20261224,UpdateTime=10:00:00,LastPrice=6010");
    EXPECT_EQ(lastQuote(1)["m_strTradingDay"].String(), std::to_string(srctest::kTradeDay));
    // This record brings no TradingDay, so the gap is filled with the latest trading day. The
    // Zhengzhou record above did bring one, 20261224, and had it replaced.
    feed("InstrumentID=m2405,ExchangeID=DCE,UpdateTime=10:00:00,LastPrice=3010");
    EXPECT_EQ(lastQuote(2)["m_strTradingDay"].String(), std::to_string(srctest::kTradeDay));
    EXPECT_EQ(module->tradeDate(), srctest::kTradeDay);
}

TEST_F(SourceFixture, NightRecordsGoBackADay) {
    // The move starts after 16:00:00, not at it: 160000 keeps its day and 160001 goes back one.
    const struct {
        const char* time;
        int hhmmss;
        bool moved;
    } cases[] = {{"16:00:00", 160000, false}, {"16:00:01", 160001, true}, {"21:00:00", 210000, true}, {"09:00:00", 90000, false}};
    long long seq = 10;
    for (const auto& c : cases) {
        // Each case alone: its two subscriptions end, and the cache entry with them.
        subscribe("SHFE", "rb2405", 1010, ++seq);
        // The 500 milliseconds have to survive into the time stamp, whether or not the day is
        // moved.
        feed(rb(c.time, 3600, 3555, 500, "20261229"));
        // The first subscription made the record wanted, and so cached; this second one is
        // answered from that cache entry, whose "G" holds the time in milliseconds.
        subscribe("SHFE", "rb2405", 1000, ++seq);
        std::vector<srctest::Reply> a = cacheAnswers(seq);
        ASSERT_EQ(a.size(), 1u) << c.time;
        // For 21:00:00 the record says 20261229, and the expected stamp is 20261229 21:00:00.500
        // less 86400000 ms, which is 20261228 21:00:00.500.
        const long long want = utils::timeToMilliseconds(20261229, c.hhmmss) + 500 -
                               (c.moved ? utils::kSecondsPerDay * 1000 : 0);
        EXPECT_EQ(a[0].doc["C"]["G"].Long(), want) << c.time;
        // Both subscriptions must end before the next case. Otherwise the entry for 16:00:00 of
        // 20261229 would remain, and the next record, 16:00:01 moved back to 20261228, would be
        // dropped as older.
        manager->unsubscribe(BSON("seq" << seq - 1), 0, net::NetConnectionPtr());
        manager->unsubscribe(BSON("seq" << seq), 0, net::NetConnectionPtr());
        EXPECT_FALSE(module->cached("rb2405"));
    }
}

TEST_F(SourceFixture, OlderAndRepeatedRecordsAreDropped) {
    // The capture must exist before the first feed(), since it sees just the lines written while
    // it is in scope.
    testsupport::ScopedLogCapture log(utils::LOG_LEVEL_INFO, mdquoter::kPricewellLogger);
    subscribe("SHFE", "rb2405", 1010, 1);
    // The time lies inside the window that keeps the settlement price, so the later change from
    // 3555 to 3556 is a real difference between two records of the same second.
    feed(rb("15:00:01", 3600));
    feed(rb("15:00:01", 3600));  // same time, same prices: silently
    feed(rb("15:00:01", 3601));  // same time, another last
    feed(rb("15:00:01", 3601, 3556));  // another settlement
    feed(rb("15:00:00", 3602));  // older
    // Of five records three go out: the first, the one with another last price and the one with
    // another settlement. The exact repeat and the older one fall under separate counters, and the
    // older one alone writes a log line.
    EXPECT_EQ(manager->quotesOf(1).size(), 3u);
    EXPECT_EQ(module->counts().repeated, 1u);
    EXPECT_EQ(module->counts().stale, 1u);
    EXPECT_EQ(log.count("wrong data time"), 1);
}

TEST_F(SourceFixture, UnusableRecordsAreDroppedWithOneCountedLine) {
    testsupport::ScopedLogCapture log(utils::LOG_LEVEL_WARN, mdquoter::kPricewellLogger);
    subscribe("SHFE", "rb2405", 1010, 1);
    // Besides bad prices, the list holds an hour of 25, a minute of 61, a millisecond value of
    // 1000 (one past the highest, 999), a time without its first colon, a trading day of seven
    // digits, and bad book prices beside a good last price.
    const std::string bad[] = {rb("10:00:00", NAN), rb("10:00:00", -1), rb("10:00:00", INVALID_DOUBLE),
                               rb("25:00:00", 3600), rb("10:61:00", 3600), rb("10:00:00", 3600, 3555, 1000),
                               rb("1000:00", 3600), rb("10:00:00", 3600, 3555, 0, "2026122"),
                               rb("10:00:00", 3600) + ",BidPrice1=nan", rb("10:00:00", 3600) + ",AskPrice2=-3"};
    for (const std::string& r : bad) feed(r);
    EXPECT_TRUE(manager->quotesOf(1).empty());
    // The counter rises for each of the ten records, but the log gets one line for the whole run,
    // so a broken feed cannot flood it.
    EXPECT_EQ(module->counts().unusable, sizeof bad / sizeof bad[0]);
    EXPECT_EQ(log.count("dropped a depth record"), 1);
    EXPECT_FALSE(module->cached("rb2405"));
    // This record has the same time as several dropped ones and still goes out: a dropped record
    // leaves nothing behind that would make it look repeated or old.
    feed(rb("10:00:00", 3600));
    EXPECT_EQ(manager->quotesOf(1).size(), 1u);
}

TEST_F(SourceFixture, UnwantedRecordsAreCountedNotLogged) {
    testsupport::ScopedLogCapture log(utils::LOG_LEVEL_INFO, mdquoter::kPricewellLogger);
    feed(rb("10:00:00", 3600));
    feed(rb("10:00:01", 3601));
    EXPECT_EQ(module->counts().unwanted, 2u);
    // Two records were counted but the code is named once, so the line belongs to the code and not
    // to the record.
    EXPECT_EQ(log.count("not need rb2405"), 1);
    EXPECT_FALSE(module->cached("rb2405"));
}

TEST_F(SourceFixture, TheTradeTimeFilterReadsTheTimeAsANumber) {
    make("[setting]\nisFilter=1\n");
    testsupport::ScopedLogCapture log(utils::LOG_LEVEL_INFO, mdquoter::kPricewellLogger);
    subscribe("SHFE", "rb2405", 1010, 1);
    feed(rb("10:00:00", 3600));
    // The night record carries 20261229; moved back a day it is 23:30:00 of 20261228, still later
    // than the 10:00:00 record.
    feed(rb("23:30:00", 3601, 3555, 0, "20261229"));
    feed(rb("17:00:00", 3602));
    feed(rb("18:00:00", 3603));
    EXPECT_EQ(manager->quotesOf(1).size(), 2u);
    // Both evening records are older than the 23:30:00 one before them, yet they count as
    // outOfTime: the trade-time check comes before the age check.
    EXPECT_EQ(module->counts().outOfTime, 2u);
    // The first rejected record is logged with its day and time, and the second, at 18:00:00, just
    // raises the counter.
    EXPECT_EQ(log.count("ERROR    invalid time data Err: time 20261228-17:00:00"), 1);
    EXPECT_EQ(log.count("ERROR    invalid time data Err: time 20261228-18:00:00"), 0);
    EXPECT_EQ(log.count("invalid time data"), 1);
}

TEST_F(SourceFixture, ARecordWritesNoInfoLineAndTheFilterSettingIsReadAtReload) {
    subscribe("SHFE", "rb2405", 1010, 1);
    {
        testsupport::ScopedLogCapture log(utils::LOG_LEVEL_INFO, mdquoter::kPricewellLogger);
        // Before :: the compiler looks up namespaces and types alone, so this variable named std
        // does not disturb std:: in the block. The two captures watch the module's logger and the
        // default one.
        testsupport::ScopedLogCapture std(utils::LOG_LEVEL_INFO);
        feed(rb("17:00:00", 3600));
        // Parsing new text changes the configuration but not the module's behaviour: the 17:00:01
        // record still passes, because the filter setting is taken over at reload.
        module->m_config->parse("[setting]\nisFilter=1\n");
        feed(rb("17:00:01", 3601));
        EXPECT_EQ(manager->quotesOf(1).size(), 2u);
        // (The module's own threads may log meanwhile; none of it names the record.)
        EXPECT_EQ(log.count("rb2405"), 0);
        EXPECT_EQ(std.count("rb2405"), 0);
    }
    module->reload({});
    // reload() hands its work to the module's main thread. Without this wait the next record could
    // still be judged by the old setting.
    module->drainMain();
    feed(rb("17:00:02", 3602));
    EXPECT_EQ(manager->quotesOf(1).size(), 2u);
    EXPECT_EQ(module->counts().outOfTime, 1u);
}

TEST_F(SourceFixture, CombinationsPublishLegOneMinusLegTwo) {
    make("[setting]\nisFilter=0\n[arbitrage]\nstart=1\n");
    subscribe("SHFE", "SP rb2405&rb2410", 1010, 1);
    // The combination is registered under its legs, so a record for rb2405 leads straight to the
    // combinations that need it.
    EXPECT_EQ(module->combinationsOf("rb2405"), std::set<std::string>{"SP rb2405&rb2410"});
    feed(rb("10:00:00", 3600));
    EXPECT_TRUE(manager->quotesOf(1).empty());  // one leg cached only
    feed("InstrumentID=rb2410,ExchangeID=SHFE,TradingDay=20261228,UpdateTime=10:00:01,LastPrice=3650,"
         "BidPrice1=3649,AskPrice1=3652,BidVolume1=4,AskVolume1=9");
    ASSERT_EQ(manager->quotesOf(1).size(), 1u);
    bson::BSONObj q = lastQuote(1);
    EXPECT_EQ(q["m_strInstrumentID"].String(), "SP rb2405&rb2410");
    EXPECT_DOUBLE_EQ(q["m_dLastPrice"].Number(), -50);
    // To sell the combination one sells leg one at its bid and buys leg two at its ask, so the bid
    // is 3599 - 3652 = -53. The ask takes the opposite sides, 3601 - 3649 = -48.
    EXPECT_DOUBLE_EQ(q["m_dBidPrice1"].Number(), 3599 - 3652);
    EXPECT_DOUBLE_EQ(q["m_dAskPrice1"].Number(), 3601 - 3649);
    // Volumes are the smaller of the two sides used: min(5, 9) = 5 for the bid and min(7, 4) = 4
    // for the ask.
    EXPECT_EQ(q["m_nBidVolume1"].Int(), 5);
    EXPECT_EQ(q["m_nAskVolume1"].Int(), 4);
    // A subscription now is answered from the legs in the cache.
    subscribe("SHFE", "SP rb2405&rb2410", 1010, 2);
    ASSERT_EQ(cacheAnswers(2).size(), 1u);
    EXPECT_DOUBLE_EQ(cacheAnswers(2)[0].doc["C"]["data"]["m_dLastPrice"].Number(), -50);
}

TEST_F(SourceFixture, AnUnsubscribedCombinationStaysForItsOtherSubscribers) {
    make("[setting]\nisFilter=0\n[arbitrage]\nstart=1\n");
    subscribe("SHFE", "SP rb2405&rb2410", 1010, 1);
    subscribe("SHFE", "SP rb2405&rb2410", 1010, 2);
    manager->unsubscribe(BSON("seq" << 1LL), 3, net::NetConnectionPtr());
    // The registration is looked up through the second leg here, and it must outlive the first
    // unsubscribe while seq 2 still wants the combination.
    EXPECT_EQ(module->combinationsOf("rb2410").size(), 1u);
    feed(rb("10:00:00", 3600));
    feed("InstrumentID=rb2410,ExchangeID=SHFE,TradingDay=20261228,UpdateTime=10:00:01,LastPrice=3650");
    EXPECT_EQ(manager->quotesOf(2).size(), 1u);
    manager->unsubscribe(BSON("seq" << 2LL), 4, net::NetConnectionPtr());
    EXPECT_TRUE(module->combinationsOf("rb2410").empty());
    // The legs were wanted through the combination alone, so their cache entries go with its last
    // subscriber.
    EXPECT_FALSE(module->cached("rb2405"));
}

TEST_F(SourceFixture, ASubscriptionIsAnsweredFromTheCacheByMetaId) {
    // An unwanted record is not cached, which is why the first subscriber below gets no answer.
    feed(rb("10:00:00", 3600));  // nobody wants it yet
    subscribe("SHFE", "rb2405", 1010, 1);
    EXPECT_TRUE(cacheAnswers(1).empty());
    feed(rb("10:00:01", 3601));
    subscribe("SHFE", "rb2405", 1010, 2);
    subscribe("SHFE", "rb2405", 1000, 3);
    subscribe("SHFE", "rb2405", 1001, 4);
    subscribe("SHFE", "rb2405", 1004, 5);
    subscribe("SHFE", "rb2405", 1005, 6);
    ASSERT_EQ(cacheAnswers(2).size(), 1u);
    EXPECT_EQ(cacheAnswers(2)[0].doc["F"]["I"].Int(), 1010);
    EXPECT_EQ(cacheAnswers(2)[0].doc["C"]["data"]["m_dLastPrice"].Number(), 3601);
    ASSERT_EQ(cacheAnswers(3).size(), 1u);
    bson::BSONObj c = cacheAnswers(3)[0].doc["C"].Obj();
    EXPECT_EQ(c["0"].Number(), 3601);
    EXPECT_EQ(c["Q"].Long(), 1);
    // Metadata id 1001 gets no answer from the cache, although the code is cached.
    EXPECT_TRUE(cacheAnswers(4).empty());
    // 1004 is answered with the bid side and 1005 with the ask side, so the first prices are 3599
    // and 3601 and the first volumes 5 and 7.
    const std::pair<long long, std::vector<double>> sides[] = {{5, {3599}}, {6, {3601}}};
    for (const auto& side : sides) {
        ASSERT_EQ(cacheAnswers(side.first).size(), 1u);
        bson::BSONObj book = cacheAnswers(side.first)[0].doc["C"].Obj();
        std::vector<bson::BSONElement> prices = book["0"].Array(), volumes = book["1"].Array();
        ASSERT_EQ(prices.size(), 5u);
        ASSERT_EQ(volumes.size(), 5u);
        EXPECT_EQ(prices[0].Number(), side.second[0]);
        // The book always has five levels in these answers; levels the record did not fill hold
        // INVALID_DOUBLE.
        EXPECT_EQ(prices[1].Number(), INVALID_DOUBLE);
        EXPECT_EQ(volumes[0].Int(), side.first == 5 ? 5 : 7);
        EXPECT_EQ(book["G"].type(), bson::NumberLong);
    }
}

TEST(TimeWindows, Settings) {
    struct Case {
        const char* start;
        const char* end;
        std::vector<int> starts, ends;
    };
    // The lists are matched by position. In the second case the unreadable start x takes the end
    // at its place, 150000, away with it. An unreadable end does not remove its start, so the
    // third case keeps 90000 with no end, and blank entries vanish from both lists.
    const Case cases[] = {
        {"", "", {0, 85000, 205000}, {24000, 160000, 235959}},
        {"90000|x|210000", "113000|150000|230000", {90000, 210000}, {113000, 230000}},
        {"90000", "x", {90000}, {}},
        {"90000||130000", "113000||150000", {90000, 130000}, {113000, 150000}},
    };
    for (const Case& c : cases) {
        srctest::RecordingManagerPtr m(new srctest::RecordingManager(
            std::string(kQuiet) + "startTime=" + c.start + "\nendTime=" + c.end + "\n", srctest::futuresCenter()));
        m->init("20001", {{"20001", "fuvss"}});
        auto module = boost::dynamic_pointer_cast<FutureVss>(m->firstModule());
        EXPECT_EQ(module->startTimes(), c.starts) << c.start;
        EXPECT_EQ(module->endTimes(), c.ends) << c.start;
        m->stop();
    }
}

TEST(TimeWindows, TheDefaultWindowsAtTheirEdges) {
    srctest::RecordingManagerPtr m(new srctest::RecordingManager(kQuiet, srctest::futuresCenter()));
    m->init("20001", {{"20001", "fuvss"}});
    auto module = boost::dynamic_pointer_cast<FutureVss>(m->firstModule());
    // Start and end both belong to a window: 24000 is inside and 24001 outside, 84959 outside and
    // 85000 inside.
    const std::pair<int, bool> cases[] = {{0, true},      {24000, true},  {24001, false}, {84959, false},
                                          {85000, true},  {160000, true}, {160001, false}, {205000, true},
                                          {235959, true}, {120000, true}, {30000, false}};
    for (const auto& c : cases) {
        // The helper gives seconds and the test clock takes milliseconds, hence the factor of
        // 1000.
        utils::setTestTime(utils::d8_datetimeToSecond(20261228, c.first) * 1000);
        EXPECT_EQ(module->isInTimeInterval(), c.second) << c.first;
    }
    // The test clock is set for the whole process, so it must be cleared or later code would go on
    // seeing the last case's time.
    utils::clearTestTime();
    // Lists of different lengths: always inside.
    srctest::RecordingManagerPtr odd(new srctest::RecordingManager(
        std::string(kQuiet) + "startTime=90000\nendTime=x\n", srctest::futuresCenter()));
    odd->init("20001", {{"20001", "fuvss"}});
    // 03:00:00 lies outside the default windows, so a true result here can come just from the
    // unequal lists: one start, 90000, and no end.
    utils::setTestTime(utils::d8_datetimeToSecond(20261228, 30000) * 1000);
    EXPECT_TRUE(boost::dynamic_pointer_cast<FutureVss>(odd->firstModule())->isInTimeInterval());
    utils::clearTestTime();
    m->stop();
    odd->stop();
}

}  // namespace
