#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "Pricewell/optionvss/OptionGateway.h"
#include "Pricewell/standin/OptionGatewayServer.h"
#include "support/ScratchDir.h"
#include "support/Wait.h"
#include "wirelay/RPCClient.h"

namespace {

using mdquoter::optionvss::readIntField;

TEST(OptionGatewayTest, RequestOfOneContract) {
    mdquoter::optionvss::OptionReq req;
    req.clientTag = "8001";
    const bson::BSONObj expected = bson::fromjson(
        "{func: 'request', func_no: '30003', client_tag: '8001', is_query: '1', is_multi: '0',"
        " param: [{name: 'STKBD', value: 15, is_encrypt: false},"
        "         {name: 'OPT_NUM', value: '10005001', is_encrypt: false}]}");
    const bson::BSONObj built = mdquoter::optionvss::buildQuoteRequest(req, "10005001");
    EXPECT_EQ(0, built.woCompare(expected)) << built.jsonString();
    EXPECT_EQ(bson::NumberInt, built["param"].Array()[0]["value"].type());
}

TEST(OptionGatewayTest, ErrorNumberInEveryForm) {
    struct Case {
        const char* json;
        int value;
    };
    const Case cases[] = {
        {"{error_no: 0}", 0},
        {"{error_no: {$numberLong: '7'}}", 7},
        {"{error_no: 0.0}", 0},
        {"{error_no: 2.99999}", 3},  // the small lift before truncation
        {"{error_no: -1.5}", -1},
        {"{error_no: false}", 0},
        {"{error_no: true}", 1},
        {"{error_no: '0'}", 0},
        {"{error_no: '-12'}", -12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(c.value, readIntField(bson::fromjson(c.json), "error_no"));
    }
    for (const char* bad : {"{error_no: 'x'}", "{error_no: ''}", "{error_no: '12a'}",
                            "{error_no: {$numberLong: '9999999999'}}", "{error_no: 1e12}", "{error_no: '9999999999'}"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(readIntField(bson::fromjson(bad), "error_no"), std::exception);
    }
    try {
        readIntField(bson::fromjson("{error_no: {a: 1}}"), "error_no");
        ADD_FAILURE();
    } catch (const std::invalid_argument& e) {
        EXPECT_EQ(std::string("undef value type of field [error_no]"), e.what());
    }
    // Missing: not a standard exception, so the reply ends with the "unknown exception" line.
    EXPECT_THROW(readIntField(bson::BSONObj(), "error_no"), std::string);
}

TEST(OptionGatewayTest, AddressesOfTheEntries) {
    struct Case {
        const char* address;
        const char* host;
        int port;
    };
    const Case cases[] = {
        {"tcp://10.1.2.3:8100", "10.1.2.3", 8100}, {"10.1.2.3:8100", "10.1.2.3", 8100},
        {"gateway.local", "gateway.local", 0},     {"", "", 0},
        {"10.1.2.3:+8100", "10.1.2.3", 8100},      {"10.1.2.3:port", "10.1.2.3", 0},
        {"10.1.2.3:70000", "10.1.2.3", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        std::string host = "stale";
        int port = -1;
        mdquoter::optionvss::splitGatewayAddress(c.address, host, port);
        EXPECT_EQ(c.host, host);
        EXPECT_EQ(c.port, port);
    }
}

TEST(OptionGatewayTest, RecordsOnlyFromAnArray) {
    std::vector<bson::BSONElement> records;
    EXPECT_FALSE(mdquoter::optionvss::readRecords(bson::fromjson("{error_no: 0}"), records));
    EXPECT_FALSE(mdquoter::optionvss::readRecords(bson::fromjson("{records: {a: 1}}"), records));
    ASSERT_TRUE(mdquoter::optionvss::readRecords(bson::fromjson("{records: [{OPT_NUM: '1'}, {OPT_NUM: '2'}]}"), records));
    EXPECT_EQ(2u, records.size());
}

const char* const kContracts =
    "# option contracts\n"
    "OPT_NUM,STKEX,TRD_DATE,OPT_TRD_PRICE,TOTAL_VOLUME\n"
    "10005001,10,20261228,0.2530,120\n"
    "\n"
    "10005002,10,20261228,,0\n";

// A gateway stand-in in process over the contracts above, and a client of it.
class GatewayStandIn : public ::testing::Test {
protected:
    void SetUp() override {
        std::ofstream(m_dir.file("contracts.csv")) << kContracts;
        std::string error;
        ASSERT_TRUE(pricewell::readContractFile(m_dir.file("contracts.csv"), m_contracts, error)) << error;
        m_thread = std::thread([this] { m_io.run(); });
    }
    void TearDown() override {
        m_client.reset();
        m_work.reset();
        m_io.stop();
        m_thread.join();
    }
    bson::BSONObj ask(unsigned short port, const std::string& code, const std::string& tag = "8001") {
        if (!m_client) {
            m_client = boost::make_shared<net::RPCClient>(m_io, "127.0.0.1", port);
            auto connected = std::make_shared<std::atomic<bool>>(false);
            m_client->emitSubscribe("connect", bson::BSONObj(), [connected](const bson::BSONObj&, const bson::BSONObj& e, int) {
                if (net::isEmptyDoc(e)) *connected = true;
            });
            EXPECT_TRUE(testsupport::waitUntil([&] { return connected->load(); }));
        }
        mdquoter::optionvss::OptionReq req;
        req.clientTag = tag;
        return m_client->requestByAlloc("request", mdquoter::optionvss::buildQuoteRequest(req, code));
    }

    testsupport::ScratchDir m_dir{"option-gateway"};
    std::map<std::string, pricewell::GatewayRecord> m_contracts;
    boost::asio::io_context m_io;
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> m_work{m_io.get_executor()};
    std::thread m_thread;
    net::RPCClientPtr m_client;
};

TEST_F(GatewayStandIn, ContractFileRecordsKeepTheirTextsAndLeaveEmptyValuesOut) {
    ASSERT_EQ(2u, m_contracts.size());
    const pricewell::GatewayRecord& second = m_contracts["10005002"];
    ASSERT_EQ(4u, second.size());
    EXPECT_EQ("TOTAL_VOLUME", second[3].first);
    EXPECT_EQ("0", second[3].second);

    std::ofstream(m_dir.file("bad.csv")) << "OPT_NUM,STKEX\n10005001\n";
    std::map<std::string, pricewell::GatewayRecord> none;
    std::string error;
    EXPECT_FALSE(pricewell::readContractFile(m_dir.file("bad.csv"), none, error));
    EXPECT_NE(std::string::npos, error.find(":2:")) << error;
}

TEST_F(GatewayStandIn, AnswersTheContractItHoldsAndRefusesTheRest) {
    pricewell::OptionGatewayServer server(m_contracts, 0);
    server.setClientTag("8001");
    server.start();
    const bson::BSONObj reply = ask(server.port(), "10005001");
    EXPECT_EQ(0, readIntField(reply, "error_no"));
    std::vector<bson::BSONElement> records;
    ASSERT_TRUE(mdquoter::optionvss::readRecords(reply, records));
    ASSERT_EQ(1u, records.size());
    EXPECT_EQ(std::string("0.2530"), records[0].embeddedObject().getStringField("OPT_TRD_PRICE"));
    EXPECT_EQ(bson::String, records[0].embeddedObject()["TOTAL_VOLUME"].type());

    EXPECT_EQ(pricewell::GATEWAY_NO_CONTRACT, readIntField(ask(server.port(), "99999999"), "error_no"));
    EXPECT_EQ(pricewell::GATEWAY_BAD_TAG, readIntField(ask(server.port(), "10005001", "other"), "error_no"));
    EXPECT_EQ(pricewell::GATEWAY_BAD_REQUEST,
              readIntField(m_client->requestByAlloc("request", BSON("func" << "request")), "error_no"));
    EXPECT_EQ(4, server.requests());
    server.stop();
}

TEST_F(GatewayStandIn, TheProgramSaysWhenItListens) {
    const std::string ready = m_dir.file("ready");
    const pid_t pid = fork();
    if (pid == 0) {
        if (!freopen("/dev/null", "w", stdout)) _exit(126);
        execl(PRICEWELL_OPTION_GATEWAY_BIN, PRICEWELL_OPTION_GATEWAY_BIN, "--contracts",
              m_dir.file("contracts.csv").c_str(), "--ready", ready.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    // Ends the program whatever the checks below find.
    std::shared_ptr<void> stopAtEnd(nullptr, [pid](void*) {
        ::kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    });
    ASSERT_TRUE(testsupport::waitUntil([&] { return std::ifstream(ready).peek() != EOF; }));
    int port = 0;
    std::ifstream(ready) >> port;
    std::vector<bson::BSONElement> records;
    EXPECT_TRUE(mdquoter::optionvss::readRecords(ask(static_cast<unsigned short>(port), "10005002"), records));
    ::kill(pid, SIGTERM);
    int status = 0;
    ASSERT_EQ(pid, waitpid(pid, &status, 0));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    stopAtEnd.reset();
}

}  // namespace
