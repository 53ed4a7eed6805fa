/*
 * Runs a market-data connection as a cycle of connect, log in and subscribe, driven by a login
 * timer and by callbacks from the vendor API. start() makes an API object and arms the timer;
 * OnFrontConnected sends the login, and the last login reply sends the whole code map. A drop, an
 * error answer or a timeout ends in restart(), which is stop() followed by start(). Callbacks
 * don't restart directly but post to the loop with the generation number they saw, so a request
 * about a replaced object is dropped. The release counter is shared by all clients of the process.
 */
#include "Pricewell/ksvss/V8tFutureClient.h"

#include <condition_variable>
#include <cstring>
#include <thread>

#include <boost/asio/post.hpp>

#include "Pricewell/futuresbase/FrontKit.h"
#include "Pricewell/ksvss/V8tFutureVss.h"
#include "mdapi/DepthText.h"
#include "toolbox/Configuration.h"
#include "toolbox/LogCenter.h"

namespace mdquoter {
namespace v8tfuvss {

namespace ks = KingstarAPI;
using futures::resultText;

const char* const V8tFutureClient::kDefaultUserData = futures::kDefaultUserData;

namespace {
// Shared by all clients, so each call of createApi() hands makeFlowDirectory() a different number,
// even when an earlier call failed.
std::atomic<int> g_apiCount{0};

// API objects still being released.
std::mutex g_releaseMutex;
std::condition_variable g_releaseDone;
// Guarded by g_releaseMutex. stop() raises it before the release thread exists and releaseApi()
// lowers it as its last step, so zero means no release is under way.
int g_releasing = 0;

const char* const kSection = "v8tfuvss";
const int kLoginRequestId = 1;

// Body of the detached thread started by stop(). It touches only its own API object and the
// globals, never the client, which may be destroyed before Release() returns.
void releaseApi(ks::CThostFtdcMdApi* api) {
    api->RegisterSpi(nullptr);
    api->Release();
    std::lock_guard<std::mutex> lock(g_releaseMutex);
    --g_releasing;
    g_releaseDone.notify_all();
}
}  // namespace

V8tFutureClient::V8tFutureClient(boost::asio::io_context& loop, const std::string& logger,
                                 const boost::shared_ptr<utils::Configuration>& config)
    : m_config(config), m_logger(logger), m_loop(loop), m_timer(loop) {
    // Without a configuration the member keeps its default of kConnectTimeoutMs, the same value
    // that stands in for a missing key.
    if (m_config) m_nTimeoutMs = m_config->readInt(kSection, "connect_timeout_ms", kConnectTimeoutMs);
}

// An API object left registered would call back into a client that is gone.
V8tFutureClient::~V8tFutureClient() { stop(); }

// Forgets the codes and their counts but sends no unsubscribe request, so codes already requested
// from the front stay requested there.
void V8tFutureClient::clearSubscriptions() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_subscriptions.clear();
}

void V8tFutureClient::waitForReleases() {
    std::unique_lock<std::mutex> lock(g_releaseMutex);
    // Returns at once when nothing is being released. The counter covers the process, so this also
    // waits for objects stopped by other clients.
    g_releaseDone.wait(lock, [] { return g_releasing == 0; });
}

// Does nothing while started. Otherwise it arms the timer whether or not createApi() succeeded,
// since the timer is what drives the next attempt. The client must be owned by a
// boost::shared_ptr, because shared_from_this() throws without one.
void V8tFutureClient::start() {
    YV_STDLOG(m_logger.c_str(), utils::LOG_LEVEL_DEBUG, "v8t Future client start.");
    if (m_bStarted.load()) return;
    // A client whose API object could not be made tries again when the timer ends.
    if (createApi()) m_bStarted.store(true);
    m_timer.cancel();
    m_timer.expires_after(std::chrono::milliseconds(m_nTimeoutMs));
    // The wait holds a reference, so the client can't be destroyed while the handler is queued. A
    // cancelled wait still runs its handler, with an error code, which is why the counter goes
    // down before onTimer() looks at the code.
    boost::shared_ptr<V8tFutureClient> self = shared_from_this();
    ++m_nPendingWaits;
    m_timer.async_wait([self](const boost::system::error_code& ec) {
        --self->m_nPendingWaits;
        self->onTimer(ec);
    });
}

// Can be called again at any time: a second call finds no API object and only cancels the timer.
void V8tFutureClient::stop() {
    ks::CThostFtdcMdApi* api = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Taking the pointers out under the lock means that a callback or a subscribe call that
        // gets the mutex later sees null and sends nothing, while one already inside finishes with
        // the object still alive.
        std::swap(api, m_api);
        m_extension = nullptr;
    }
    // Comes before the null check so that the retry timer of a start whose createApi() failed is
    // cancelled too.
    m_timer.cancel();
    if (!api) return;
    // From here no callback of the old object reaches this client.
    api->RegisterSpi(nullptr);
    {
        std::lock_guard<std::mutex> lock(g_releaseMutex);
        // Counted here and not in the thread, so that waitForReleases() called right after stop()
        // can't see zero before the thread has begun.
        ++g_releasing;
    }
    // Release() runs on its own thread so that the loop doesn't wait for it.
    std::thread(releaseApi, api).detach();
    m_bStarted.store(false);
}

