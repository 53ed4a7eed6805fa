/*
 * Polls one option quote gateway and turns its replies into depth records for the owner. init
 * picks an address and builds the RPC client, connect opens it, and onConnected either posts
 * armPoll to the main loop or sets the reconnect timer. From then on onTimer re-arms itself and
 * sends one request per contract of m_table, and onResponse fills a depth record from each reply
 * record and passes it on. m_table maps a contract to its subscription count; the main loop and
 * the client's own loop share it, hence the mutex.
 */
#include "Pricewell/optionvss/OptionClient.h"

#include <cstring>
#include <stdexcept>

#include <boost/asio/post.hpp>
#include <boost/format.hpp>

#include "feedline/DataCenter.h"
#include "toolbox/Clock.h"
#include "toolbox/DateTime.h"
#include "toolbox/DecimalText.h"
#include "toolbox/LogCenter.h"
#include "wirelay/RPCClient.h"

namespace mdquoter {
namespace optionvss {

const char* const kOptionMarket = "SHO";

namespace {

// An empty BSON document is 5 bytes: a 4-byte length and the closing zero byte. So a document has
// to be larger than that to hold an error.
constexpr std::size_t kEmptyDocSize = 5;  // an error document this small reports nothing
constexpr int64_t kTimeOfDay = 1000000;    // HHMMSS below the date of yyyymmddhhmmss

bool isError(const bson::BSONObj& error) { return static_cast<std::size_t>(error.objsize()) > kEmptyDocSize; }

// Cuts text that does not fit: a 9-byte field keeps 8 characters. strncpy leaves no terminator
// when the text fills its limit, so the last byte is set by hand.
template <std::size_t N>
void copyText(char (&field)[N], const std::string& text) {
    std::strncpy(field, text.c_str(), N - 1);
    field[N - 1] = '\0';
}

// A text field of a gateway record; false when the record lacks it or gives no text.
bool textOf(const bson::BSONObj& record, const char* name, std::string& out) {
    const bson::BSONElement e = record.getField(name);
    if (e.type() != bson::String) return false;
    out = e.str();
    return true;
}

// An absent field leaves the caller's value as it was, which is why fillDepth sets its prices
// beforehand. Bad text throws and so ends the reply in onResponse: records before it have gone to
// the owner, those after it are dropped.
void readInt(const bson::BSONObj& record, const char* name, int& field) {
    std::string t;
    if (!textOf(record, name, t)) return;
    if (!utils::parseDecimalInt(t, field))
        throw std::invalid_argument((boost::format("value of field [%s] is not a number: %s") % name % t).str());
}

void readPrice(const bson::BSONObj& record, const char* name, double& field) {
    std::string t;
    if (!textOf(record, name, t)) return;
    if (!utils::parseDecimalDouble(t, field))
        throw std::invalid_argument((boost::format("value of field [%s] is not a number: %s") % name % t).str());
}

// The depth record's level n (1..5) of one side.
struct Level {
    // level() fills these by position. Ask and bid pointers have the same types, so a changed
    // order here would compile and swap the sides.
    double* askPrice;
    int* askVolume;
    double* bidPrice;
    int* bidVolume;
};

Level level(CThostFtdcDepthMarketDataField& d, int n) {
    switch (n) {
        case 1: return {&d.AskPrice1, &d.AskVolume1, &d.BidPrice1, &d.BidVolume1};
        case 2: return {&d.AskPrice2, &d.AskVolume2, &d.BidPrice2, &d.BidVolume2};
        case 3: return {&d.AskPrice3, &d.AskVolume3, &d.BidPrice3, &d.BidVolume3};
        case 4: return {&d.AskPrice4, &d.AskVolume4, &d.BidPrice4, &d.BidVolume4};
        default: return {&d.AskPrice5, &d.AskVolume5, &d.BidPrice5, &d.BidVolume5};
    }
}

constexpr int kBookLevels = 5;

// "STKEX": "1..." the Shanghai options, "?0..." the Shenzhen ones, else unknown.
std::string exchangeOfFlag(const std::string& flag) {
    // The first character decides before the second is looked at: "10" gives SHO, "00" gives SZO,
    // "01" and an empty flag give no exchange.
    if (!flag.empty() && flag[0] == '1') return "SHO";
    if (flag.size() > 1 && flag[1] == '0') return "SZO";
    return std::string();
}

}  // namespace

// The two timers live on different loops: polling on the owner's main loop, reconnecting on the
// client's own. The main loop must therefore outlive the client.
OptionClient::OptionClient(const std::string& logger, boost::asio::io_context& mainLoop,
                           const boost::shared_ptr<se::DataCenter>& center)
    : m_logger(logger), m_pollTimer(mainLoop), m_reconnectTimer(io()), m_center(center) {}

OptionClient::~OptionClient() {
    if (m_client) m_client->close();
}

// Has to run before connect, which does nothing without an RPC client. The index starts at -1, so
// the first call takes address 0; with three addresses further calls take 1, 2 and 0 again.
// Without addresses the host stays empty and the port 0.
void OptionClient::init(const CTPConnInfo& entry, const boost::weak_ptr<OptionClientOwner>& owner) {
    m_entry = entry;
    m_owner = owner;
    std::string address;
    if (!m_entry.addrs.empty()) {
        ++m_nAddressIndex;
        address = m_entry.addrs[static_cast<std::size_t>(m_nAddressIndex) % m_entry.addrs.size()];
    }
    m_strHost.clear();
    m_nPort = 0;
    if (!address.empty()) splitGatewayAddress(address, m_strHost, m_nPort);
    m_client.reset(new net::RPCClient(io(), m_strHost, static_cast<unsigned short>(m_nPort)));
}

bool OptionClient::belongs() const {
    const boost::shared_ptr<OptionClientOwner> owner = m_owner.lock();
    return owner && owner->ownsClient(this);
}

void OptionClient::connect() {
    if (!m_client || !belongs() || m_client->isConnected()) return;
    YV_LOG(m_logger.c_str(), utils::LOG_LEVEL_DEBUG,
           boost::format(">>>  connecting to gateway: %1%") % m_client->remoteAddress());
    // Set before the request goes out: the callback runs on the client's loop, and its CONNECTED
    // or DISCONNECTED must not be overwritten by a late CONNECTING.
    setStatus(utils::CONNECTING);
    // The RPC client keeps its handlers: they must not keep this client alive.
    const boost::weak_ptr<OptionClient> weak = shared_from_this();
    m_client->emitSubscribe("connect", bson::BSONObj(), [weak](const bson::BSONObj& r, const bson::BSONObj& e, int) {
        if (const boost::shared_ptr<OptionClient> self = weak.lock()) self->onConnected(r, e);
    });
}

void OptionClient::onConnected(const bson::BSONObj&, const bson::BSONObj& error) {
    if (!belongs()) return;
    if (isError(error)) {
        YV_LOG(m_logger.c_str(), utils::LOG_LEVEL_DEBUG,
               boost::format("==> connection error: %1%, reconnecting in 3 seconds") % error.toString());
        setStatus(utils::DISCONNECTED);
        onPollLoop(&OptionClient::cancelPoll);
        // Moving the expiry cancels a wait still pending, and its handler does nothing on an error
        // code, so repeated failures leave one reconnect attempt waiting.
        m_reconnectTimer.expires_from_now(boost::posix_time::milliseconds(m_period.load()));
        const boost::weak_ptr<OptionClient> weak = shared_from_this();
        m_reconnectTimer.async_wait([weak](const boost::system::error_code& ec) {
            const boost::shared_ptr<OptionClient> self = weak.lock();
            if (self && !ec) self->connect();
        });
        return;
    }
    YV_LOG(m_logger.c_str(), utils::LOG_LEVEL_DEBUG,
           boost::format("==>  connected to gateway: %1%") % m_client->remoteAddress());
    setStatus(utils::CONNECTED);
    onPollLoop(&OptionClient::armPoll);
}

void OptionClient::onPollLoop(void (OptionClient::*fn)()) {
    // The poll timer is only ever touched on its own loop.
    const boost::weak_ptr<OptionClient> weak = shared_from_this();
    boost::asio::post(m_pollTimer.get_executor(), [weak, fn] {
        if (const boost::shared_ptr<OptionClient> self = weak.lock()) ((*self).*fn)();
    });
}

void OptionClient::armPoll() {
    // A new wait replaces a pending one; the replaced one comes back cancelled.
    m_pollTimer.expires_from_now(boost::posix_time::milliseconds(m_period.load()));
    const boost::weak_ptr<OptionClient> weak = shared_from_this();
    m_pollTimer.async_wait([weak](const boost::system::error_code& ec) {
        if (const boost::shared_ptr<OptionClient> self = weak.lock()) self->onTimer(ec);
    });
}

// Tells apart a wait that ran out, one that was replaced and one that was cancelled. cancel()
// leaves the expiry where it was and armPoll moves it forward, so an aborted wait with time left
// ends here without re-arming. With a 3000 ms period, an armPoll after 1000 ms aborts the old wait
// while 3000 ms remain, and the old handler returns.
void OptionClient::onTimer(const boost::system::error_code& ec) {
    YV_LOG(m_logger.c_str(), utils::LOG_LEVEL_DEBUG, boost::format("-->>>  run onTime"));
    if (!belongs()) return;
    if (ec == boost::asio::error::operation_aborted) {
        // Only the latest wait acts; one replaced by a newer wait is left alone.
        if (m_pollTimer.expires_from_now() > boost::posix_time::seconds(0)) return;
        // Reached when the wait was cancelled although its expiry had already passed: no newer
        // wait is running, so polling or connecting has to be resumed here.
        if (!isConnected()) {
            m_pollTimer.cancel();
            connect();
        } else {
            armPoll();
        }
        return;
    }
    // Re-armed before the requests are sent, so the time spent sending does not lengthen the
    // period.
    armPoll();
    if (!isConnected()) {
        YV_LOG(m_logger.c_str(), utils::LOG_LEVEL_DEBUG, boost::format("-->>>  disconnected  in onTime, to reconnect"));
        // Drops the wait armed just above; onConnected arms a new one once the connection stands.
        m_pollTimer.cancel();
        connect();
        return;
    }
    const OptionReq req = request();
    // Walks a copy of the table, so m_tableMutex is free while sending and onResponse can add
    // contracts meanwhile.
    for (const auto& kv : table()) subscMktData(kv.first, req);
}

void OptionClient::subscribe(const std::vector<std::string>& codes) {
    const OptionReq req = request();
    for (const std::string& code : codes) {
        bool fresh = false;
        {
            std::lock_guard<std::mutex> lock(m_tableMutex);
            // A new entry starts at 0, so 1 marks the first subscription. A later one finds the
            // contract in the poll already and sends nothing.
            fresh = ++m_table[code] == 1;
        }
        if (fresh) subscMktData(code, req);
    }
}

void OptionClient::watch(const std::vector<std::string>& codes) {
    std::lock_guard<std::mutex> lock(m_tableMutex);
    for (const std::string& code : codes) ++m_table[code];
}

void OptionClient::unsubscribe(const std::vector<std::string>& codes) {
    for (const std::string& code : codes) {
        bool removed = false, empty = false;
        {
            std::lock_guard<std::mutex> lock(m_tableMutex);
            auto it = m_table.find(code);
            if (it == m_table.end()) continue;
            // From 2 to 1 the contract stays polled; from 1 to 0 it goes. An erased iterator is
            // invalid, so the flags carry the result out of the lock.
            if (--it->second < 1) {
                m_table.erase(it);
                removed = true;
                empty = m_table.empty();
            }
        }
        if (removed) YV_LOG(m_logger.c_str(), utils::LOG_LEVEL_INFO, boost::format("unsubscribe contract: %1% ") % code);
        if (empty) {
            m_pollTimer.cancel();
            YV_LOG(m_logger.c_str(), utils::LOG_LEVEL_INFO, boost::format("all client unsubscribe contract"));
        }
    }
}

std::map<std::string, int> OptionClient::table() const {
    std::lock_guard<std::mutex> lock(m_tableMutex);
    return m_table;
}

void OptionClient::subscMktData(const std::string& code, const OptionReq& req) {
    // The contract stays in m_table, so the poll after the next connection asks for it.
    if (!isConnected()) {
        YV_LOG(m_logger.c_str(), utils::LOG_LEVEL_INFO, boost::format("disconnected to source, contrace = %1%") % code);
        return;
    }
    try {
        const bson::BSONObj params = buildQuoteRequest(req, code);
        YV_LOG(m_logger.c_str(), utils::LOG_LEVEL_DEBUG, boost::format("---> send request: %1%") % code);
        const boost::weak_ptr<OptionClient> weak = shared_from_this();
        m_client->emitRequest(
            kGatewayFunction, params,
            [weak](const bson::BSONObj& r, const bson::BSONObj& e, int) {
                if (const boost::shared_ptr<OptionClient> self = weak.lock()) self->onResponse(r, e);
            },
            0);
    } catch (const std::exception& e) {
        YV_LOG(m_logger.c_str(), utils::LOG_LEVEL_WARN, boost::format("handle resp error, %s") % e.what());
    }
}

void OptionClient::onResponse(const bson::BSONObj& result, const bson::BSONObj& error) {
    if (isError(error)) return;
    try {
        if (readIntField(result, "error_no") != 0) {
            YV_LOG(m_logger.c_str(), utils::LOG_LEVEL_DEBUG,
                   boost::format("<---- received onResponse error%1%") % result.toString());
            return;
        }
        std::vector<bson::BSONElement> records;
        if (!readRecords(result, records)) return;
        const boost::shared_ptr<OptionClientOwner> owner = m_owner.lock();
        for (const bson::BSONElement& e : records) {
            // A new record for each element, because the owner keeps the pointer and works on it
            // later on another loop.
            DepthPtr depth(new CThostFtdcDepthMarketDataField());
            fillDepth(*depth, e.type() == bson::Object ? e.Obj() : bson::BSONObj());
            const std::string code(depth->InstrumentID);
            YV_LOG(m_logger.c_str(), utils::LOG_LEVEL_DEBUG, boost::format("<---- received onResponse %1%") % code);
            {
                // A contract the gateway reports is polled from then on.
                std::lock_guard<std::mutex> lock(m_tableMutex);
                if (!m_table.count(code)) m_table[code] = 1;
            }
            if (owner) owner->onResponse(depth);
        }
    } catch (const std::exception& e) {
        YV_LOG(m_logger.c_str(), utils::LOG_LEVEL_WARN, boost::format("std exception in do response, %s") % e.what());
    } catch (...) {
        // readIntField reports a missing error_no by throwing a std::string, which is no
        // std::exception and ends up here.
        YV_LOG(m_logger.c_str(), utils::LOG_LEVEL_WARN, boost::format("unknown exception in do response "));
    }
}

void OptionClient::fillDepth(CThostFtdcDepthMarketDataField& d, const bson::BSONObj& record) const {
    // Prices the gateway leaves out stay unset, never another field's text.
    for (int n = 1; n <= kBookLevels; ++n) {
        const Level l = level(d, n);
        *l.askPrice = *l.bidPrice = mdapi::kUnsetPrice;
    }
    d.SettlementPrice = d.LastPrice = d.LowestPrice = d.HighestPrice = d.OpenPrice = d.Turnover = mdapi::kUnsetPrice;
    for (int n = kBookLevels; n >= 1; --n) {
        const Level l = level(d, n);
        const std::string i = std::to_string(n);
        readInt(record, ("SELL_VOLUME" + i).c_str(), *l.askVolume);
        readPrice(record, ("SELL_PRICE" + i).c_str(), *l.askPrice);
        readInt(record, ("BUY_VOLUME" + i).c_str(), *l.bidVolume);
        readPrice(record, ("BUY_PRICE" + i).c_str(), *l.bidPrice);
    }
    readPrice(record, "OPT_SETT_PRICE", d.SettlementPrice);
    readPrice(record, "OPT_TRD_PRICE", d.LastPrice);
    readPrice(record, "OPT_LOW_PRICE", d.LowestPrice);
    readPrice(record, "OPT_HIGH_PRICE", d.HighestPrice);
    readPrice(record, "OPT_SETT_PRICE", d.OpenPrice);
    readInt(record, "TOTAL_VOLUME", d.Volume);
    readPrice(record, "TOTAL_AMT", d.Turnover);
    std::string t;
    if (textOf(record, "TRD_DATE", t)) {
        copyText(d.TradingDay, t);
        copyText(d.ActionDay, t);
    }
    // Must come before the data centre lookup below, which reads d.InstrumentID.
    if (textOf(record, "OPT_NUM", t)) {
        copyText(d.InstrumentID, t);
        copyText(d.ExchangeInstID, t);
    }
    if (textOf(record, "STKEX", t)) copyText(d.ExchangeID, exchangeOfFlag(t));
    // The time at which the record is built, not one from the gateway. The remainder drops leading
    // zeros: 093015 becomes 93015, which OptionVss reads as a number.
    copyText(d.UpdateTime, std::to_string(utils::secondsToTime(utils::currentSeconds()) % kTimeOfDay));

    const se::RPCStockCodeInfo info =
        m_center ? m_center->getStockCodeInfo(kOptionMarket, d.InstrumentID) : se::RPCStockCodeInfo();
    d.UpperLimitPrice = info.upperLimit;
    d.LowerLimitPrice = info.lowerLimit;
    d.PreSettlementPrice = info.preSettlement;
    d.PreClosePrice = info.preClose;
}

}  // namespace optionvss
}  // namespace mdquoter
