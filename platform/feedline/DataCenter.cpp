/*
 * Holds a trading-day list and an instrument list for each market and answers lookups from them.
 * init creates the markets and may preload lists kept on disk; onConnected then asks the upstream
 * for both lists, and onList stores each reply, rewrites the disk copy and runs callbacks. One
 * mutex guards the shared state. It is not recursive, so it is released before requests are sent
 * or callbacks run, as either may come back into this object. The configuration, the local-data
 * flag and the data path must be set before init, which reads them.
 */
#include "feedline/DataCenter.h"

#include <algorithm>
#include <cctype>

#include <boost/filesystem.hpp>
#include <mongo/bson/bson_validate.h>

#include "toolbox/Configuration.h"
#include "toolbox/LogCenter.h"
#include "toolbox/SafeFile.h"
#include "toolbox/StringUtil.h"
#include "wirelay/RPCClient.h"

namespace se {

namespace {
const char* const kSection = "datacenter";
const char* const kMarketsKey = "markets";
const char* const kDefaultMarkets = "SH,SZ";
const char* const kTradeDates = "requestByCount";
const char* const kStockList = "requestByDaily";
// The lists kept under the application data path when local data is on.
const char* const kLocalListFolder = "quotelists";
const char* const kDatesFileEnd = ".dates.bson";
const char* const kStocksFileEnd = ".stocks.bson";
// This is 64 MiB, which also keeps the size within the int that the BSON validation takes.
const std::size_t kMaxLocalListBytes = 64u << 20;
// An empty BSON document is a four-byte length and a closing zero byte.
const std::size_t kLeastBsonBytes = 5;
const mode_t kLocalListMode = 0644;
}  // namespace

DataCenterPtr getDataCenterInstance() {
    static DataCenterPtr instance(new DataCenter);
    return instance;
}

void DataCenter::setUseLocalData(int flag) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // init and keepLocalList read the flag, so a change after init affects what is written but
    // loads nothing.
    m_nUseLocal = flag;
}

void DataCenter::setRPCClient(const net::RPCClientPtr& client) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_client = client;
}

void DataCenter::setBackupClient(const net::RPCClientPtr& client) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_backup = client;
}

void DataCenter::setConfig(const boost::shared_ptr<utils::Configuration>& config) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_config = config;
}

void DataCenter::setQsPtr(const QSDataImpPtr& qs) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_qs = qs;
}

void DataCenter::registerInitCallback(const InitFunc& func) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_init = func;
}

void DataCenter::setAppDataPath(const std::string& path) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_appDataPath = path;
}

std::string DataCenter::appDataPath() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_appDataPath;
}

void DataCenter::init(bool) {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<std::string> markets;
    if (m_config && m_config->hasKey(kSection, kMarketsKey))
        markets = m_config->readVector(kSection, kMarketsKey, ",");
    else
        markets = utils::splitString(kDefaultMarkets, ",");
    for (const std::string& m : markets) {
        // The test must come before operator[], which creates the entry. A market named twice in
        // the configuration is listed once, and the vector keeps the configured order that the map
        // would lose.
        if (!m_markets.count(m)) m_marketOrder.push_back(m);
        Market& mk = m_markets[m];
        if (m_nUseLocal == 0) continue;
        // Served from the kept lists until the upstream answers its own.
        bson::BSONObj dates = readLocalList(m, true), stocks = readLocalList(m, false);
        if (!net::isEmptyDoc(dates)) fillDates(mk, dates);
        if (!net::isEmptyDoc(stocks)) fillStocks(mk, stocks);
    }
    m_bInit = true;
}

// The caller holds m_mutex. The market name becomes a file name, so one with a slash or a dot is
// refused. An empty result means that no file is used; with the data path "/data", the dates of SH
// go to "/data/quotelists/SH.dates.bson".
std::string DataCenter::localListPath(const std::string& market, bool dates) const {
    if (market.empty() || m_appDataPath.empty()) return std::string();
    for (char c : market)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return std::string();  // no path of its own
    return m_appDataPath + "/" + kLocalListFolder + "/" + market + (dates ? kDatesFileEnd : kStocksFileEnd);
}