void V8tFutureClient::restart(const char* who) {
    ++m_nRestarts;
    stop();
    YV_STDLOG(m_logger.c_str(), utils::LOG_LEVEL_DEBUG, "%s : about to start.", who);
    start();
}

// Called on the API's thread. The generation is read now and compared on the loop: if two errors
// arrive in generation 3, the first post restarts and makes it 4, and the second finds 4 instead
// of 3 and does nothing. who is kept as a bare pointer, so it must be a string literal or live as
// long.
void V8tFutureClient::postRestart(const char* who) {
    const uint64_t generation = m_nGeneration.load();
    boost::shared_ptr<V8tFutureClient> self = shared_from_this();
    boost::asio::post(m_loop, [self, generation, who] {
        // m_bStarted covers the case where the first restart couldn't make an object: the
        // generation is then unchanged, but the timer already has the retry in hand.
        if (self->m_nGeneration.load() == generation && self->m_bStarted.load()) self->restart(who);
    });
}

void V8tFutureClient::onTimer(const boost::system::error_code& ec) {
    if (ec) return;
    // A login whose cancel of the timer is still on its way.
    if (m_bStarted.load() && m_nLoginGeneration.load() == m_nGeneration.load()) return;
    YV_STDLOG(m_logger.c_str(), utils::LOG_LEVEL_INFO, "connecting to v8t future server timeout ");
    restart("mdquoter::v8tfuvss::V8tFutureClient::onTimer");
}

// Returns false when there is no API object to wait for; start() then leaves m_bStarted false and
// the timer tries again. Only LOCK_FAILED stops it at the directory step; other states go on with
// the flow path.
bool V8tFutureClient::createApi() {
    std::string flow, lockPath, reason;
    if (futures::makeFlowDirectory(m_config.get(), m_connection, g_apiCount.fetch_add(1), m_logger, flow, lockPath,
                                   reason) == futures::FlowState::LOCK_FAILED) {
        YV_LOG(m_logger.c_str(), utils::LOG_LEVEL_WARN,
               boost::format("cannot open the lock file %1%: %2%; the connection [%3%] is tried again") % lockPath %
                   reason % m_connection.name);
        return false;
    }

    std::string address;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // An object already held counts as success, and the front index isn't moved.
        if (m_api) return true;
        address = futures::nextFrontAddress(m_connection, m_nFrontIndex);
    }
    ks::CThostFtdcMdApi* api = ks::CThostFtdcMdApi::CreateFtdcMdApi(flow.c_str(), false, false);
    if (!api) {
        YV_LOG(m_logger.c_str(), utils::LOG_LEVEL_WARN,
               boost::format("no market-data API object for [%1%]; tried again") % m_connection.name);
        return false;
    }
    // Set up before it connects and outside m_mutex, which its callbacks take: no answer can
    // come before the client holds the object and its extension.
    api->RegisterSpi(this);
    api->RegisterFront(address.c_str());
    ks::CKSVocMdApi* extension = api->OpenExtension(this, ks::kExtensionMarketData);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_api = api;
        m_extension = extension;
        // Raised before Init(), so callbacks of the new object read its own number and restarts
        // posted for the previous one no longer match.
        ++m_nGeneration;
    }
    // Must stay last and outside the lock: the connection starts here, and OnFrontConnected()
    // takes m_mutex and needs m_api to be set.
    api->Init();
    YV_STDLOG(m_logger.c_str(), utils::LOG_LEVEL_INFO, "connecting to v8t future server [%s|%s]",
              m_connection.name.c_str(), address.c_str());
    return true;
}

