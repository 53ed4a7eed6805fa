/*
 * Carries a data-source module from setup to teardown. onInit loads the trade windows and holidays
 * and puts the worker loop on its own thread; start then holds its caller in the main loop until
 * stop, and shutdown ends the worker. isTradingTime answers from the tables onInit filled.
 * Whole-market subscriptions are broken down into one virtual subscribe call per instrument, and
 * mirror requests pass to the manager that initMirror installs.
 */
#include "Pricewell/VssModule.h"

#include <fstream>

#include "Pricewell/MarketCodes.h"
#include "feedline/DataCenter.h"
#include "toolbox/Configuration.h"
#include "toolbox/DecimalText.h"
#include "toolbox/LogCenter.h"
#include "toolbox/StringUtil.h"

namespace mdquoter {

const char* const VssModule::kHolidaySection = "holiday";
const char* const VssModule::kTradeTimeSection = "tradetime";

namespace {
const char* const kVde = "vde";
const char* const kStartKind = "start";
// The last second of a day: a window over midnight runs up to it.
const int64_t kLastSecondOfDay = 235959;

// Times are HHMMSS read as plain numbers, so 08:35:00 is 83500 and 03:00:00 is 30000. Leave out
// leading zeros when editing: C++ would read such a literal as octal.
struct DefaultTradeTimes {
    const char* market;
    std::vector<int64_t> starts, ends;
};
const DefaultTradeTimes kDefaultTradeTimes[] = {
    {"if", {83500}, {160000}},
    {"sf", {83500, 203000}, {160000, 30000}},
    {"zf", {83500, 203000}, {160000, 30000}},
    {"df", {83500, 203000}, {160000, 30000}},
    {"sh", {91000}, {153000}},
    {"sz", {91000}, {153000}},
};

// Guards g_mirrorFactory, which is shared by all modules of the process.
std::mutex g_factoryMutex;
MirrorMgrFactory g_mirrorFactory;

// Accepts an optional minus and digits, nothing else: "083500" gives 83500, while "", "-", "+5"
// and "8:35" fail. On failure out keeps its old value.
bool parseWhole(const std::string& text, int64_t& out) {
    if (text.empty()) return false;
    std::size_t i = text[0] == '-' ? 1 : 0;
    if (i == text.size()) return false;
    for (std::size_t j = i; j < text.size(); ++j)
        if (text[j] < '0' || text[j] > '9') return false;
    // Digits alone do not guarantee a fit: stoll throws for a number beyond long long, and that
    // counts as a failed parse.
    try {
        out = std::stoll(text);
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

// Tokens of a value split at any run of the separators (a multi-byte separator whole).
std::vector<std::string> splitTimes(const std::string& value) {
    const std::string& seps = VssModule::tradeTimeSeparators();
    std::vector<std::string> out;
    std::string cur;
    for (std::size_t i = 0; i < value.size();) {
        // Matching the three bytes together keeps other multi-byte characters that share one of
        // them intact. In "83500, 203000" the blank after the comma finds cur empty, so no empty
        // token arises.
        if (value.compare(i, 3, "\xEF\xBC\x8C") == 0 || seps.find(value[i]) != std::string::npos) {
            if (!cur.empty()) out.push_back(cur);
            cur.clear();
            i += value.compare(i, 3, "\xEF\xBC\x8C") == 0 ? 3 : 1;
            continue;
        }
        cur += value[i++];
    }
    if (!cur.empty()) out.push_back(cur);
    return out;
}
}  // namespace

void setMirrorMgrFactory(const MirrorMgrFactory& factory) {
    std::lock_guard<std::mutex> lock(g_factoryMutex);
    g_mirrorFactory = factory;
}

VssModule::VssModule(const std::string& name) : m_strName(name) {}

// Virtual dispatch no longer reaches a subclass here, so this runs the base shutdown only; a
// subclass with its own override must have it called earlier.
VssModule::~VssModule() { shutdown(); }

const std::string& VssModule::tradeTimeSeparators() {
    // Blank and ASCII comma; the full-width comma is matched whole where values are split.
    static const std::string kSeparators = " ,";
    return kSeparators;
}

boost::shared_ptr<se::DataCenter> VssModule::dataCenter() const { return m_center ? m_center : se::getDataCenterInstance(); }

bool VssModule::onInit() {
    // The work guards keep run() from returning while a loop has nothing queued. Testing for them
    // first means a repeated onInit starts no second worker thread.
    if (!m_workerWork) {
        m_workerWork = std::make_shared<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>>(
            m_workerLoop.get_executor());
        m_workerThread = std::make_shared<std::thread>([this] { m_workerLoop.run(); });
    }
    if (!m_mainWork)
        m_mainWork = std::make_shared<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>>(
            m_mainLoop.get_executor());
    m_strHolidayFile = m_config ? m_config->read(kHolidaySection, "holidayfile") : std::string();
    getTradeTimeList();
    std::ifstream in(m_strHolidayFile);
    // A missing or unnamed holiday file is not an error: the module starts with no holidays, and
    // the trade times are already loaded by then.
    if (!in) {
        YV_LOG_INFO(boost::format(" Holiday File can not open"));
        return true;
    }
    std::string line;
    while (std::getline(in, line)) {
        line = utils::trim(line);
        if (!line.empty()) m_holidays.insert(line);
    }
    return true;
}

void VssModule::loadDefaultTradeTimes() {
    m_tradeTimes.clear();
    for (const DefaultTradeTimes& d : kDefaultTradeTimes) {
        m_tradeTimes[d.market][WINDOW_STARTS] = d.starts;
        m_tradeTimes[d.market][WINDOW_ENDS] = d.ends;
    }
}

void VssModule::getTradeTimeList() {
    const std::vector<std::string> keys =
        m_config ? m_config->getProperties(kTradeTimeSection) : std::vector<std::string>();
    if (keys.empty()) {
        YV_LOG(m_logger.c_str(), utils::LOG_LEVEL_INFO,
               boost::format("************** valid time list load Error, use default values"));
        loadDefaultTradeTimes();
        return;
    }
    // A single configured key replaces the whole default table, so a market the section leaves out
    // has no window and never counts as trading.
    m_tradeTimes.clear();
    for (const std::string& key : keys) {
        // The first underscore splits the key: "sf_start" fills the starts of "sf". Whatever
        // follows it other than "start" goes to the ends.
        const std::string::size_type us = key.find('_');
        const std::string market = utils::trim(key.substr(0, us));
        const std::string kind = us == std::string::npos ? market : utils::trim(key.substr(us + 1));
        std::vector<int64_t>& list = m_tradeTimes[market][kind == kStartKind ? WINDOW_STARTS : WINDOW_ENDS];
        for (const std::string& token : splitTimes(m_config->read(kTradeTimeSection, key))) {
            int64_t t = 0;
            if (parseWhole(token, t))
                list.push_back(t);
            else
                YV_LOG(m_logger.c_str(), utils::LOG_LEVEL_WARN,
                       boost::format("[tradetime] %1%: \"%2%\" is not a time HHMMSS, skipped") % key % token);
        }
    }
    YV_LOG(m_logger.c_str(), utils::LOG_LEVEL_INFO, boost::format("************** valid time list load OK"));
}

bool VssModule::isTradingTime(const std::string& market, const std::string& date, const std::string& time) const {
    if (m_holidays.count(date)) return false;
    int64_t t = 0;
    if (!parseWhole(utils::trim(time), t)) return false;
    auto it = m_tradeTimes.find(market);
    if (it == m_tradeTimes.end()) return false;
    auto s = it->second.find(WINDOW_STARTS);
    auto e = it->second.find(WINDOW_ENDS);
    // A market with only one of its two lists has no window at all.
    if (s == it->second.end() || e == it->second.end()) return false;
    // A start without its end opens no window.
    const std::size_t n = std::min(s->second.size(), e->second.size());
    for (std::size_t i = 0; i < n; ++i) {
        const int64_t start = s->second[i], end = e->second[i];
        // An end not after its start means a window over midnight. With 203000 to 30000, 213000
        // passes the second test and 10000 the first, while 120000 fails both. Equal start and end
        // cover the whole day.
        if (end > start) {
            if (start <= t && t <= end) return true;
        } else if ((0 <= t && t <= end) || (start <= t && t <= kLastSecondOfDay)) {
            return true;
        }
    }
    return false;
}

// The first call for a pair returns 1, because the map creates a missing counter as zero.
long long VssModule::countSubscription(int metaId, const std::string& code) { return ++m_sequenceCounters[metaId][code]; }

void VssModule::subscribeMarkets() {
    for (const std::string& m : m_markets) subscribeMarket(m);
}

void VssModule::subscribeMarket(const std::string& market) {
    std::map<std::string, se::RPCStockCodeInfo> stocks;
    dataCenter()->getStockListByMarket(market, stocks);
    const std::string exchange = pricewell::marketToExchange(market);
    // Sequence 0 and an empty connection mark these as the module's own subscriptions, with no
    // client to answer. The list is looked up by market code, but the request carries the
    // converted exchange.
    for (const auto& kv : stocks)
        subscribe(BSON("stock" << kv.first << "metaId" << kMetaWholeMarket << "market" << exchange), 0,
                  net::NetConnectionPtr());
}

void VssModule::start() {
    const std::string type = m_config ? m_config->read(m_strSection, "data_source") : std::string();
    YV_STDLOG(m_logger.c_str(), utils::LOG_LEVEL_INFO, "%s market data source type: %s", m_strName.c_str(), type.c_str());
    if (type == kVde) {
        // Set before the call, so vdeStarted() is already true while startVde runs.
        m_bVdeStarted.store(true);
        startVde();
    }
    // Blocks until stop. Should stop arrive between this test and run, the io_context stays
    // stopped and run returns at once.
    if (!stopping()) m_mainLoop.run();
}

void VssModule::stop() {
    {
        // Setting the flag under the mutex keeps a sleeper from missing the wake-up between
        // testing the flag and starting to wait.
        std::lock_guard<std::mutex> lock(m_stopMutex);
        m_bStopping.store(true);
    }
    m_stopCv.notify_all();
    m_mainWork.reset();
    m_mainLoop.stop();
}

bool VssModule::sleepUnlessStopped(int seconds) {
    std::unique_lock<std::mutex> lock(m_stopMutex);
    // wait_for returns the flag's value, hence the negation: true after a full sleep, false at
    // once if already stopping. Negative seconds count as zero.
    return !m_stopCv.wait_for(lock, std::chrono::seconds(seconds < 0 ? 0 : seconds), [this] { return m_bStopping.load(); });
}

void VssModule::shutdown() {
    m_workerWork.reset();
    m_workerLoop.stop();
    if (m_workerThread && m_workerThread->joinable()) {
        // A thread cannot join itself, which matters when the last reference to the module is
        // dropped by a worker handler. A repeated shutdown finds nothing joinable and does
        // nothing.
        if (m_workerThread->get_id() == std::this_thread::get_id())
            m_workerThread->detach();
        else
            m_workerThread->join();
    }
}

void VssModule::reload(const std::vector<CTPConnInfo>& infos) { reloadVde(infos); }

bson::BSONObj VssModule::subscribe(const bson::BSONObj&, long long, const net::NetConnectionPtr&) { return bson::BSONObj(); }

bson::BSONObj VssModule::unsubscribe(const bson::BSONObj&, long long, const net::NetConnectionPtr&) {
    return bson::BSONObj();
}

// Hands out a copy, so callers use the manager without holding the lock and it stays alive during
// their call.
IMirrorMgrPtr VssModule::mirrorMgr() const {
    std::lock_guard<std::mutex> lock(m_mirrorMutex);
    return m_mirrorMgr;
}

void VssModule::initMirror() {
    MirrorMgrFactory factory;
    {
        // Only the copy is made under the lock; the factory runs outside it and may itself call
        // setMirrorMgrFactory without deadlock.
        std::lock_guard<std::mutex> lock(g_factoryMutex);
        factory = g_mirrorFactory;
    }
    IMirrorMgrPtr mgr = factory ? factory() : IMirrorMgrPtr();
    if (!mgr) {
        YV_LOG(m_logger.c_str(), utils::LOG_LEVEL_WARN,
               boost::format("%1%: no whole-market mirrors in this build") % m_strName);
        return;
    }
    mgr->setMarkets(m_markets);
    mgr->createMirrors();
    mgr->start();
    // Published last, so other threads see either no manager or one already started. Mirror
    // requests arriving before that are dropped silently.
    std::lock_guard<std::mutex> lock(m_mirrorMutex);
    m_mirrorMgr = mgr;
}

void VssModule::onMarketInit(const std::string& market) {
    if (IMirrorMgrPtr m = mirrorMgr()) m->onMarketInit(market, m_config);
}

void VssModule::subscribeQuoteMirror(long long seq, const net::NetConnectionPtr& conn, const std::string& market,
                                     int compression) {
    if (IMirrorMgrPtr m = mirrorMgr()) m->subscribe(market, seq, conn, compression);
}

void VssModule::unsubscribeQuoteMirror(long long seq, const net::NetConnectionPtr& conn) {
    if (IMirrorMgrPtr m = mirrorMgr()) m->unsubscribe(seq, conn);
}

}  // namespace mdquoter
