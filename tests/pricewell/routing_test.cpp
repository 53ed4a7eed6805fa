// Routing of requests by platform id, the platform map and its settings, the module managers,
// and the access rule of the reload functions, on a subscription manager of its own.
#include <gtest/gtest.h>

#include "PricewellKit.h"
#include "Pricewell/MdQuoterManager.h"
#include "toolbox/YVError.h"
#include "wirelay/RPCServer.h"

using namespace pricewell;
using pwtest::Recorder;
using pwtest::TestClient;

namespace {

// A module manager that records what it was asked.
class FakeVss : public IVssManager {
public:
    // Keeps both arguments, so a test can check which platform a manager was made for and which
    // function names reached it.
    void init(const std::string& platform, const std::map<std::string, std::string>& funcs) override {
        m_platform = platform;
        m_funcs = funcs;
    }
    bson::BSONObj subscribe(const bson::BSONObj&, long long, const net::NetConnectionPtr&) override {
        // Requests arrive on the server's threads while the test reads the counters from its own,
        // hence the atomics.
        ++subscribes;
        return bson::BSONObj();
    }
    bson::BSONObj unsubscribe(const bson::BSONObj&, long long, const net::NetConnectionPtr&) override {
        ++unsubscribes;
        return bson::BSONObj();
    }
    bson::BSONObj subscribeStatus(long long, const net::NetConnectionPtr&) override { return bson::BSONObj(); }
    bson::BSONObj subscribeQuoteMirror(long long, const net::NetConnectionPtr&, const std::string&) override {
        return bson::BSONObj();
    }
    bson::BSONObj unsubscribeQuoteMirror(long long, const net::NetConnectionPtr&) override { return bson::BSONObj(); }
    void handleConnectionError(const net::NetConnectionPtr&) override { ++connectionErrors; }
    bson::BSONObj reloadConfig(const bson::BSONObj&, const net::NetConnectionPtr&) override { return bson::BSONObj(); }
    // Adds up entries, not calls: one reload with one entry gives 1, and an empty list leaves no
    // trace.
    void reload(const std::vector<quoter::ConnectionInfo>& infos) override { reloads += static_cast<int>(infos.size()); }
    void initMirrors() override {}
    void onMarketInit(const std::string&) override {}

    std::string m_platform;
    std::map<std::string, std::string> m_funcs;
    std::atomic<int> subscribes{0}, unsubscribes{0}, connectionErrors{0}, reloads{0};
};

// A subscription manager over its own server, with module managers that record.
class ManagerRig {
public:
    // Builds everything but starts nothing. A test calls init() and, if it needs a connection,
    // serve() after that.
    explicit ManagerRig(const std::string& configText, bool withModules = true) : m_center(new se::DataCenter) {
        m_config.reset(new utils::Configuration);
        m_config->parse(configText);
        // Port 0 lets the system choose, so several rigs can exist at once; port() tells the
        // number in use.
        unsigned short port = 0;
        m_server.reset(new net::RPCServer(m_engine.io(), "127.0.0.1", port));
        m_manager.reset(new MdQuoterManager(m_config, m_server, m_center, m_engine.io()));
        if (withModules) {
            // Set before init(), which makes the module managers. With `withModules` false no
            // factory is given, and module platforms stay without a manager.
            m_manager->setVssFactory([this](const boost::shared_ptr<utils::Configuration>&, const net::RPCServerPtr&) {
                boost::shared_ptr<FakeVss> v(new FakeVss);
                // Appended in the order of creation, so made[0] belongs to the first module
                // platform of the configured list.
                made.push_back(v);
                return v;
            });
        }
    }
    ~ManagerRig() {
        // The server goes first, so that no request comes in for a manager that is already
        // stopping.
        m_server->stop();
        m_manager->stop();
    }
    void init() { m_manager->init(nullptr); }
    // Serves the manager's functions, as the application installs them.
    void serve() {
        using boost::placeholders::_1;
        using boost::placeholders::_2;
        using boost::placeholders::_3;
        // The handlers hold this raw pointer, which is valid because the destructor stops the
        // server before the manager is released.
        MdQuoterManager* m = m_manager.get();
        m_server->registerFunc("subscribeByCount", boost::bind(&MdQuoterManager::subscribe, m, _1, _2, _3, true));
        m_server->registerFunc("unsubscribe", boost::bind(&MdQuoterManager::unsubscribe, m, _1, _2, _3, true));
        m_server->registerFunc("reload", boost::bind(&MdQuoterManager::reload, m, _1, _2, _3));
        m_server->registerFunc("reloadConfig", boost::bind(&MdQuoterManager::reloadConfig, m, _1, _2, _3));
        // Keeps the server's side of each connection, since the manager's records are looked up by
        // that object and not by the client's.
        m_server->registerFunc(net::FUNC_ON_CONNECTED, [this](const bson::BSONObj&, long long, const net::NetConnectionPtr& c) {
            std::lock_guard<std::mutex> lock(m_connMutex);
            m_conns.push_back(c);
            return bson::BSONObj();
        });
        // Comes last, so that a client connecting at once finds all functions registered.
        m_server->start(true);
    }
    net::NetConnectionPtr connection() {
        std::lock_guard<std::mutex> lock(m_connMutex);
        // Gives an empty pointer before the first client is seen, so a test can poll it; otherwise
        // the latest connection.
        return m_conns.empty() ? net::NetConnectionPtr() : m_conns.back();
    }
    MdQuoterManager& manager() { return *m_manager; }
    boost::asio::io_context& io() { return m_engine.io(); }
    unsigned short port() const { return m_server->port(); }

