#include "host/sample_desk/SubscribedQuotes.h"

#include <algorithm>
#include <chrono>

#include <boost/asio/steady_timer.hpp>

#include "feedline/DataHelper.h"
#include "feedline/QSDataImp.h"
#include "recstore/RecordConstants.h"
#include "toolbox/Configuration.h"
#include "wirelay/RPCClient.h"

namespace zavodurez {
namespace host {

namespace {
// The quote kind the desk subscribes: the full quote of an instrument.
const int kFullQuote = 1010;
const int kReconnectSeconds = 1;

std::string keyOf(const std::string& market, const std::string& code) { return market + " " + code; }

// "HH:MM:SS" as seconds of the day; -1 when it is not one.
int secondsOf(const std::string& t) {
    int h = 0, m = 0, s = 0;
    char a = 0, b = 0;
    if (t.size() != 8 || std::sscanf(t.c_str(), "%d%c%d%c%d", &h, &a, &m, &b, &s) != 5 || a != ':' || b != ':') return -1;
    if (h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59) return -1;
    return h * 3600 + m * 60 + s;
}

double numberOr(const bson::BSONObj& o, const char* name, double otherwise) {
    bson::BSONElement e = o[name];
    return e.isNumber() ? e.Number() : otherwise;
}
}  // namespace

// What the client's handlers reach: held by the object and weakly by them, so that a handler
// running as the object goes finds nothing rather than a half-destroyed object.
struct SubscribedQuotes::Shared {
    Shared(boost::asio::io_context& io, const std::vector<DeskInstrument>& instruments, int platform)
        : io(io), instruments(instruments), platform(platform) {}
    boost::asio::io_context& io;
    const std::vector<DeskInstrument> instruments;
    const int platform;
    boost::weak_ptr<net::RPCClient> client;
    boost::shared_ptr<se::QSDataImp> engine;
    mutable std::mutex mutex;
    std::condition_variable wake;
    bool stopped = false;
    std::deque<DeskQuote> queue;
    std::map<std::string, int> taken;       // by instrument: the second of the last quote handed out
    std::map<std::string, DeskQuote> first; // by instrument: its first quote that came
    int connections = 0;
};

SubscribedQuotes::SubscribedQuotes(boost::asio::io_context& io, const std::string& host, unsigned short port,
                                   int platform, const std::vector<DeskInstrument>& instruments)
    : m_shared(std::make_shared<Shared>(io, instruments, platform)),
      m_client(new net::RPCClient(io, host, port)),
      m_helper(new se::DataHelper) {
    net::RPCClientConfig config = m_client->config();
    config.reconnectSecond = kReconnectSeconds;
    m_client->setConfig(config);
    m_helper->addClient(m_client->remoteAddress(), m_client);
    m_shared->engine.reset(new se::QSDataImp(m_helper, boost::shared_ptr<utils::Configuration>(new utils::Configuration)));
    m_shared->engine->setPlatformId(platform);
    m_shared->client = m_client;
}

SubscribedQuotes::~SubscribedQuotes() {
    stop();
    m_client->close();
}

void SubscribedQuotes::start() {
    watchConnection(m_shared);
    m_client->connect();
}

void SubscribedQuotes::watchConnection(const std::shared_ptr<Shared>& shared) {
    boost::shared_ptr<net::RPCClient> client = shared->client.lock();
    if (!client) return;
    std::weak_ptr<Shared> weak = shared;
    client->emitSubscribe(net::FUNC_CONNECT, bson::BSONObj(), [weak](const bson::BSONObj&, const bson::BSONObj& e, int) {
        std::shared_ptr<Shared> shared = weak.lock();
        if (!shared) return;
        {
            std::lock_guard<std::mutex> lock(shared->mutex);
            if (shared->stopped) return;
            if (net::isEmptyDoc(e)) ++shared->connections;
        }
        if (net::isEmptyDoc(e)) return subscribeAll(shared);
        if (e["error_id"].isNumber() && e["error_id"].numberInt() == net::WIRE_ERR_CLOSED) return;
        // The "connect" subscription ended with the connection: another one hears of the next.
        auto timer = std::make_shared<boost::asio::steady_timer>(shared->io);
        timer->expires_after(std::chrono::seconds(kReconnectSeconds));
        timer->async_wait([weak, timer](const boost::system::error_code& ec) {
            std::shared_ptr<Shared> shared = weak.lock();
            if (!ec && shared) watchConnection(shared);
        });
    });
}

void SubscribedQuotes::subscribeAll(const std::shared_ptr<Shared>& shared) {
    // The requests of the last connection ended with it: the quote client asks again.
    shared->engine->unrequestAllData();
    std::weak_ptr<Shared> weak = shared;
    for (size_t i = 0; i < shared->instruments.size(); ++i) {
        const DeskInstrument& in = shared->instruments[i];
        shared->engine->subscribeChain(BSON("platform_id" << shared->platform << "market" << in.market << "stock"
                                                          << in.code << "metaId" << kFullQuote << "period" << 0LL),
                                       [weak, i](const bson::BSONObj& r, const bson::BSONObj& e, int) {
                                           std::shared_ptr<Shared> shared = weak.lock();
                                           if (shared && net::isEmptyDoc(e)) onPush(*shared, i, r);
                                       });
    }
}

bool SubscribedQuotes::quoteOf(const bson::BSONObj& push, const DeskInstrument& instrument, DeskQuote& quote) {
    bson::BSONObj data;
    if (push["data"].type() == bson::Object)
        data = push["data"].embeddedObject();
    else if (push["C"].type() == bson::Object && push["C"].embeddedObject()["data"].type() == bson::Object)
        data = push["C"].embeddedObject()["data"].embeddedObject();
    else
        return false;
    bson::BSONElement time = data["m_strUpdateTime"];
    quote.seconds = time.type() == bson::String ? secondsOf(time.str()) : -1;
    quote.last = numberOr(data, "m_dLastPrice", INVALID_DOUBLE);
    if (quote.seconds < 0 || quote.last == INVALID_DOUBLE) return false;
    quote.market = instrument.market;
    quote.code = instrument.code;
    quote.bid = numberOr(data, "m_dBidPrice1", 0);
    quote.bidVolume = static_cast<int>(numberOr(data, "m_nBidVolume1", 0));
    quote.ask = numberOr(data, "m_dAskPrice1", 0);
    quote.askVolume = static_cast<int>(numberOr(data, "m_nAskVolume1", 0));
    quote.upperLimit = numberOr(data, "m_dUpperLimitPrice", INVALID_DOUBLE);
    quote.lowerLimit = numberOr(data, "m_dLowerLimitPrice", INVALID_DOUBLE);
    quote.preSettlement = numberOr(data, "m_dPreSettlementPrice", INVALID_DOUBLE);
    return true;
}

void SubscribedQuotes::onPush(Shared& shared, size_t instrument, const bson::BSONObj& push) {
    DeskQuote q;
    if (!quoteOf(push, shared.instruments[instrument], q)) return;
    {
        std::lock_guard<std::mutex> lock(shared.mutex);
        shared.first.insert(std::make_pair(keyOf(q.market, q.code), q));
        shared.queue.push_back(q);
    }
    shared.wake.notify_all();
}

void SubscribedQuotes::stop() {
    {
        std::lock_guard<std::mutex> lock(m_shared->mutex);
        m_shared->stopped = true;
    }
    m_shared->wake.notify_all();
}

bool SubscribedQuotes::next(DeskQuote& quote) {
    std::unique_lock<std::mutex> lock(m_shared->mutex);
    for (;;) {
        m_shared->wake.wait(lock, [&] { return m_shared->stopped || !m_shared->queue.empty(); });
        if (m_shared->stopped) return false;
        DeskQuote q = m_shared->queue.front();
        m_shared->queue.pop_front();
        auto taken = m_shared->taken.find(keyOf(q.market, q.code));
        if (taken != m_shared->taken.end() && q.seconds <= taken->second) continue;
        m_shared->taken[keyOf(q.market, q.code)] = q.seconds;
        quote = q;
        return true;
    }
}

bool SubscribedQuotes::waitForEveryInstrument() {
    std::unique_lock<std::mutex> lock(m_shared->mutex);
    m_shared->wake.wait(lock, [&] { return m_shared->stopped || m_shared->first.size() >= m_shared->instruments.size(); });
    return !m_shared->stopped;
}

bool SubscribedQuotes::firstOf(const std::string& market, const std::string& code, DeskQuote& quote) const {
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    auto it = m_shared->first.find(keyOf(market, code));
    if (it == m_shared->first.end()) return false;
    quote = it->second;
    return true;
}

void SubscribedQuotes::takenUpTo(const std::string& market, const std::string& code, int seconds) {
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    int& taken = m_shared->taken[keyOf(market, code)];
    taken = std::max(taken, seconds);
}

int SubscribedQuotes::connections() const {
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    return m_shared->connections;
}

}  // namespace host
}  // namespace zavodurez
