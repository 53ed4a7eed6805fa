// The option gateway client: the depth record of a gateway record, replies, the contract table,
// and polling the gateway stand-in over loopback.
#include <cstring>
#include <future>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "Pricewell/optionvss/OptionClient.h"
#include "Pricewell/standin/OptionGatewayServer.h"
#include "feedline/DataCenter.h"
#include "feedline/QuoteLists.h"
#include "support/Wait.h"

namespace {

using mdquoter::optionvss::DepthPtr;
using mdquoter::optionvss::OptionClient;
using mdquoter::optionvss::OptionClientPtr;

// An owner that counts every client as its own until told otherwise and keeps the records.
class Owner : public mdquoter::optionvss::OptionClientOwner {
public:
    bool ownsClient(const OptionClient* c) const override {
        std::lock_guard<std::mutex> lock(m_mutex);
        return !m_disowned.count(c);
    }
    void onResponse(const DepthPtr& r) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_records.push_back(r);
    }
    void disown(const OptionClient* c) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_disowned.insert(c);
    }
    std::vector<DepthPtr> records() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_records;
    }

private:
    mutable std::mutex m_mutex;
    std::set<const OptionClient*> m_disowned;
    std::vector<DepthPtr> m_records;
};

class OptionClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        se::RPCStockCodeInfo s;
        s.code = "10005001";
        s.preClose = 0.24;
        s.preSettlement = 0.245;
        s.upperLimit = 0.5;
        s.lowerLimit = 0.0001;
        m_center->setLists("SHO", se::makeTradeDateList("SHO", {20261228}), se::makeStockList("SHO", {s}));
        m_thread = std::thread([this] { m_main.run(); });
    }
    void TearDown() override {
        m_guard.reset();
        m_main.stop();
        m_thread.join();
    }
    OptionClientPtr client(const std::vector<std::string>& addrs = {}) {
        OptionClientPtr c(new OptionClient("pricewell", m_main, m_center));
        mdquoter::CTPConnInfo entry;
        entry.investorId = "8001";
        entry.addrs = addrs;
        c->init(entry, m_owner);
        return c;
    }
    // Runs fn on the main loop and waits for it.
    void onMain(const std::function<void()>& fn) {
        std::promise<void> done;
        boost::asio::post(m_main, [&] {
            fn();
            done.set_value();
        });
        done.get_future().wait();
    }

    se::DataCenterPtr m_center{new se::DataCenter};
    boost::shared_ptr<Owner> m_owner{new Owner};
    boost::asio::io_context m_main;
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> m_guard{m_main.get_executor()};
    std::thread m_thread;
};

TEST_F(OptionClientTest, GatewayRecordToDepthRecord) {
    CThostFtdcDepthMarketDataField d{};
    client()->fillDepth(d, bson::fromjson(
                               "{LEAVES_QTY: '7', SELL_VOLUME5: '50', SELL_PRICE5: '0.2580', BUY_VOLUME1: '30',"
                               " BUY_PRICE1: '0.2520', SELL_PRICE1: '0.2540', SELL_VOLUME1: '25',"
                               " OPT_SETT_PRICE: '0.2500', OPT_TRD_PRICE: '0.2530', OPT_LOW_PRICE: '0.2480',"
                               " OPT_HIGH_PRICE: '0.2600', TOTAL_VOLUME: '1200', TOTAL_AMT: '3036000',"
                               " TRD_DATE: '20261228', OPT_CODE: '510050C2601M02800', OPT_NUM: '10005001', STKEX: '10'}"));
    EXPECT_EQ(50, d.AskVolume5);
    EXPECT_DOUBLE_EQ(0.2580, d.AskPrice5);
    EXPECT_EQ(30, d.BidVolume1);
    EXPECT_DOUBLE_EQ(0.2520, d.BidPrice1);
    EXPECT_DOUBLE_EQ(0.2540, d.AskPrice1);
    EXPECT_DOUBLE_EQ(0.2530, d.LastPrice);
    EXPECT_DOUBLE_EQ(0.2500, d.SettlementPrice);
    EXPECT_DOUBLE_EQ(0.2500, d.OpenPrice);
    EXPECT_DOUBLE_EQ(0.2480, d.LowestPrice);
    EXPECT_DOUBLE_EQ(0.2600, d.HighestPrice);
    EXPECT_EQ(1200, d.Volume);
    EXPECT_DOUBLE_EQ(3036000, d.Turnover);
    EXPECT_STREQ("20261228", d.TradingDay);
    EXPECT_STREQ("20261228", d.ActionDay);
    EXPECT_STREQ("10005001", d.InstrumentID);
    EXPECT_STREQ("10005001", d.ExchangeInstID);
    EXPECT_STREQ("SHO", d.ExchangeID);
    EXPECT_DOUBLE_EQ(0.5, d.UpperLimitPrice);
    EXPECT_DOUBLE_EQ(0.0001, d.LowerLimitPrice);
    EXPECT_DOUBLE_EQ(0.245, d.PreSettlementPrice);
    EXPECT_DOUBLE_EQ(0.24, d.PreClosePrice);
    EXPECT_NE(0u, std::strlen(d.UpdateTime));
    EXPECT_EQ(0.0, d.PreOpenInterest);
}