    std::vector<boost::shared_ptr<FakeVss>> made;

private:
    // Declared before the server and the manager, so it is destroyed after them; both were given
    // its io_context.
    pwtest::ClientEngine m_engine;
    se::DataCenterPtr m_center;
    boost::shared_ptr<utils::Configuration> m_config;
    net::RPCServerPtr m_server;
    MdQuoterManagerPtr m_manager;
    std::mutex m_connMutex;
    std::vector<net::NetConnectionPtr> m_conns;
};

}  // namespace

TEST(Routing, BuiltInPlatformMapAndTheUpstreamRange) {
    ManagerRig rig("[platforms]\nplatforms=10000\n");
    rig.init();
    // `upstream` is checked for the mapped id, not the given one. 1111 becomes 10000 and 21111
    // becomes 20001, while an id without a row, such as 1 or 20000, stays itself. The last rows
    // mark the limits: 1 and 20000 are upstream platforms, 0, -1 and 20001 are not.
    struct Row {
        int id, mapped;
        bool upstream;
    } rows[] = {
        {1111, 10000, true},  {1112, 10000, true},  {1211, 10001, true},  {1212, 10001, true},
        {1311, 10002, true},  {1312, 10002, true},  {1411, 10003, true},  {1412, 10003, true},
        {21111, 20001, false}, {21112, 21001, false}, {1, 1, true},        {20000, 20000, true},
        {20001, 20001, false}, {0, 0, false},        {-1, -1, false},
    };
    MdQuoterManager& m = rig.manager();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.id);
        EXPECT_EQ(r.mapped, m.mapPlatformId(r.id));
        EXPECT_EQ(r.upstream, m.isUpstreamPlatform(m.mapPlatformId(r.id)));
    }
}

