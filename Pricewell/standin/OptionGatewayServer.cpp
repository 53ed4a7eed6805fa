/*
 * Serves option contracts over remote calls on the loopback address. readContractFile() turns a
 * comma-separated file into the map by OPT_NUM that the constructor copies, and the constructor
 * registers answer() as the one handler. Requests then arrive through m_io, which runs on the
 * server's own thread until stop(). m_mutex guards the contracts, because setRecord() can replace
 * one while answer() looks another up.
 */
#include "Pricewell/standin/OptionGatewayServer.h"

#include <fstream>
#include <sstream>

#include "Pricewell/MarketCodes.h"
#include "Pricewell/optionvss/OptionGateway.h"

namespace pricewell {

namespace {

const char* const kCodeField = "OPT_NUM";
const char* const kQuoteFunctionNo = "30003";

std::vector<std::string> splitCommas(const std::string& line) {
    std::vector<std::string> cells;
    std::stringstream in(line);
    std::string cell;
    while (std::getline(in, cell, ',')) cells.push_back(cell);
    // getline yields no cell after a final comma, so "a,b," would count as two cells; the added
    // empty one makes it three and lets the row match a three-field header.
    if (!line.empty() && line.back() == ',') cells.push_back(std::string());
    return cells;
}

bson::BSONObj failure(int code, const char* text) { return BSON("error_no" << code << "error_info" << text); }

// The "value" of the parameter named `name`, "" when there is none.
std::string paramValue(const bson::BSONObj& params, const std::string& name) {
    // The first parameter of that name wins. A missing list gives "", a code readContractFile()
    // never stores.
    const bson::BSONElement list = params.getField("param");
    if (list.type() != bson::Array) return std::string();
    for (const bson::BSONElement& p : list.Array())
        if (p.type() == bson::Object && stringField(p.embeddedObject(), "name") == name)
            return stringField(p.embeddedObject(), "value");
    return std::string();
}

}  // namespace

// Contracts read before a bad line stay in the map when this returns false.
bool readContractFile(const std::string& path, std::map<std::string, GatewayRecord>& contracts, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot read " + path;
        return false;
    }
    std::vector<std::string> header;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        const std::vector<std::string> cells = splitCommas(line);
        // The first line that is neither blank nor a comment is the header; an empty header vector
        // means it is still to come.
        if (header.empty()) {
            header = cells;
            bool hasCode = false;
            for (const auto& h : header) hasCode = hasCode || h == kCodeField;
            if (hasCode) continue;
            error = path + ":" + std::to_string(number) + ": the header names no OPT_NUM";
            return false;
        }
        // Cells pair with header names by position, so an empty value still needs its comma: under
        // OPT_NUM,A,B the row "1,,5" passes and "1,5" fails.
        if (cells.size() != header.size()) {
            error = path + ":" + std::to_string(number) + ": " + std::to_string(cells.size()) + " values for " +
                    std::to_string(header.size()) + " fields";
            return false;
        }
        GatewayRecord record;
        std::string code;
        for (std::size_t i = 0; i < cells.size(); ++i) {
            if (cells[i].empty()) continue;
            record.emplace_back(header[i], cells[i]);
            if (header[i] == kCodeField) code = cells[i];
        }
        if (code.empty()) {
            error = path + ":" + std::to_string(number) + ": no OPT_NUM";
            return false;
        }
        // A code listed twice keeps its last line.
        contracts[code] = record;
    }
    return true;
}

OptionGatewayServer::OptionGatewayServer(const std::map<std::string, GatewayRecord>& contracts, unsigned short port)
    : m_contracts(contracts),
      m_nPort(port),
      m_work(new boost::asio::executor_work_guard<boost::asio::io_context::executor_type>(m_io.get_executor())) {
    net::RPCFuncTable table;
    table[mdquoter::optionvss::kGatewayFunction] = [this](const bson::BSONObj& p, long long,
                                                           const net::NetConnectionPtr&) { return answer(p); };
    m_server.reset(new net::RPCServer(m_io, "127.0.0.1", m_nPort, false, table));
    // The work guard keeps run() from returning while there is nothing to do, so the thread can
    // start before start() is called.
    m_ioThread = std::thread([this] { m_io.run(); });
}

OptionGatewayServer::~OptionGatewayServer() { stop(); }

void OptionGatewayServer::start() { m_server->start(true); }

void OptionGatewayServer::stop() {
    if (m_server) m_server->stop();
    m_work.reset();
    m_io.stop();
    // The destructor calls stop() again after an explicit one; the joinable test keeps the thread
    // from being joined twice.
    if (m_ioThread.joinable()) m_ioThread.join();
}

void OptionGatewayServer::setRecord(const std::string& code, const GatewayRecord& record) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_contracts[code] = record;
}

bson::BSONObj OptionGatewayServer::answer(const bson::BSONObj& params) {
    // Counted before the checks, so refused requests are included.
    ++m_nRequests;
    if (stringField(params, "func") != mdquoter::optionvss::kGatewayFunction ||
        stringField(params, "func_no") != kQuoteFunctionNo)
        return failure(GATEWAY_BAD_REQUEST, "unknown function");
    if (!m_tag.empty() && stringField(params, "client_tag") != m_tag) return failure(GATEWAY_BAD_TAG, "unknown client");
    const std::string code = paramValue(params, kCodeField);
    GatewayRecord record;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = m_contracts.find(code);
        if (it == m_contracts.end()) return failure(GATEWAY_NO_CONTRACT, "no such contract");
        // Copied under the lock, so the reply is built without holding up setRecord().
        record = it->second;
    }
    bson::BSONObjBuilder one;
    for (const auto& field : record) one.append(field.first, field.second);
    bson::BSONObjBuilder b;
    b.append("error_no", 0);
    bson::BSONArrayBuilder records(b.subarrayStart("records"));
    records.append(one.obj());
    records.done();
    return b.obj();
}

}  // namespace pricewell