bson::BSONObj DataCenter::readLocalList(const std::string& market, bool dates) const {
    const std::string path = localListPath(market, dates);
    std::string bytes, why;
    if (path.empty() || !utils::readRegularFile(path, bytes, kMaxLocalListBytes, &why)) return bson::BSONObj();
    // Checked before a BSONObj is built on the bytes, because it takes its size from the length
    // stored at their start.
    if (bytes.size() < kLeastBsonBytes || !bson::validateBSON(bytes.data(), static_cast<int>(bytes.size())).isOK()) {
        YV_LOG_WARN(boost::format("data centre: kept list %1% is not a document, left unused") % path);
        return bson::BSONObj();
    }
    YV_LOG_INFO(boost::format("data centre: %1% list of %2% read from %3%") % (dates ? "trading-day" : "instrument") %
                market % path);
    // The BSONObj only points into the local buffer, which ends with this call; getOwned makes the
    // copy that outlives it.
    return bson::BSONObj(bytes.data()).getOwned();
}

// Called without the lock. It is taken just long enough to read the flag and the path, so that
// lookups do not wait for the disk.
void DataCenter::keepLocalList(const std::string& market, bool dates, const bson::BSONObj& list) const {
    std::string path;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_nUseLocal == 0) return;
        path = localListPath(market, dates);
    }
    if (path.empty()) return;
    boost::system::error_code ec;
    // The error code is not examined: if the folder cannot be made, the write below fails and logs
    // the reason.
    boost::filesystem::create_directories(boost::filesystem::path(path).parent_path(), ec);
    std::string why;
    if (!utils::replaceFileContents(path, std::string(list.objdata(), static_cast<std::size_t>(list.objsize())),
                                    kLocalListMode, &why))
        YV_LOG_WARN(boost::format("data centre: list not kept in %1%: %2%") % path % why);
}

// The caller holds m_mutex. The dates are sorted because the latest and second latest are read
// from the end of the list.
void DataCenter::fillDates(Market& mk, const bson::BSONObj& dates) {
    mk.dates = dates.getOwned();
    mk.dateList = readTradeDateList(mk.dates);
    std::sort(mk.dateList.begin(), mk.dateList.end());
}

// The caller holds m_mutex. The reverse index is cleared first so that codes gone from the new
// list do not linger. If two instruments share an exchange code, the later key in the table wins.
void DataCenter::fillStocks(Market& mk, const bson::BSONObj& stocks) {
    mk.stocks = stocks.getOwned();
    mk.stockTable = readStockList(mk.stocks);
    mk.byExchangeCode.clear();
    for (const auto& kv : mk.stockTable) mk.byExchangeCode[kv.second.exchangeCode] = kv.first;
}

// The caller holds m_mutex. The main client is tried before the backup, and null means that
// neither has this address, which callers treat as not connected.
net::RPCClientPtr DataCenter::clientOf(const std::string& address) const {
    if (m_client && m_client->remoteAddress() == address) return m_client;
    if (m_backup && m_backup->remoteAddress() == address) return m_backup;
    return net::RPCClientPtr();
}

void DataCenter::onConnected(const bson::BSONObj&, const bson::BSONObj& error, const std::string& address) {
    net::RPCClientPtr client;
    std::vector<std::string> markets;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!net::isEmptyDoc(error)) {
            // A failure reported for another address leaves the current connection in place.
            if (m_connectedAddress == address) m_connectedAddress.clear();
            return;
        }
        client = clientOf(address);
        if (!client) return;
        m_connectedAddress = address;
        markets = m_marketOrder;
        // Requests made before this connection no longer count as pending; ask raises the flags
        // again.
        for (auto& kv : m_markets) kv.second.datesAsked = kv.second.stocksAsked = false;
    }
    // ask takes the mutex itself, so this loop works on copies after the lock is released.
    for (const std::string& m : markets) {
        ask(client, m, true);
        ask(client, m, false);
    }
}

// Asks again only for lists that are still empty. Lists loaded from disk count as present and are
// not requested here.
void DataCenter::requestMissing() {
    net::RPCClientPtr client;
    std::vector<std::pair<std::string, bool>> missing;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        client = clientOf(m_connectedAddress);
        if (!client) return;
        for (const std::string& m : m_marketOrder) {
            const Market& mk = m_markets[m];
            if (net::isEmptyDoc(mk.dates)) missing.emplace_back(m, true);
            if (net::isEmptyDoc(mk.stocks)) missing.emplace_back(m, false);
        }
    }
    for (const auto& x : missing) ask(client, x.first, x.second);
}