void V8tFutureClient::OnFrontConnected() {
    YV_STDLOG(m_logger.c_str(), utils::LOG_LEVEL_INFO, ">>> connected to v8t future server [%s]", m_connection.name.c_str());
    {
        // Held through ReqUserLogin() so that stop() can't take the object away and have it
        // released during the call.
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_api) {
            YV_STDLOG(m_logger.c_str(), utils::LOG_LEVEL_WARN, "USER api not inited.");
            return;
        }
        ks::MdUserLoginRequest req;
        // Fields not filled below go out as zeros instead of stack contents.
        std::memset(&req, 0, sizeof req);
        mdapi::copyField(req.BrokerID, m_connection.brokerId);
        mdapi::copyField(req.UserID, m_connection.investorId);
        mdapi::copyField(req.Password, m_connection.password);
        m_api->ReqUserLogin(&req, kLoginRequestId);
    }
    YV_STDLOG(m_logger.c_str(), utils::LOG_LEVEL_INFO, "loging v8t future server [%s], broker_id: %s, user_id: %s",
              m_connection.name.c_str(), m_connection.brokerId.c_str(), m_connection.investorId.c_str());
}

void V8tFutureClient::OnFrontDisconnected(int reason) {
    // Cleared before the restart is posted, so codes subscribed from now on are only kept in the
    // map and go out after the next login.
    m_bLoggedIn.store(false);
    const std::string text = futures::dropReasonText(reason, "v8t future server");
    YV_STDLOG(m_logger.c_str(), utils::LOG_LEVEL_INFO, ">>> disconnected to v8t future server [%s], %s, auto reconnecting...",
              m_connection.name.c_str(), text.c_str());
    if (m_module) m_module->onClientDisconnected(m_connection);
    postRestart("mdquoter::v8tfuvss::V8tFutureClient::OnFrontDisconnected");
}

void V8tFutureClient::OnHeartBeatWarning(int seconds) {
    YV_LOG(m_logger.c_str(), utils::LOG_LEVEL_INFO, boost::format("No HeartBeat For %1% sec") % seconds);
}