TEST_F(OptionClientTest, AMissingFieldStaysUnsetInsteadOfTakingAnotherFieldsText) {
    CThostFtdcDepthMarketDataField d{};
    // No SELL_VOLUME5, OPT_NUM, OPT_TRD_PRICE; a number where a text belongs counts as missing.
    client()->fillDepth(d, bson::fromjson("{LEAVES_QTY: '7', OPT_AUCT_QTY: '40', OPT_AUCT_PRICE: '0.26',"
                                          " OPT_CODE: '510050C2601M02800', TOTAL_VOLUME: 9, STKEX: '2'}"));
    EXPECT_EQ(0, d.AskVolume5);
    EXPECT_EQ(mdapi::kUnsetPrice, d.LastPrice);
    EXPECT_EQ(mdapi::kUnsetPrice, d.AskPrice1);
    EXPECT_EQ(mdapi::kUnsetPrice, d.BidPrice5);
    EXPECT_EQ(0, d.Volume);
    EXPECT_STREQ("", d.InstrumentID);
    EXPECT_STREQ("", d.ExchangeID);
    EXPECT_EQ(mdapi::kUnsetPrice, d.UpperLimitPrice) << "no such code in the data centre";

    CThostFtdcDepthMarketDataField bad{};
    EXPECT_THROW(client()->fillDepth(bad, bson::fromjson("{OPT_TRD_PRICE: '0.2x'}")), std::invalid_argument);
}

TEST_F(OptionClientTest, ExchangeFlags) {
    const std::pair<const char*, const char*> cases[] = {{"10", "SHO"}, {"1", "SHO"}, {"00", "SZO"},
                                                         {"20", "SZO"}, {"0", ""},    {"2", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        CThostFtdcDepthMarketDataField d{};
        client()->fillDepth(d, BSON("STKEX" << c.first));
        EXPECT_STREQ(c.second, d.ExchangeID);
    }
}

TEST_F(OptionClientTest, RepliesHandOverOneRecordEachAndTheirContractsArePolled) {
    OptionClientPtr c = client();
    c->onResponse(bson::fromjson("{error_no: '0', records: [{OPT_NUM: 'a'}, {OPT_NUM: 'b'}, {OPT_NUM: 'c'}]}"),
                  bson::BSONObj());
    ASSERT_EQ(3u, m_owner->records().size());
    EXPECT_NE(m_owner->records()[0], m_owner->records()[1]);
    EXPECT_STREQ("c", m_owner->records()[2]->InstrumentID);
    EXPECT_EQ((std::map<std::string, int>{{"a", 1}, {"b", 1}, {"c", 1}}), c->table());

    // Success in other forms; failures hand over nothing.
    c->onResponse(bson::fromjson("{error_no: 0.0, records: [{OPT_NUM: 'a'}]}"), bson::BSONObj());
    c->onResponse(bson::fromjson("{error_no: false, records: [{OPT_NUM: 'a'}]}"), bson::BSONObj());
    EXPECT_EQ(5u, m_owner->records().size());
    for (const char* failed : {"{records: [{OPT_NUM: 'a'}]}", "{error_no: 100, records: [{OPT_NUM: 'a'}]}",
                               "{error_no: 0, records: 'a'}", "{error_no: 0}"})
        c->onResponse(bson::fromjson(failed), bson::BSONObj());
    c->onResponse(bson::fromjson("{error_no: 0, records: [{OPT_NUM: 'a'}]}"), BSON("error" << "lost"));
    EXPECT_EQ(5u, m_owner->records().size());

    // A bad number ends the reply; what went before stays handed over.
    c->onResponse(bson::fromjson("{error_no: 0, records: [{OPT_NUM: 'd'}, {OPT_NUM: 'e', TOTAL_VOLUME: 'x'}, {}]}"),
                  bson::BSONObj());
    EXPECT_EQ(6u, m_owner->records().size());
}

TEST_F(OptionClientTest, SubscriptionsAreCounted) {
    OptionClientPtr c = client();
    onMain([&] {
        c->subscribe({"a", "a", "b"});
        c->unsubscribe({"a", "z"});
    });
    EXPECT_EQ((std::map<std::string, int>{{"a", 1}, {"b", 1}}), c->table());
    onMain([&] { c->unsubscribe({"a", "b"}); });
    EXPECT_TRUE(c->table().empty());
}

TEST_F(OptionClientTest, AClientLeftOutOfItsPoolDoesNotConnect) {
    OptionClientPtr c = client({"127.0.0.1:1"});
    m_owner->disown(c.get());
    onMain([&] { c->connect(); });
    EXPECT_EQ(utils::DISCONNECTED, c->status());
}

TEST(OptionGatewayAddress, Forms) {
    struct Case {
        const char* address;
        const char* host;
        int port;
    };
    const Case cases[] = {{"tcp://127.0.0.1:9100", "127.0.0.1", 9100},
                          {"127.0.0.1:9100", "127.0.0.1", 9100},
                          {"gateway", "gateway", 0}};
    boost::asio::io_context main;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.address);
        OptionClient c("pricewell", main, se::DataCenterPtr());
        mdquoter::CTPConnInfo entry;
        entry.addrs = {k.address, "other:1"};
        c.init(entry, boost::weak_ptr<Owner>());
        EXPECT_EQ(k.host, c.host());
        EXPECT_EQ(k.port, c.port());
    }
}

