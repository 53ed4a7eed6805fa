// The whole road of option quotes: the gateway stand-in program over a contract file, a quote
// server in process whose platform 20010 is the option source, and a client of the server.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "MirrorKit.h"
#include "PricewellKit.h"

namespace {

using pwtest::Recorder;
using pwtest::TestClient;

const int kPlatform = 20010;
const char* const kCall = "10005001";

const char* const kContracts =
    "OPT_NUM,OPT_CODE,STKBD,STKEX,TRD_DATE,OPT_TRD_PRICE,OPT_SETT_PRICE,TOTAL_VOLUME,TOTAL_AMT,"
    "BUY_PRICE1,BUY_VOLUME1,BUY_PRICE2,BUY_VOLUME2,SELL_PRICE1,SELL_VOLUME1,LEAVES_QTY\n"
    "10005001,510050C2601M02800,15,10,20261228,0.2530,0.2500,1200,3036000,0.2520,30,0.2510,40,0.2540,25,0\n"
    "10005002,510050P2601M02800,15,10,20261228,0.0410,0.0420,800,32800,0.0400,12,,,0.0420,18,0\n";

// The gateway stand-in program; ready once it has printed its port.
class GatewayProgram {
public:
    explicit GatewayProgram(const std::string& contractFile) {
        int out[2];
        EXPECT_EQ(0, pipe2(out, O_CLOEXEC));
        m_pid = fork();
        if (m_pid == 0) {
            dup2(out[1], 1);
            execl(PRICEWELL_OPTION_GATEWAY_BIN, PRICEWELL_OPTION_GATEWAY_BIN, "--contracts", contractFile.c_str(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        close(out[1]);
        m_out = out[0];
        m_reader = std::thread([this] {
            std::string line;
            char c = 0;
            while (read(m_out, &c, 1) == 1 && c != '\n') line += c;
            if (line.compare(0, 6, "ready ") == 0) m_port = std::stoi(line.substr(6));
        });
    }
    ~GatewayProgram() {
        ::kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
        m_reader.join();
        close(m_out);
    }
    bool waitReady() { return pwtest::waitUntil([&] { return m_port.load() > 0; }); }
    std::string address() const { return "127.0.0.1:" + std::to_string(m_port.load()); }

private:
    pid_t m_pid = -1;
    int m_out = -1;
    std::atomic<int> m_port{0};
    std::thread m_reader;
};

// A quote server in process serving platform 20010 from the option source, polled every
// 100 ms, with the options' instrument list from the upstream stand-in.
struct OptionServer : pwtest::ModuleServer {
    explicit OptionServer(const std::string& appSettings)
        : ModuleServer(kPlatform, "optionvss",
                       {{"SHO", kCall, "50ETF购1月2800", 0.24, 0.24, 0, 0}, {"SHO", "10005002", "50ETF沽1月2800", 0.04, 0.04, 0, 0}},
                       "SHO", "[optionvss]\npollMilliseconds=100\n", appSettings) {}
};

bson::BSONObj subscription(const std::string& stock, int metaId) {
    return BSON("platform_id" << kPlatform << "market" << "SHO" << "stock" << stock << "metaId" << metaId << "period"
                              << 0LL);
}

std::vector<int> statuses(const Recorder& r) {
    std::vector<int> out;
    for (const bson::BSONObj& d : r.docs())
        if (d.hasField("status")) out.push_back(d["status"].numberInt());
    return out;
}

struct OptionRoad : ::testing::Test {
    void SetUp() override {
        std::ofstream(m_dir.file("contracts.csv")) << kContracts;
        gateway.reset(new GatewayProgram(m_dir.file("contracts.csv")));
        ASSERT_TRUE(gateway->waitReady()) << "the gateway stand-in did not say it was ready";
    }
    void connect(OptionServer& server) {
        client.reset(new TestClient(engine.io(), server.port()));
        ASSERT_TRUE(client->waitConnected());
        client->subscribe("subscribeStatus", BSON("platform_id" << kPlatform), status);
    }
    void reloadGateway() {
        client->send("reloadConfig", BSON("platform_id" << kPlatform << "infos"
                                                        << BSON_ARRAY(BSON("name" << "gateway" << "investorId" << "8001"
                                                                                  << "addrs"
                                                                                  << BSON_ARRAY(gateway->address())))));
    }
    void TearDown() override { client.reset(); }

    testsupport::ScratchDir m_dir{"option-road-gateway"};
    std::unique_ptr<GatewayProgram> gateway;
    pwtest::ClientEngine engine;
    std::unique_ptr<TestClient> client;
    Recorder status;
};

TEST_F(OptionRoad, PolledQuotesReachTheClientAndTheBookSidesComeFromTheCache) {
    OptionServer server("");
    connect(server);
    // Subscribed before the gateway is known: polled once the connection is up.
    Recorder live;
    client->subscribe("subscribeByCount", subscription(kCall, 1010), live);
    reloadGateway();
    ASSERT_TRUE(pwtest::waitUntil([&] {
        const std::vector<int> s = statuses(status);
        return !s.empty() && s.back() == 3;
    }));
    const std::vector<int> s = statuses(status);
    EXPECT_NE(s.end(), std::find(s.begin(), s.end(), 1)) << "connecting is reported before connected";

    // Every poll answers; the first record of each second passes.
    ASSERT_TRUE(live.waitFor(2));
    const bson::BSONObj q = live.docs()[0]["data"].Obj();
    EXPECT_EQ(kCall, q["m_strInstrumentID"].String());
    EXPECT_EQ("50ETF购1月2800", q["m_strInstrumentName"].String());
    EXPECT_EQ("20261228", q["m_strTradingDay"].String());
    EXPECT_DOUBLE_EQ(0.253, q["m_dLastPrice"].Number());
    EXPECT_DOUBLE_EQ(0.25, q["m_dSettlementPrice"].Number());
    EXPECT_DOUBLE_EQ(0.24, q["m_dPreClosePrice"].Number());
    EXPECT_EQ(1200, q["m_nVolume"].Int());

    Recorder bids, asks, full;
    client->subscribe("subscribeByCount", subscription(kCall, 1004), bids);
    client->subscribe("subscribeByCount", subscription(kCall, 1005), asks);
    client->subscribe("subscribeByCount", subscription(kCall, 1010), full);
    ASSERT_TRUE(bids.waitFor(1));
    ASSERT_TRUE(asks.waitFor(1));
    // The answer from the cache carries the module's whole message; a live push may come first.
    const auto cachedAnswer = [&full] {
        for (const bson::BSONObj& d : full.docs())
            if (d.hasField("C")) return d;
        return bson::BSONObj();
    };
    ASSERT_TRUE(pwtest::waitUntil([&] { return !cachedAnswer().isEmpty(); }));
    const bson::BSONObj bid = bids.docs()[0]["C"].Obj(), ask = asks.docs()[0]["C"].Obj();
    ASSERT_EQ(5u, bid["0"].Array().size());
    EXPECT_DOUBLE_EQ(0.252, bid["0"].Array()[0].Number());
    EXPECT_DOUBLE_EQ(0.251, bid["0"].Array()[1].Number());
    EXPECT_EQ(30, bid["1"].Array()[0].Int());
    EXPECT_EQ(40, bid["1"].Array()[1].Int());
    EXPECT_DOUBLE_EQ(0.254, ask["0"].Array()[0].Number());
    EXPECT_EQ(25, ask["1"].Array()[0].Int());
    // Levels the gateway does not give stay unset, never a neighbour's figure.
    EXPECT_EQ(zavodurez::INVALID_DOUBLE, ask["0"].Array()[1].Number());
    const bson::BSONObj cachedFull = cachedAnswer();
    EXPECT_EQ(1010, cachedFull["F"]["I"].Int());
    EXPECT_EQ("SHO", cachedFull["F"]["M"].String());
    EXPECT_DOUBLE_EQ(0.253, cachedFull["C"]["data"]["m_dLastPrice"].Number());
}

TEST_F(OptionRoad, TheMarketsMirrorTakesTheOptionQuotes) {
    OptionServer server("futurewholequoter=1\n");
    connect(server);
    reloadGateway();
    Recorder mirror;
    client->subscribe("subscribeQuotesMirror", BSON("platform_id" << kPlatform << "market" << "SHO"), mirror);
    ASSERT_TRUE(mirror.waitFor(1));
    const bson::BSONObj snapshot = mirrorkit::openEnvelope(mirror.docs()[0]);
    EXPECT_EQ((std::vector<int32_t>{0, 1}), mirrorkit::column(snapshot.getObjectField("C"), "I"));

    Recorder live;
    client->subscribe("subscribeByCount", subscription("10005002", 1010), live);
    ASSERT_TRUE(live.waitFor(1));
    ASSERT_TRUE(mirror.waitFor(2));
    const bson::BSONObj inc = mirrorkit::openEnvelope(mirror.docs()[1]).getObjectField("C").getOwned();
    EXPECT_EQ((std::vector<int32_t>{1}), mirrorkit::column(inc, "I"));
}

// The sample installation serves its option platform from this source.
TEST(OptionSampleConfiguration, NamesTheOptionSourceForItsPlatform) {
    pricewell::LuaConfig lua;
    ASSERT_TRUE(lua.init(PRICEWELL_SAMPLE_CONFIG));
    utils::Configuration server(lua.getConfig("getPricewellConfig"));
    const std::vector<std::string> platforms = server.readVector("platforms", "platforms", ",");
    EXPECT_NE(platforms.end(), std::find(platforms.begin(), platforms.end(), std::to_string(kPlatform)));
    EXPECT_EQ("optionvss", server.read("vssFuncs", std::to_string(kPlatform)));
    utils::Configuration module(lua.getConfig("getSfitMdquoterConfig", std::to_string(kPlatform)));
    EXPECT_EQ(kPlatform, module.readInt("mdquoter", "platform_id", -1));
    EXPECT_EQ(3000, module.readInt("optionvss", "pollMilliseconds", 0));
}

}  // namespace