// A null info or an ErrorID of 0 counts as success. Any successful reply stops the timeout, but
// the codes are sent and the module is told of the login at different points: the codes only on
// the last reply, the module on each one.
void V8tFutureClient::OnRspUserLogin(ks::MdUserLoginReply*, ks::CThostFtdcRspInfoField* info, int, bool last) {
    if (info && info->ErrorID != 0) {
        // The timer restarts the connection.
        futures::logLoginFailed(m_logger, m_connection, info->ErrorID, info->ErrorMsg);
        return;
    }
    // Stored before the cancel is posted: if the timer expires in between, onTimer() finds the two
    // generations equal and leaves the connection alone.
    m_nLoginGeneration.store(m_nGeneration.load());
    boost::shared_ptr<V8tFutureClient> self = shared_from_this();
    const uint64_t generation = m_nGeneration.load();
    boost::asio::post(m_loop, [self, generation] {
        // The timer belongs to the loop, so it is cancelled there. The generation check keeps a
        // late post from cancelling the timer of a newer API object.
        if (self->m_nGeneration.load() == generation) self->m_timer.cancel();
    });
    for (int i = last ? 2 : 1; i > 0; --i)
        futures::logLoginSucceeded(m_logger, m_connection);
    if (last) {
        std::map<std::string, std::vector<std::string>> wanted;
        // Asked before m_mutex is taken, so the module isn't called with the client's lock held.
        if (m_module) wanted = m_module->getSubscribedCodes();
        {
            // The map keeps its counts over a restart; only codes it lacks (a client made after
            // they were subscribed) come from the module, with as many counts as subscriptions.
            std::vector<std::pair<std::string, std::string>> codes;
            for (const auto& kv : wanted)
                for (const std::string& code : kv.second)
                    codes.emplace_back(V8tFutureVss::vendorCodeOf(kv.first, code), kv.first);
            std::lock_guard<std::mutex> lock(m_mutex);
            m_subscriptions.addMissing(codes);
            // Setting the flag and sending the map under one lock leaves no gap for subscribe(): a
            // code added before this block is sent by subscribeCached(), and one added after it
            // sees the flag and is sent by subscribe() itself.
            m_bLoggedIn.store(true);
            subscribeCached();
        }
    }
    if (m_module) m_module->onClientLogin(m_connection);
}

// Without an info record the error is only logged. With one, the connection is restarted whatever
// the ErrorID.
void V8tFutureClient::OnRspError(ks::CThostFtdcRspInfoField* info, int, bool) {
    if (!info) {
        YV_STDLOG(m_logger.c_str(), utils::LOG_LEVEL_WARN, "unknown error response from recv");
        return;
    }
    YV_STDLOG(m_logger.c_str(), utils::LOG_LEVEL_WARN, "error response from recv, err_id: %d, err_msg: %s", info->ErrorID,
              info->ErrorMsg);
    postRestart("mdquoter::v8tfuvss::V8tFutureClient::OnRspError");
}

// Shared by the four subscription answers. A missing instrument is reported first, and code isn't
// used then; a non-zero ErrorID is a failure; an instrument with a null info or an ErrorID of 0 is
// a success. It only logs, so a refused code keeps its count in the map.
void V8tFutureClient::logSubAnswer(const char* callback, const char* what, const char* code,
                                   ks::CThostFtdcRspInfoField* info, bool haveInstrument) {
    if (!haveInstrument) {
        YV_STDLOG(m_logger.c_str(), utils::LOG_LEVEL_INFO, "null pointer of result from %s", callback);
        if (info)
            YV_STDLOG(m_logger.c_str(), utils::LOG_LEVEL_INFO, "err_id: %d, err_msg: %s, vendor: %s", info->ErrorID,
                      info->ErrorMsg, m_connection.name.c_str());
        else
            YV_STDLOG(m_logger.c_str(), utils::LOG_LEVEL_INFO, "null pointer of pRspInfo");
    } else if (info && info->ErrorID != 0) {
        YV_STDLOG(m_logger.c_str(), utils::LOG_LEVEL_INFO, "%s failed, err_id: %d, err_msg: %s, vendor: %s, contract: %s",
                  what, info->ErrorID, info->ErrorMsg, m_connection.name.c_str(), code);
    } else {
        YV_STDLOG(m_logger.c_str(), utils::LOG_LEVEL_INFO, "%s succeed, vendor: %s, contract: %s", what,
                  m_connection.name.c_str(), code);
    }
}

void V8tFutureClient::OnRspSubMarketData(ks::CThostFtdcSpecificInstrumentField* instrument,
                                         ks::CThostFtdcRspInfoField* info, int, bool) {
    logSubAnswer("OnRspSubMarketData", "subscribe", instrument ? instrument->InstrumentID : "", info, instrument);
}