void DataCenter::ask(const net::RPCClientPtr& client, const std::string& market, bool dates) {
    bson::BSONObjBuilder b;
    if (dates) b.append("traderDate", 1);
    b.append(LIST_MARKET, market);
    // The handler keeps its own copy of the market name but only a raw pointer to this object,
    // which must outlive the request.
    net::RPCResultFunc handler = [this, market, dates](const bson::BSONObj& r, const bson::BSONObj& e, int) {
        onList(market, dates, r, e);
    };
    {
        // The flag is raised before sending. Raised afterwards, it could overwrite the reset done
        // by a quick reply, and the list would look pending with its answer already in.
        std::lock_guard<std::mutex> lock(m_mutex);
        Market& mk = m_markets[market];
        (dates ? mk.datesAsked : mk.stocksAsked) = true;
    }
    // Sent without the lock, since onList takes it and would deadlock if the handler ran inside
    // this call.
    client->emitRequest(dates ? kTradeDates : kStockList, b.obj(), handler);
}

void DataCenter::onList(const std::string& market, bool dates, const bson::BSONObj& result,
                        const bson::BSONObj& error) {
    // An error leaves the stored list, its pending flag and the waiting callbacks as they are, so
    // the callbacks stay queued until a later request for this list succeeds.
    if (!net::isEmptyDoc(error)) {
        YV_LOG_WARN(boost::format("data centre: %1% list of %2% not received: %3%") %
                    (dates ? "trading-day" : "instrument") % market % error.jsonString());
        return;
    }
    // Kept before it is in use: whoever sees it served finds it kept.
    keepLocalList(market, dates, result);
    std::vector<MarketInitFunc> done;
    InitFunc init;
    std::string message;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        Market& mk = m_markets[market];
        if (dates) {
            // Must be read before fillDates replaces the list. Only a replacement is announced
            // through m_init, not the first list; dates loaded from disk count as present, so the
            // first reply after them is announced.
            bool refreshed = !net::isEmptyDoc(mk.dates);
            fillDates(mk, result);
            mk.datesAsked = false;
            if (refreshed) {
                init = m_init;
                message = "trading days of " + market + " refreshed";
            }
        } else {
            fillStocks(mk, result);
            mk.stocksAsked = false;
        }
        // If the dates arrive first, stocksAsked still holds the callbacks back and the instrument
        // reply releases them. The swap empties the queue under the lock, so a queued callback is
        // run once.
        if (!mk.datesAsked && !mk.stocksAsked && !net::isEmptyDoc(mk.dates) && !net::isEmptyDoc(mk.stocks))
            done.swap(mk.waiting);
        m_bFromNet = true;
    }
    // Both kinds of callback run unlocked, so they may use the lookups of this class.
    if (init) init(EVENT_TRADE_DATES_REFRESHED, message);
    for (const MarketInitFunc& f : done) f(MARKET_REINIT_DONE, market);
}

// Installs lists directly, without writing them to disk or running callbacks. It does not mark the
// centre as started, so waitingFor still names the start until init has run.
void DataCenter::setLists(const std::string& market, const bson::BSONObj& dates, const bson::BSONObj& stocks) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_markets.count(market)) m_marketOrder.push_back(market);
    Market& mk = m_markets[market];
    fillDates(mk, dates);
    fillStocks(mk, stocks);
}

bool DataCenter::isAllReady() const { return waitingFor().empty(); }

std::string DataCenter::waitingFor() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_bInit) return "the data centre's start";
    std::vector<std::string> missing;
    for (const std::string& m : m_marketOrder) {
        // at() finds an entry because a name joins m_marketOrder together with its entry in
        // m_markets.
        const Market& mk = m_markets.at(m);
        if (net::isEmptyDoc(mk.dates)) missing.push_back("the trading days of " + m);
        if (net::isEmptyDoc(mk.stocks)) missing.push_back("the instruments of " + m);
    }
    // Lists alone decide readiness: with both loaded from disk for each market, the centre is
    // ready without a connection.
    if (missing.empty()) return std::string();
    std::string text;
    // With no connection and both lists of SH absent, the text names the connection with the
    // client addresses, then "the trading days of SH, the instruments of SH".
    if (m_connectedAddress.empty()) {
        text = "a connection to the upstream quote service";
        if (m_client) text += " (" + m_client->remoteAddress() + (m_backup ? ", " + m_backup->remoteAddress() : "") + ")";
        text += ", then ";
    }
    for (std::size_t i = 0; i < missing.size(); ++i) text += (i ? ", " : "") + missing[i];
    return text;
}

bool DataCenter::getFromNet() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bFromNet;
}

net::RPCClientPtr DataCenter::getRPCClient() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_client;
}

std::vector<std::string> DataCenter::markets() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_marketOrder;
}