TEST_F(OptionClientTest, PollsTheGatewayAndThePoolIsConnectedWhileAnyClientIs) {
    pricewell::GatewayRecord record = {{"OPT_NUM", "10005001"}, {"STKEX", "10"}, {"TRD_DATE", "20261228"},
                                       {"OPT_TRD_PRICE", "0.2530"}};
    pricewell::OptionGatewayServer server({{"10005001", record}}, 0);
    server.start();

    boost::shared_ptr<utils::client_pool> pool(new utils::client_pool("optionVss-client-pool"));
    std::mutex statusMutex;
    std::vector<int> statuses;
    pool->statusSignal().connect([&](int s) {
        std::lock_guard<std::mutex> lock(statusMutex);
        statuses.push_back(s);
    });
    OptionClientPtr live = client({"tcp://127.0.0.1:" + std::to_string(server.port())});
    live->setPeriod(std::chrono::milliseconds(50));
    pool->addClient(live);
    onMain([&] { pool->start(); });
    ASSERT_TRUE(testsupport::waitUntil([&] { return live->isConnected(); }));
    EXPECT_EQ(utils::CONNECTED, pool->status());

    onMain([&] { live->subscribe({"10005001"}); });
    ASSERT_TRUE(testsupport::waitUntil([&] { return !m_owner->records().empty(); }));
    EXPECT_DOUBLE_EQ(0.2530, m_owner->records()[0]->LastPrice);
    // The next poll asks again and carries the gateway's change.
    record[3].second = "0.2600";
    server.setRecord("10005001", record);
    ASSERT_TRUE(testsupport::waitUntil([&] { return m_owner->records().back()->LastPrice == 0.26; }));

    // A second client that cannot connect leaves the pool connected and quiet.
    OptionClientPtr dead = client({"127.0.0.1:1"});
    pool->addClient(dead);
    std::size_t seen = 0;
    {
        std::lock_guard<std::mutex> lock(statusMutex);
        seen = statuses.size();
    }
    onMain([&] { dead->connect(); });
    ASSERT_TRUE(testsupport::waitUntil([&] { return dead->status() == utils::DISCONNECTED; }));
    EXPECT_EQ(utils::CONNECTED, pool->status());
    {
        std::lock_guard<std::mutex> lock(statusMutex);
        EXPECT_EQ(seen, statuses.size());
    }

    server.stop();
}

}  // namespace