void V8tFutureClient::OnRspUnSubMarketData(ks::CThostFtdcSpecificInstrumentField* instrument,
                                           ks::CThostFtdcRspInfoField* info, int, bool) {
    logSubAnswer("OnRspUnSubMarketData", "unsubscribe", instrument ? instrument->InstrumentID : "", info, instrument);
}

void V8tFutureClient::OnRspSubKSMarketData(ks::CKSSpecificInstrumentField* instrument, ks::CThostFtdcRspInfoField* info,
                                           int, bool) {
    logSubAnswer("OnRspSubKSMarketData", "subscribe", instrument ? instrument->InstrumentID : "", info, instrument);
}

void V8tFutureClient::OnRspUnSubKSMarketData(ks::CKSSpecificInstrumentField* instrument,
                                             ks::CThostFtdcRspInfoField* info, int, bool) {
    logSubAnswer("OnRspUnSubKSMarketData", "unsubscribe", instrument ? instrument->InstrumentID : "", info, instrument);
}

void V8tFutureClient::OnRtnDepthMarketData(ks::CThostFtdcDepthMarketDataField* record) {
    if (!record) return;
    YV_LOG(m_logger.c_str(), utils::LOG_LEVEL_DEBUG,
           boost::format("OnRtnDepthMarketData - %1% %2% %3% %4% %5% %6%") % m_connection.name % record->LastPrice %
               record->UpdateTime % record->UpdateMillisec % record->InstrumentID % record->ExchangeID);
    // The copy is shared, so a receiver can keep it after this callback has returned and the API's
    // record is no longer valid.
    KsDepthRecordPtr copy(new ks::CThostFtdcDepthMarketDataField(*record));
    if (m_callback) m_callback(copy);
}

// Counts each pair and requests only codes new to the map. If one new code is listed twice, its
// count becomes 2 but it enters fresh once. The lock spans counting and sending, so a login can't
// fall between them.
void V8tFutureClient::subscribe(const std::vector<MarketCode>& pairs) {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<MarketCode> fresh;
    for (const MarketCode& p : pairs) {
        int count = 0;
        // The market it came with first stays.
        if (m_subscriptions.add(p.second, p.first, count)) {
            fresh.push_back(p);
        } else {
            YV_STDLOG(m_logger.c_str(), utils::LOG_LEVEL_INFO, "subscribe repeatedly, vendor: %s, contract: %s",
                      m_connection.name.c_str(), p.second.c_str());
        }
    }
    // Nothing is lost here: the codes are in the map already, and the login reply sends them.
    if (!m_bLoggedIn.load()) {
        for (const MarketCode& p : pairs)
            YV_STDLOG(m_logger.c_str(), utils::LOG_LEVEL_INFO,
                      "cache subscribe req, connection with [%s] not established, market:%s, contract: %s",
                      m_connection.name.c_str(), p.first.c_str(), p.second.c_str());
    } else if (!fresh.empty()) {
        SubscribeKSMarketData(fresh);
    }
}