// An unknown market gives an empty document, the same answer as a list not yet received.
bson::BSONObj DataCenter::getTraderDateListFromCache(const std::string& market) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_markets.find(market);
    return it == m_markets.end() ? bson::BSONObj() : it->second.dates;
}

bson::BSONObj DataCenter::getStockListFromCache(const std::string& market) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_markets.find(market);
    return it == m_markets.end() ? bson::BSONObj() : it->second.stocks;
}

std::vector<int64_t> DataCenter::getTraderDateList(const std::string& market) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_markets.find(market);
    return it == m_markets.end() ? std::vector<int64_t>() : it->second.dateList;
}

void DataCenter::getStockListByMarket(const std::string& market, std::map<std::string, RPCStockCodeInfo>& out) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_markets.find(market);
    // For an unknown market the caller's map is left as it was, not emptied.
    if (it != m_markets.end()) out = it->second.stockTable;
}

// Maps an exchange code to the key of the instrument table. An unknown market or code returns the
// input unchanged, so the result does not show whether a match was found.
std::string DataCenter::getStockCodeInVobl(const std::string& market, const std::string& code) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_markets.find(market);
    if (it == m_markets.end()) return code;
    auto c = it->second.byExchangeCode.find(code);
    return c == it->second.byExchangeCode.end() ? code : c->second;
}

// The reverse of getStockCodeInVobl, with the same fallback to the input.
std::string DataCenter::getStockCodeInExchange(const std::string& market, const std::string& code) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_markets.find(market);
    if (it == m_markets.end()) return code;
    auto c = it->second.stockTable.find(code);
    return c == it->second.stockTable.end() ? code : c->second.exchangeCode;
}

std::string DataCenter::getMarketCodeFromStockCode(const std::string& code) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Markets are searched in their listed order, so a code present in several belongs to the
    // first.
    for (const std::string& m : m_marketOrder)
        if (m_markets.at(m).stockTable.count(code)) return m;
    return std::string();
}

RPCStockCodeInfo DataCenter::getStockCodeInfo(const std::string& market, const std::string& code) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_markets.find(market);
    if (it != m_markets.end()) {
        auto c = it->second.stockTable.find(code);
        if (c != it->second.stockTable.end()) return c->second;
    }
    return RPCStockCodeInfo();
}

int DataCenter::getMultiply(const std::string& market, const std::string& code) const {
    // Takes no lock here, because getStockCodeInfo locks and a second lock on the same thread
    // would deadlock. An unknown instrument gives the multiple of a default-built record.
    return getStockCodeInfo(market, code).volumeMultiple;
}

int64_t DataCenter::getLatestTradeDate(const std::string& market) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_markets.find(market);
    // The last element is the latest because fillDates sorts; 0 means that no date is known.
    return it == m_markets.end() || it->second.dateList.empty() ? 0 : it->second.dateList.back();
}

int64_t DataCenter::getSecondLatestTradeDate(const std::string& market) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_markets.find(market);
    if (it == m_markets.end() || it->second.dateList.empty()) return 0;
    const std::vector<int64_t>& d = it->second.dateList;
    // With a single date, that date is returned as the second latest too.
    return d.size() == 1 ? d[0] : d[d.size() - 2];
}

int DataCenter::getMarketStatus(const std::string& market) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_markets.find(market);
    return it == m_markets.end() ? 0 : it->second.status;
}

std::map<std::string, std::pair<int64_t, int>> DataCenter::getMarketStatus() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::map<std::string, std::pair<int64_t, int>> out;
    // The pair holds the date first and the status second.
    for (const auto& kv : m_markets) out[kv.first] = std::make_pair(kv.second.statusDate, kv.second.status);
    return out;
}

// Records the new status and date, then asks for both lists again. The callback waits in the
// market's queue until onList has both replies. The result is true on each path.
bool DataCenter::handleTradeDateChange(const std::string& market, const MarketInitFunc& callback, int status,
                                       int64_t date) {
    net::RPCClientPtr client;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_markets.count(market)) m_marketOrder.push_back(market);
        Market& mk = m_markets[market];
        mk.status = status;
        mk.statusDate = date;
        client = clientOf(m_connectedAddress);
        // Queued before the requests go out, so that even an immediate reply finds the callback.
        if (client && callback) mk.waiting.push_back(callback);
    }
    if (!client) {
        // With no connection no reply can release the callback, so it runs at once, outside the
        // lock, with the lists already held.
        if (callback) callback(MARKET_REINIT_DONE, market);
        return true;
    }
    ask(client, market, true);
    ask(client, market, false);
    return true;
}

}  // namespace se