TEST(Routing, SettingsChangeTheMapAndTheChainRule) {
    // The section mixes new ids, a built-in one, a negative key and a zero value. With islast=0
    // the map is still filled but no longer applied, which is why 1111 stays 1111 below.
    ManagerRig last("[app]\nislast=0\n[platforms]\nplatforms=1111\n[chainConfig]\n30000=1\n1112=10001\n-1=5\n40000=0\n");
    last.init();
    MdQuoterManager& m = last.manager();
    EXPECT_EQ(1111, m.mapPlatformId(1111));  // islast clear: ids stay
    EXPECT_TRUE(m.isChainPlatform(1111));     // subFromWholeQuoter 0
    EXPECT_TRUE(m.isChainPlatform(30000));    // futurewholequoter 0
    // A negative key is read like the others, so -1=5 makes a row.
    EXPECT_TRUE(m.isChainPlatform(-1));
    EXPECT_FALSE(m.isChainPlatform(20));      // not in the map
    EXPECT_TRUE(m.isMappedPlatform(30000));
    EXPECT_FALSE(m.isMappedPlatform(40000));  // a value of 0 adds nothing
    ASSERT_TRUE(m.getDataSourceManager(1111));

    // The opposite case: both switches are set, and islast is left out, so the map is applied
    // again.
    ManagerRig whole("[app]\nsubFromWholeQuoter=1\nfuturewholequoter=1\n[platforms]\nplatforms=10000\n"
                     "[chainConfig]\n1111=10001\n30000=1\n");
    whole.init();
    EXPECT_EQ(10001, whole.manager().mapPlatformId(1111));  // overwrites the built-in row
    // The value in [chainConfig] is the target id: 30000=1 sends 30000 to platform 1.
    EXPECT_EQ(1, whole.manager().mapPlatformId(30000));
    // With subFromWholeQuoter set, 10000 is no chain platform; futurewholequoter does the same for
    // 30000 in the next check.
    EXPECT_FALSE(whole.manager().isChainPlatform(10000));
    EXPECT_FALSE(whole.manager().isChainPlatform(30000));
}

TEST(Routing, PlatformListMakesUpstreamsAndModuleManagers) {
    // With no settings at all there is still one module manager, for 20001, and no upstream.
    ManagerRig none("");
    none.init();
    ASSERT_EQ(1u, none.made.size());
    EXPECT_EQ("20001", none.made[0]->m_platform);
    EXPECT_TRUE(none.manager().getVssManager(20001));
    EXPECT_TRUE(none.manager().dataSourceManagers().empty());

    // Five entries make two upstreams and two modules: 10000 is listed twice but made once, and
    // 1111 keeps an upstream under its own id although the map leads it to 10000.
    ManagerRig four("[platforms]\nplatforms=1111,10000,20001,30000,10000\n[vssFuncs]\n20001=fuvss\n");
    four.init();
    auto ups = four.manager().dataSourceManagers();
    ASSERT_EQ(2u, ups.size());
    EXPECT_EQ((std::vector<std::string>{"SH", "SZ"}), ups[1111]->markets());
    EXPECT_EQ((std::vector<std::string>{"SH", "SZ"}), ups[10000]->markets());
    ASSERT_EQ(2u, four.made.size());
    EXPECT_EQ("20001", four.made[0]->m_platform);
    // 30000 gets a manager without a row in [vssFuncs]; being on the platform list is enough.
    EXPECT_EQ("30000", four.made[1]->m_platform);
    EXPECT_EQ("fuvss", four.made[0]->m_funcs["20001"]);

    // The text itself parses, so building the rig succeeds. Only init() reads the ids as numbers,
    // and one bad entry fails the whole list instead of being skipped.
    ManagerRig bad("[platforms]\nplatforms=10000,ten\n");
    EXPECT_THROW(bad.init(), utils::YVError);
}

TEST(Routing, SeriesRequestFields) {
    ManagerRig rig("[platforms]\nplatforms=10000\n");
    rig.init();
    quoter::TSMetaInfo s;
    quoter::TRegionInfo r;
    // The types of the literals matter: 60, 5 and 3 go in as 32-bit numbers, 7LL as a 64-bit one.
    rig.manager().readSeriesRequest(BSON("market" << "SHFE" << "stock" << "cu2601" << "metaId" << 1010 << "period" << 60
                                                  << "startTime" << 5 << "timeTag" << 7LL << "count" << 3),
                                    s, r);
    // The exchange's long name is turned into the short market code; the stock is taken over
    // unchanged.
    EXPECT_EQ("SF", s.market);
    EXPECT_EQ("cu2601", s.stock);
    // The 1010 asked for does not survive for this request: the series is read as 3000.
    EXPECT_EQ(3000, s.metaId);
    EXPECT_EQ(0, s.period);      // only a 64-bit period is read
    EXPECT_EQ(0, r.startTime);   // a 32-bit start time is ignored: the second-latest trade date (none here)
    EXPECT_EQ(7, r.timeTag);
    EXPECT_EQ(3, r.count);

    quoter::TSMetaInfo d;
    quoter::TRegionInfo dr;
    // A market that is not a string counts as absent and gives an empty one. Without a time tag
    // the request stands for the latest data.
    rig.manager().readSeriesRequest(BSON("market" << 1), d, dr);
    EXPECT_EQ("", d.market);
    EXPECT_EQ(quoter::TimeSeq::TIME_LASTED, dr.timeTag);
}

