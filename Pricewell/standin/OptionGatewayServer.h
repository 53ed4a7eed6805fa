#pragma once
// The option gateway stand-in: a remote-call server that answers the gateway's "request"
// (func "request", func_no "30003") for the contract its "OPT_NUM" parameter names, from a
// contract file: {"error_no": 0, "records": [the contract's fields as texts]}. A contract it
// does not hold, a request of another form or, when a client tag is set, of another tag gets
// {"error_no": <non-zero>, "error_info"} and no records.
//
// Contract file: a header line of field names (one of them "OPT_NUM"), then one contract a
// line, values separated by commas; an empty value leaves the field out of the record. Blank
// lines and lines starting with '#' are skipped. Connections run on a thread of its own,
// joined by stop(); requests are counted for the tests.
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>

#include "wirelay/RPCServer.h"

namespace pricewell {

// One contract: its fields in file order.
typedef std::vector<std::pair<std::string, std::string>> GatewayRecord;

enum GatewayError { GATEWAY_NO_CONTRACT = 100, GATEWAY_BAD_TAG = 101, GATEWAY_BAD_REQUEST = 102 };

// The contracts of a file by "OPT_NUM"; false (with the line in `error`) at the first bad line.
bool readContractFile(const std::string& path, std::map<std::string, GatewayRecord>& contracts, std::string& error);

class OptionGatewayServer {
public:
    OptionGatewayServer(const std::map<std::string, GatewayRecord>& contracts, unsigned short port);
    ~OptionGatewayServer();

    // Accepted client tag; empty: every tag.
    void setClientTag(const std::string& tag) { m_tag = tag; }
    void start();
    void stop();
    unsigned short port() const { return m_nPort; }

    // Replaces (or adds) a contract's record.
    void setRecord(const std::string& code, const GatewayRecord& record);
    long long requests() const { return m_nRequests.load(); }

    // The reply to one request's parameters.
    bson::BSONObj answer(const bson::BSONObj& params);

private:
    std::map<std::string, GatewayRecord> m_contracts;
    std::mutex m_mutex;  // m_contracts
    std::string m_tag;
    unsigned short m_nPort;
    std::atomic<long long> m_nRequests{0};
    boost::asio::io_context m_io;
    std::unique_ptr<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> m_work;
    std::thread m_ioThread;
    boost::shared_ptr<net::RPCServer> m_server;
};

}  // namespace pricewell