// Sends the pairs in batches and logs the outcome of each batch once per code. A failed call isn't
// repeated here; the codes stay in the map and go out again after the next login.
void V8tFutureClient::SubscribeKSMarketData(const std::vector<MarketCode>& pairs) {
    if (pairs.empty()) {
        YV_STDLOG(m_logger.c_str(), utils::LOG_LEVEL_WARN, "contracts is empty.");
        return;
    }
    if (!m_api || !m_extension) {
        YV_STDLOG(m_logger.c_str(), utils::LOG_LEVEL_WARN, "USER api not inited.");
        return;
    }
    // Sized once and not grown afterwards, since the batches hold pointers into it.
    std::vector<ks::CKSSpecificInstrumentField> records(pairs.size());
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        std::memset(&records[i], 0, sizeof records[i]);
        mdapi::copyField(records[i].InstrumentID, pairs[i].second);
        mdapi::copyField(records[i].ExchangeID, pairs[i].first);
    }
    for (std::size_t from = 0; from < records.size(); from += kBatch) {
        // The last batch takes what is left: 45 records go out as 20, 20 and 5.
        const std::size_t n = std::min(kBatch, records.size() - from);
        std::vector<ks::CKSSpecificInstrumentField*> batch;
        for (std::size_t i = 0; i < n; ++i) batch.push_back(&records[from + i]);
        const int r = m_extension->SubscribeKSMarketData(batch.data(), static_cast<int>(n));
        for (std::size_t i = 0; i < n; ++i)
            YV_STDLOG(m_logger.c_str(), utils::LOG_LEVEL_INFO,
                      "request subscribe %s, vendor: %s, market:%s, contract: %s, counts: %d, count: %d.", resultText(r),
                      m_connection.name.c_str(), batch[i]->ExchangeID, batch[i]->InstrumentID, static_cast<int>(n),
                      static_cast<int>(i));
    }
}

// The caller must hold m_mutex, as the map is read without locking. Each code is sent once,
// whatever its count, with the market stored beside it.
void V8tFutureClient::subscribeCached() {
    if (m_subscriptions.all().empty()) return;
    YV_STDLOG(m_logger.c_str(), utils::LOG_LEVEL_INFO, "subscribe cached request to vendor %s, cnt: %d",
              m_connection.name.c_str(), static_cast<int>(m_subscriptions.all().size()));
    std::vector<MarketCode> pairs;
    for (const auto& kv : m_subscriptions.all()) pairs.emplace_back(kv.second.extra, kv.first);
    SubscribeKSMarketData(pairs);
}

void V8tFutureClient::unsubscribe(const std::vector<MarketCode>& pairs) {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const MarketCode& p : pairs) {
        Codes::Entry left;
        // Skips codes the map doesn't hold and codes still wanted by others. With a count of 2,
        // the first unsubscribe leaves 1 and sends nothing; the second reaches 0 and goes on.
        if (!m_subscriptions.release(p.second, left) || left.count > 0) continue;
        ks::CKSSpecificInstrumentField record;
        std::memset(&record, 0, sizeof record);
        mdapi::copyField(record.InstrumentID, p.second);
        // Uses the stored market and not p.first: a code subscribed first under market A and then
        // under B was requested with A, so it must be withdrawn with A.
        mdapi::copyField(record.ExchangeID, left.extra);
        // No request is needed without a login: the code has left the map, so the next login
        // doesn't send it.
        if (!m_bLoggedIn.load()) {
            YV_STDLOG(m_logger.c_str(), utils::LOG_LEVEL_INFO,
                      "ignore unsubscribe request for disconnected, vendor: %s, contract: %s", m_connection.name.c_str(),
                      p.second.c_str());
        } else if (!m_api || !m_extension) {
            YV_STDLOG(m_logger.c_str(), utils::LOG_LEVEL_WARN, "USER api not inited.");
        } else {
            ks::CKSSpecificInstrumentField* one[] = {&record};
            const int r = m_extension->UnSubscribeKSMarketData(one, 1);
            YV_STDLOG(m_logger.c_str(), utils::LOG_LEVEL_INFO, "request unsubscribe %s, vendor: %s, contract: %s",
                      resultText(r), m_connection.name.c_str(), p.second.c_str());
        }
    }
}

int V8tFutureClient::subscriptionCount(const std::string& code) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_subscriptions.count(code);
}

// Gives an empty string for a code that isn't in the map. The result is a copy, so it stays valid
// after the lock is gone.
std::string V8tFutureClient::subscriptionMarket(const std::string& code) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_subscriptions.all().find(code);
    return it == m_subscriptions.all().end() ? std::string() : it->second.extra;
}

}  // namespace v8tfuvss
}  // namespace mdquoter
