// The whole road of the second futures source: the simulated front program, a quote server in
// process with the source on platform 20003 (whose logins take the [v8tfuvss] credentials),
// and a client of the quote server.
#include <algorithm>
#include <fstream>

#include "PricewellKit.h"
#include "SourcesKit.h"
#include "Pricewell/ksvss/V8tFutureVss.h"
#include "support/ScratchDir.h"

namespace {

using pwtest::Recorder;
using pwtest::TestClient;
using srctest::FrontProgram;

// The settings text for the server in KsServer spells this number out in [platforms] and
// [vssFuncs], so a change here must be made there too.
const int kPlatform = 20003;
// Must agree with user, password and brokerid of [v8tfuvss] in the settings KsServer writes, as
// reloadConfig sends no credentials.
const std::vector<std::string> kLogin = {"--broker", "9999", "--user", "desk", "--password", "pw"};

// What the data center knows of the two contracts, under its own market names SF and ZF where the
// clients say SHFE and CZCE. The name and the 6000 of SR405 come back in the quote the test
// checks.
std::vector<pricewell::ReplayQuote> futuresQuotes() {
    return {{"SF", "rb2405", "螺纹2405", 3500, 3500, 0, 0}, {"ZF", "SR405", "白糖405", 6000, 6000, 0, 0}};
}

// A whole quote server for one test. The constructor returns once it is serving or the wait has
// run out, and the destructor takes it down again.
class KsServer {
public:
    KsServer()
        : m_dir("pricewell-ksroad"), m_upstream(futuresQuotes(), 0, 0), m_center(new se::DataCenter), m_app(&m_engine, m_center) {
        // Started before the settings are put together, because the [proxy] address below needs
        // its port.
        m_upstream.start();
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // when m_lua reads it. The function returns the same text for any platform, and the trade
        // times cover the whole day, so no record is dropped for its hour.
        std::ofstream(m_dir.file("config.lua"))
            << "function getSfitMdquoterConfig(p)\n  return [[\n[mdquoter]\nplatform_id=" << kPlatform
            << "\n[fuvss]\ndata_source=vde\nuserdata_dir=" << m_dir.path()
            << "\nl1_data_cache_dir=flow\n[validTimeInterval]\nstartTime=0\nendTime=235959\nsleepTime=3600\n"
            << "[tradetime]\nsf_start=0\nsf_end=235959\nzf_start=0\nzf_end=235959\n"
            << "[v8tfuvss]\nuser=desk\npassword=pw\nbrokerid=9999\n]]\nend\n";
        m_lua.init(m_dir.file("config.lua"));
        const std::string up = "127.0.0.1:" + std::to_string(m_upstream.port());
        boost::shared_ptr<utils::Configuration> config(new utils::Configuration);
        // Port 0 lets the system choose a free port; port() gives the tests the one in use.
        config->parse("[app]\nio_threads=2\nmax_connections=100\nislast=1\ndaemon=0\ncompany=test\n"
                      "[server]\ntag=pw\n[pw]\naddress=127.0.0.1\nport=0\n[proxy]\naddress=" + up +
                      "\nreconnectSecond=1\n[datacenter]\nmarkets=SF,ZF\n[platforms]\nplatforms=20003\n"
                      "[vssFuncs]\n20003=v8tfuvss\n");
        // Set before init() runs, which starts on another thread in the next statement.
        m_app.setVssFactory(mdquoter::makeVssFactory(m_center));
        // The thread holds its own reference to the configuration, which therefore outlives the
        // constructor.
        m_thread = std::thread([this, config] { m_app.init(config, &m_lua); });
        // A constructor cannot use a fatal assertion, so a server that does not come up is
        // recorded as a failure and the test goes on.
        EXPECT_TRUE(srctest::waitUntil([&] { return m_app.serving(); }, std::chrono::seconds(20)));
    }
    // Stopping the engine comes before the join, and the upstream goes last so that it is there
    // for as long as the application's thread runs.
    ~KsServer() {
        m_engine.stop();
        if (m_thread.joinable()) m_thread.join();
        m_upstream.stop();
    }
    unsigned short port() { return m_app.server()->port(); }
    // Null when the platform has no manager of the expected type or its first module is of another
    // type, so callers poll and test the result before using it.
    boost::shared_ptr<mdquoter::v8tfuvss::V8tFutureVss> module() {
        auto vss = boost::dynamic_pointer_cast<mdquoter::CVssManager>(m_app.manager()->getVssManager(kPlatform));
        return vss ? boost::dynamic_pointer_cast<mdquoter::v8tfuvss::V8tFutureVss>(vss->firstModule())
                   : boost::shared_ptr<mdquoter::v8tfuvss::V8tFutureVss>();
    }

private:
    testsupport::ScratchDir m_dir;
    pricewell::QuoteReplayServer m_upstream;
    net::RPCEngine m_engine;
    se::DataCenterPtr m_center;
    pricewell::QuoterApp m_app;
    pricewell::LuaConfig m_lua;
    std::thread m_thread;
};

// With metaId 1010 a quote comes as a whole record under "data", which is the form quotes() reads.
// The LL makes the period a 64-bit number in the BSON document.
bson::BSONObj subscription(const std::string& market, const std::string& stock) {
    return BSON("platform_id" << kPlatform << "market" << market << "stock" << stock << "metaId" << 1010 << "period" << 0LL);
}

// Takes both shapes a quote arrives in: published, with "data" at the top, or answered from the
// cache, with "data" inside "C". It keeps the order of arrival.
std::vector<bson::BSONObj> quotes(const Recorder& r) {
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

// Compares the whole history since the subscription, not the latest status. One status too many
// makes the lists differ until the wait runs out.
bool hasStatus(const Recorder& r, const std::vector<int>& want) {
    return srctest::waitUntil([&] { return statuses(r) == want; }, std::chrono::seconds(20));
}

TEST(KsRoad, ACzceCodeTravelsInTheVendorsFormAndComesBackLocal) {
    FrontProgram front(kLogin);
    KsServer server;
    pwtest::ClientEngine engine;
    TestClient client(engine.io(), server.port());
    ASSERT_TRUE(client.waitConnected());
    Recorder status, live, cached, rebar;
    client.subscribe("subscribeStatus", BSON("platform_id" << kPlatform), status);
    // Subscribed before any connection: the client made later takes it at its login.
    const long long liveSeq = client.subscribe("subscribeByCount", subscription("CZCE", "SR405"), live);
    // Makes sure the subscription has reached the module before a connection is configured. The
    // module keeps it under the client's market name, CZCE.
    ASSERT_TRUE(srctest::waitUntil([&] { return server.module() && server.module()->getSubscribedCodes().count("CZCE"); }));
    // The credentials come from the platform's own settings.
    client.send("reloadConfig", BSON("platform_id" << kPlatform << "infos"
                                                   << BSON_ARRAY(BSON("name" << "front" << "addrs"
                                                                             << BSON_ARRAY(front.address())))));
    ASSERT_TRUE(front.waitFor("login 9999 desk ok"));
    // In these histories 3 follows a login and 0 a drop.
    ASSERT_TRUE(hasStatus(status, {3}));

    // SR405 goes out with a "1" after its second character.
    ASSERT_TRUE(front.waitFor("subscribe SR1405"));
    front.command("record InstrumentID=SR1405,ExchangeID=CZCE,UpdateTime=10:00:00,LastPrice=6010");
    ASSERT_TRUE(srctest::waitUntil([&] { return quotes(live).size() == 1; }));
    bson::BSONObj q = quotes(live)[0];
    EXPECT_EQ(q["m_strExchangeInstID"].String(), "SR405");
    EXPECT_EQ(q["m_strInstrumentID"].String(), "SR405");
    EXPECT_EQ(q["m_strInstrumentName"].String(), "白糖405");
    // 6010 less the 6000 of futuresQuotes(), which is listed under SR405 and not under the
    // vendor's SR1405.
    EXPECT_DOUBLE_EQ(q["m_dPriceChange"].Number(), 10);
    const long long cachedSeq = client.subscribe("subscribeByCount", subscription("CZCE", "SR405"), cached);
    // The front has sent one record so far, and that was before this subscription, so the quote
    // can only come from the cache.
    ASSERT_TRUE(srctest::waitUntil([&] { return quotes(cached).size() == 1; }));
    EXPECT_EQ(quotes(cached)[0]["m_dLastPrice"].Number(), 6010);
    client.subscribe("subscribeByCount", subscription("SHFE", "rb2405"), rebar);
    ASSERT_TRUE(front.waitFor("subscribe rb2405"));

    // A drop restarts the connection, which subscribes everything again.
    front.command("drop");
    ASSERT_TRUE(hasStatus(status, {3, 0, 3}));
    ASSERT_TRUE(front.waitFor("login 9999 desk ok", 2));
    ASSERT_TRUE(front.waitFor("subscribe SR1405", 2));
    ASSERT_TRUE(front.waitFor("subscribe rb2405", 2));
    // One second later than the first record, since the source takes a record only when it is
    // newer than the cached one.
    front.command("record InstrumentID=SR1405,ExchangeID=CZCE,UpdateTime=10:00:01,LastPrice=6020");
    // The second subscriber also has two by now: the cache's answer and this record.
    ASSERT_TRUE(srctest::waitUntil([&] { return quotes(live).size() == 2 && quotes(cached).size() == 2; }));

    // Wanted twice: the vendor hears of it at the second unsubscribe, in its own form.
    client.send("unsubscribe", BSON("platform_id" << kPlatform << "seq" << liveSeq));
    client.send("unsubscribe", BSON("platform_id" << kPlatform << "seq" << cachedSeq));
    ASSERT_TRUE(front.waitFor("unsubscribe SR1405"));
    // Two unsubscribes by clients make one request to the vendor, and rb2405, still wanted, gets
    // none.
    EXPECT_EQ(front.count("unsubscribe SR1405"), 1);
    EXPECT_EQ(front.count("unsubscribe rb2405"), 0);
}

}  // namespace

namespace {

TEST(KsSampleConfiguration, AnInstallationRunsTheSourceOnPlatform20003) {
    pricewell::LuaConfig lua;
    ASSERT_TRUE(lua.init(SAMPLE_LUA_CONFIG));
    // The server's settings and the module's come from two functions of the same Lua file; the
    // second takes the platform as text.
    const utils::Configuration server(lua.getConfig("getPricewellConfig"));
    const std::vector<std::string> platforms = server.readVector("platforms", "platforms", ",");
    // Both entries are needed: the platform in the list, and its own key in [vssFuncs] naming the
    // source.
    EXPECT_NE(std::find(platforms.begin(), platforms.end(), "20003"), platforms.end());
    EXPECT_EQ(server.read("vssFuncs", "20003"), "v8tfuvss");
    const utils::Configuration module(lua.getConfig("getSfitMdquoterConfig", "20003"));
    EXPECT_EQ(module.readInt("mdquoter", "platform_id", 0), 20003);
    EXPECT_EQ(module.read("fuvss", "data_source"), "vde");
    // Any user will do as long as there is one; the test fixes no value.
    EXPECT_FALSE(module.read("v8tfuvss", "user").empty());
    // Another platform gets an empty text and not the settings of 20003.
    EXPECT_EQ(lua.getConfig("getSfitMdquoterConfig", "10000"), "");
}

}  // namespace
