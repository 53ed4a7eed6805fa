// The whole road: the simulated front program, a quote server in process with the futures
// source on platform 20001, and a client of the quote server.
#include <cmath>
#include <fstream>

#include "MirrorKit.h"
#include "PricewellKit.h"
#include "SourcesKit.h"
#include "Pricewell/fuvss/FutureVss.h"
#include "recstore/RecordConstants.h"
#include "support/ScratchDir.h"

namespace {

using pwtest::Recorder;
using pwtest::TestClient;
using srctest::FrontProgram;

const int kPlatform = 20001;
// These must agree with the broker, user and password in connection(); otherwise the front would
// not report the login that the tests wait for.
const std::vector<std::string> kLogin = {"--broker", "9999", "--user", "desk", "--password", "pw"};

// The upstream's instruments, which the data centre lists (previous closes 3500, 3550, 6000).
std::vector<pricewell::ReplayQuote> futuresQuotes() {
    // Listed under the short market names SF, ZF, DF and IF, while subscriptions use the exchange
    // names such as SHFE. The 3500 of rb2405 is the base for the price changes checked below.
    return {{"SF", "rb2405", "螺纹2405", 3500, 3500, 0, 0},
            {"SF", "rb2410", "螺纹2410", 3550, 3550, 0, 0},
            {"ZF", "SR405", "白糖405", 6000, 6000, 0, 0},
            {"DF", "m2405", "豆粕2405", 3000, 3000, 0, 0},
            {"IF", "IF2406", "沪深2406", 3800, 3800, 0, 0}};
}

// A quote server in process whose platform 20001 is the futures source.
class SourceServer {
public:
    // The window runs from 0 to 235959 so that the tests do not depend on the hour they run at.
    // moduleSettings comes after [validTimeInterval], so it must open its own section; appSettings
    // goes to the server itself.
    explicit SourceServer(const std::string& moduleSettings, const std::string& appSettings = "")
        : m_dir("pricewell-road"),
          m_server(kPlatform, "fuvss", futuresQuotes(), "SF,DF,ZF,IF",
                   "[fuvss]\ndata_source=vde\nuserdata_dir=" + m_dir.path() +
                       "\nl1_data_cache_dir=flow\n[validTimeInterval]\nstartTime=0\nendTime=235959\nsleepTime=3600\n" +
                       moduleSettings,
                   appSettings) {}
    unsigned short port() { return m_server.port(); }
    se::DataCenterPtr center() { return m_server.center(); }
    boost::shared_ptr<mdquoter::fuvss::FutureVss> module() { return m_server.module<mdquoter::fuvss::FutureVss>(); }

private:
    // Must stay above m_server: members are built in this order, and the server's settings need
    // the path. On the way out the order is reversed, so the server is gone before its directory.
    testsupport::ScratchDir m_dir;
    pwtest::ModuleServer m_server;
};

bson::BSONObj connection(const FrontProgram& front) {
    return BSON("platform_id" << kPlatform << "infos"
                              << BSON_ARRAY(BSON("name" << "front" << "brokerId" << "9999" << "investorId" << "desk"
                                                        << "password" << "pw" << "addrs"
                                                        << BSON_ARRAY(front.address()))));
}

bson::BSONObj subscription(const std::string& market, const std::string& stock) {
    return BSON("platform_id" << kPlatform << "market" << market << "stock" << stock << "metaId" << 1010 << "period" << 0LL);
}

// The quote records a subscription was pushed, whichever way (live or from the cache).
std::vector<bson::BSONObj> quotes(const Recorder& r) {
    // Keeps the order of arrival, so an index into the result is the position of a push; the first
    // entry of a late subscriber is its answer from the cache.
    std::vector<bson::BSONObj> out;
    for (const bson::BSONObj& d : r.docs()) {
        if (d.hasField("data")) out.push_back(d["data"].Obj());
        if (d.hasField("C")) out.push_back(d["C"]["data"].Obj());
    }
    return out;
}

std::vector<int> statuses(const Recorder& r) {
    std::vector<int> out;
    for (const bson::BSONObj& d : r.docs())
        if (d.hasField("status")) out.push_back(d["status"].numberInt());
    return out;
}

// Compares the whole history and not just the latest value. {3, 0, 3} therefore demands one loss
// and one return, and an extra status in between makes the wait run out.
bool hasStatus(const Recorder& r, const std::vector<int>& want) {
    return srctest::waitUntil([&] { return statuses(r) == want; }, std::chrono::seconds(20));
}

TEST(SourceRoad, FromTheFrontToTheClient) {
    FrontProgram front(kLogin);
    SourceServer server("[arbitrage]\nstart=1\n");
    pwtest::ClientEngine engine;
    TestClient client(engine.io(), server.port());
    ASSERT_TRUE(client.waitConnected());
    Recorder status, live, cached, combo;
    // Subscribed before any connection is configured, so the first change to 3 is not missed.
    client.subscribe("subscribeStatus", BSON("platform_id" << kPlatform), status);
    // Refused, and nothing reloaded.
    bson::BSONObj refused = client.call("reloadConfig", BSON("platform_id" << kPlatform));
    EXPECT_FALSE(refused["success"].Bool());
    EXPECT_TRUE(refused.hasField("error"));
    // This call names the platform "pid" where reloadConfig uses "platform_id"; the name is
    // checked on this way too.
    bson::BSONObj climbing = client.call(
        "reload", BSON("infos" << BSON_ARRAY(BSON("pid" << kPlatform << "name" << "../x" << "addrs"
                                                        << BSON_ARRAY(front.address())))));
    EXPECT_TRUE(climbing.hasField("error"));
    client.send("reloadConfig", connection(front));
    ASSERT_TRUE(front.waitFor("login 9999 desk ok"));
    ASSERT_TRUE(hasStatus(status, {3}));
    // The refused requests above must not have cost the front a connection.
    EXPECT_EQ(front.count("closed"), 0);

    const long long liveSeq = client.subscribe("subscribeByCount", subscription("SHFE", "rb2405"), live);
    // The front sends records just for codes it was asked for, so a record commanded before this
    // point would be lost.
    ASSERT_TRUE(front.waitFor("subscribe rb2405"));
    front.command("record InstrumentID=rb2405,ExchangeID=SHFE,UpdateTime=14:58:58,LastPrice=3570,SettlementPrice=3560");
    ASSERT_TRUE(srctest::waitUntil([&] { return quotes(live).size() == 1; }));
    // Sent after the first quote has arrived, so the code is cached and this subscriber is
    // answered at once without a new record.
    const long long cachedSeq = client.subscribe("subscribeByCount", subscription("SHFE", "rb2405"), cached);
    ASSERT_TRUE(srctest::waitUntil([&] { return quotes(cached).size() == 1; }));
    EXPECT_EQ(quotes(cached)[0]["m_dLastPrice"].Number(), 3570);

    // Unusable records publish nothing; the next good one comes to both, with its change.
    front.command("record InstrumentID=rb2405,ExchangeID=SHFE,UpdateTime=14:58:59,LastPrice=nan");
    front.command("record InstrumentID=rb2405,ExchangeID=SHFE,UpdateTime=14:58:59,LastPrice=-3");
    front.command("record InstrumentID=rb2405,ExchangeID=SHFE,UpdateTime=14:58:59,LastPrice=3605,SettlementPrice=3560");
    front.command("record InstrumentID=rb2405,ExchangeID=SHFE,UpdateTime=14:59:00,LastPrice=3640,SettlementPrice=3560");
    // Both reach three by different ways: live had one push and gets two more, cached had its
    // answer and gets the same two.
    ASSERT_TRUE(srctest::waitUntil([&] { return quotes(live).size() == 3 && quotes(cached).size() == 3; }));
    bson::BSONObj q = quotes(live)[1];
    EXPECT_EQ(q["m_dLastPrice"].Number(), 3605);
    // 3605 - 3500 = 105, and 105 / 3500 = 0.03.
    EXPECT_DOUBLE_EQ(q["m_dPriceChange"].Number(), 105);
    EXPECT_DOUBLE_EQ(q["m_dChangeRatio"].Number(), 0.03);
    // One second decides: at 14:58:59 the settlement price is blanked, at 14:59:00 the next record
    // keeps its 3560.
    EXPECT_EQ(q["m_dSettlementPrice"].Number(), zavodurez::INVALID_DOUBLE);
    EXPECT_EQ(quotes(live)[2]["m_dSettlementPrice"].Number(), 3560);
    // The nan and the -3 shared the time 14:58:59 with the good record and did not stop it from
    // going out.
    EXPECT_EQ(server.module()->counts().unusable, 2u);

    // A Zhengzhou record carries the Shanghai market's latest trading day.
    Recorder sugar;
    client.subscribe("subscribeByCount", subscription("CZCE", "SR405"), sugar);
    ASSERT_TRUE(front.waitFor("subscribe SR405"));
    // The day 20200101 is far from the expected one, so a record passed on unchanged would be
    // noticed.
    front.command("record InstrumentID=SR405,ExchangeID=CZCE,TradingDay=20200101,UpdateTime=10:00:00,LastPrice=6010");
    ASSERT_TRUE(srctest::waitUntil([&] { return quotes(sugar).size() == 1; }));
    EXPECT_EQ(quotes(sugar)[0]["m_strTradingDay"].String(),
              std::to_string(utils::millisecondsToDate(server.center()->getLatestTradeDate("SF"))));

    // A combination publishes leg one minus leg two.
    const long long comboSeq = client.subscribe("subscribeByCount", subscription("SHFE", "SP rb2405&rb2410"), combo);
    // rb2405 is already subscribed upstream, so the second leg is the one whose request has to be
    // awaited.
    ASSERT_TRUE(front.waitFor("subscribe rb2410"));
    front.command("record InstrumentID=rb2410,ExchangeID=SHFE,UpdateTime=15:00:00,LastPrice=3700");
    ASSERT_TRUE(srctest::waitUntil([&] { return !quotes(combo).empty(); }));
    // Leg one comes from the cache, where its last record was 3640 at 14:59:00; the result is -60.
    EXPECT_DOUBLE_EQ(quotes(combo).back()["m_dLastPrice"].Number(), 3640 - 3700);

    // The front drops: status 0, then a new login that sends the codes again.
    front.command("drop");
    ASSERT_TRUE(hasStatus(status, {3, 0, 3}));
    // The counts include the first connection, so 2 means once more after the drop. rb2405 is sent
    // again once, however many subscribers it has.
    ASSERT_TRUE(front.waitFor("login 9999 desk ok", 2));
    ASSERT_TRUE(front.waitFor("subscribe rb2405", 2));
    ASSERT_TRUE(front.waitFor("subscribe rb2410", 2));

    // rb2405 is wanted three times (two subscriptions, one leg): the vendor hears of it only at
    // the last unsubscribe, reconnection or not.
    client.send("unsubscribe", BSON("platform_id" << kPlatform << "seq" << liveSeq));
    client.send("unsubscribe", BSON("platform_id" << kPlatform << "seq" << comboSeq));
    // Waiting for rb2410 first makes the next check meaningful: the combination has been taken
    // apart by then, and rb2405 is still held by the cached subscriber.
    ASSERT_TRUE(front.waitFor("unsubscribe rb2410"));
    EXPECT_EQ(front.count("unsubscribe rb2405"), 0);
    client.send("unsubscribe", BSON("platform_id" << kPlatform << "seq" << cachedSeq));
    ASSERT_TRUE(front.waitFor("unsubscribe rb2405"));
}

TEST(SourceRoad, TheModulesMirrorTakesTheFrontsRecords) {
    FrontProgram front(kLogin);
    // The mirror is switched on through the application settings, not through the module's
    // section.
    SourceServer server("", "futurewholequoter=1\n");
    pwtest::ClientEngine engine;
    TestClient client(engine.io(), server.port());
    ASSERT_TRUE(client.waitConnected());
    client.send("reloadConfig", connection(front));
    ASSERT_TRUE(front.waitFor("login 9999 desk ok"));

    Recorder mirror;
    client.subscribe("subscribeQuotesMirror", BSON("platform_id" << kPlatform << "market" << "SF"), mirror);
    ASSERT_TRUE(srctest::waitUntil([&] { return mirror.count() >= 1; }));
    const bson::BSONObj snapshot = mirrorkit::openEnvelope(mirror.docs()[0]);
    // The snapshot covers the two SF instruments, numbered 0 and 1 in the order they are listed.
    EXPECT_EQ((std::vector<int32_t>{0, 1}), mirrorkit::column(snapshot.getObjectField("C"), "I"));

    // The front sends only what is subscribed; the record reaches the mirror besides.
    Recorder live;
    client.subscribe("subscribeByCount", subscription("SHFE", "rb2410"), live);
    ASSERT_TRUE(front.waitFor("subscribe rb2410"));
    front.command("record InstrumentID=rb2410,ExchangeID=SHFE,UpdateTime=10:00:00,LastPrice=3600");
    ASSERT_TRUE(srctest::waitUntil([&] { return mirror.count() >= 2; }));
    // The opened envelope is a temporary and the field points into its buffer, so it is copied
    // before the statement ends.
    const bson::BSONObj inc = mirrorkit::openEnvelope(mirror.docs()[1]).getObjectField("C").getOwned();
    // The increment holds the changed instrument alone: 1 is rb2410.
    EXPECT_EQ((std::vector<int32_t>{1}), mirrorkit::column(inc, "I"));
}

TEST(SourceRoad, TheFrontKilledMidStreamAndStartedAgain) {
    testsupport::ScratchDir dir("pricewell-front-replay");
    {
        // The block closes the file before the front is started with its path.
        std::ofstream replay(dir.file("replay.txt"));
        // Times run from 10:00:00 to 10:00:49 and prices from 3600 to 3649, so no record is older
        // than or equal to the one before. The added zero keeps the seconds at two digits, as the
        // time check requires.
        for (int i = 0; i < 50; ++i)
            replay << "InstrumentID=rb2405,ExchangeID=SHFE,UpdateTime=10:00:" << (i < 10 ? "0" : "") << i
                   << ",LastPrice=" << 3600 + i << "\n";
    }
    std::vector<std::string> args = kLogin;
    args.insert(args.end(), {"--replay", dir.file("replay.txt")});
    FrontProgram front(args);
    SourceServer server("");
    pwtest::ClientEngine engine;
    TestClient client(engine.io(), server.port());
    ASSERT_TRUE(client.waitConnected());
    Recorder status, live;
    client.subscribe("subscribeStatus", BSON("platform_id" << kPlatform), status);
    client.send("reloadConfig", connection(front));
    ASSERT_TRUE(hasStatus(status, {3}));
    client.subscribe("subscribeByCount", subscription("SHFE", "rb2405"), live);
    ASSERT_TRUE(front.waitFor("subscribe rb2405"));
    front.command("burst 50");
    ASSERT_TRUE(front.waitFor("sent 50"));
    front.kill();
    ASSERT_TRUE(hasStatus(status, {3, 0}));
    const std::size_t before = quotes(live).size();
    // The kill may cut off records still on their way, so the number that arrived is not fixed;
    // one is enough to show the stream had begun.
    EXPECT_GE(before, 1u);
    // The module still holds the address from reloadConfig, so the restarted front must listen on
    // the same port. It is read before the restart and compared after it.
    args.insert(args.end(), {"--port", std::to_string(front.port())});
    const int port = front.port();
    front.restart(args);
    ASSERT_EQ(front.port(), port);
    ASSERT_TRUE(front.waitFor("subscribe rb2405"));
    ASSERT_TRUE(hasStatus(status, {3, 0, 3}));
    // Later than any replayed record, so it cannot be dropped as old.
    front.command("record InstrumentID=rb2405,ExchangeID=SHFE,UpdateTime=11:00:00,LastPrice=3700");
    // Looks at the latest price and not at a count, since the number of quotes before the kill
    // varies.
    ASSERT_TRUE(srctest::waitUntil([&] { return !quotes(live).empty() && quotes(live).back()["m_dLastPrice"].Number() == 3700; }));
}

TEST(SourceRoad, TwoThousandCodesSubscribedBeforeTheLogin) {
    const int kCodes = 2000;
    FrontProgram front(kLogin);
    // Codes the data centre does not list have no trade times: the filter is off.
    SourceServer server("[setting]\nisFilter=0\n");
    pwtest::ClientEngine engine;
    TestClient client(engine.io(), server.port());
    ASSERT_TRUE(client.waitConnected());
    // Sized once in advance: the recorders are handed out by reference and must not move while
    // subscriptions write to them.
    std::vector<Recorder> recs(kCodes);
    for (int i = 0; i < kCodes; ++i)
        client.subscribe("subscribeByCount", subscription("SHFE", "c" + std::to_string(i)), recs[i]);
    // The module may not exist yet at the first polls, hence the null test. Waiting for all 2000
    // codes before the reload makes sure that they are registered ahead of the login.
    ASSERT_TRUE(srctest::waitUntil([&] {
        return server.module() && server.module()->getSubscribedCodes().size() == static_cast<std::size_t>(kCodes);
    }));
    client.send("reloadConfig", connection(front));
    ASSERT_TRUE(front.waitFor("login 9999 desk ok"));
    // One code a call, 5 ms apart: about ten seconds.
    ASSERT_TRUE(front.waitFor("subscribe c", kCodes, std::chrono::seconds(60)));
    // The first and last codes are chosen because neither is the beginning of another code;
    // "subscribe c1" would also fit c10 or c1999.
    EXPECT_EQ(front.count("subscribe c0"), 1);
    EXPECT_EQ(front.count("subscribe c1999"), 1);
    // A record for the last code shows that the end of the long list works in the other direction
    // too.
    front.command("record InstrumentID=c1999,ExchangeID=SHFE,UpdateTime=10:00:00,LastPrice=10");
    ASSERT_TRUE(srctest::waitUntil([&] { return quotes(recs[kCodes - 1]).size() == 1; }));
}

}  // namespace