TEST(Routing, ReloadCallersMatchOnWholeAddressParts) {
    struct Row {
        const char* prefix;
        const char* host;
        bool allowed;
    } rows[] = {
        {"", "127.0.0.1", true},        {"", "127.0.0.10", false},     {"", "10.0.0.1", false},
        {"10.1.2", "10.1.2.7", true},   {"10.1.2", "10.1.20.7", false}, {"10.1.2.", "10.1.2.7", true},
        {"10.1.2.7", "10.1.2.7", true}, {"10.1.2.7", "10.1.2.70", false}, {"127.0.0.1", "127.0.0.10", false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.prefix) + " / " + r.host);
        // A rig for each row, because the prefix is part of the configuration the manager is built
        // with.
        ManagerRig rig(std::string("[app]\nreloadipprefix=") + r.prefix + "\n[platforms]\nplatforms=10000\n");
        rig.init();
        EXPECT_EQ(r.allowed, rig.manager().isAllowedReloadCaller(r.host));
    }
}

TEST(Routing, ModulePlatformsWithoutAManagerAnswerConnectError) {
    // No factory is set, so init() leaves platform 20001 without a module manager.
    ManagerRig rig("[platforms]\nplatforms=10000\n", false);
    rig.init();
    rig.serve();
    TestClient client(rig.io(), rig.port());
    ASSERT_TRUE(client.waitConnected());
    Recorder rec;
    long long seq = client.subscribe("subscribeByCount", BSON("platform_id" << 20001 << "market" << "SF" << "stock" << "cu"), rec);
    ASSERT_TRUE(rec.waitFor(1));
    // The value is the text "true", not a boolean, so str() is the way to read it.
    EXPECT_EQ("true", rec.last()["connect error"].str());
    // The subscription is recorded even though it was answered with an error. The connection is
    // tested first because the pointer may still be empty when the polling starts.
    ASSERT_TRUE(testsupport::waitUntil([&] { return rig.connection() && rig.manager().records(rig.connection()).size() == 1; }));
    // The module subscription's record goes at "unsubscribe".
    client.send("unsubscribe", BSON("platform_id" << 20001 << "seq" << seq));
    EXPECT_TRUE(testsupport::waitUntil([&] { return rig.manager().records(rig.connection()).empty(); }));
}

TEST(Routing, ModulePlatformsReachTheirManager) {
    ManagerRig rig("[platforms]\nplatforms=10000,30000\n");
    rig.init();
    rig.serve();
    TestClient client(rig.io(), rig.port());
    ASSERT_TRUE(client.waitConnected());
    // Sent without waiting for an answer: the fake replies with an empty document, so its counter
    // is what shows the arrival.
    client.send("subscribeByCount", BSON("platform_id" << 30000 << "market" << "SF" << "stock" << "cu"));
    // The list names two platforms, but 10000 is an upstream, so the only manager made is the one
    // for 30000.
    ASSERT_EQ(1u, rig.made.size());
    EXPECT_TRUE(testsupport::waitUntil([&] { return rig.made[0]->subscribes.load() == 1; }));
    // A reload of a module platform goes to its manager and says it is done.
    bson::BSONObj answer = client.call(
        "reload", BSON("infos" << BSON_ARRAY(BSON("pid" << 30000 << "addrs" << BSON_ARRAY("127.0.0.1:1")))));
    EXPECT_EQ("1", answer["success"].str());
    // One entry in "infos" adds 1. The counter can be read without polling because call() has
    // already brought back the answer.
    EXPECT_EQ(1, rig.made[0]->reloads.load());
}
