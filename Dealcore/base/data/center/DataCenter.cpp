/*
 * Routes broker records to per-account stores and holds the reference tables shared by all
 * accounts: instruments, exchanges, market times and status, price steps and settlement rates.
 * updateData finds a store by key, writes the record and then tells the sub-account router; quote
 * calls go to the gateway, which is fetched anew each time and may be absent. Price steps share
 * the instrument lock, while the other tables have one each. Lookups return copied maps or shared
 * pointers that outlive the lock, but the records behind them are still shared.
 */
#include "Dealcore/base/data/center/DataCenter.h"

#include <cctype>
#include <cstdlib>
#include <set>
#include <sstream>

#include <boost/format.hpp>
#include <boost/make_shared.hpp>
#include <boost/thread/locks.hpp>

#include "Dealcore/Dealcore.h"
#include "Dealcore/base/data/store/AccountData.h"
#include "Dealcore/base/data/helpers/instruments/CInstrumentDetailHelper.h"
#include "Dealcore/base/data/center/CoreAccess.h"
#include "Dealcore/base/data/rules/DoubleCompare.h"
#include "Dealcore/base/data/center/IPrimitive.h"
#include "Dealcore/base/data/rules/MarketPredicates.h"
#include "Dealcore/base/data/rules/RecordNumbers.h"
#include "Dealcore/base/data/center/PortfolioManager.h"
#include "Dealcore/base/data/subaccount/SubAccountRouter.h"
#include "recstore/RecordEnums.h"
#include "recstore/records/CAccountInfo.h"
#include "recstore/records/CExchangeDetail.h"
#include "recstore/records/CExchangeStatus.h"
#include "recstore/records/CInstrumentDetail.h"
#include "recstore/records/CPositionDetail.h"
#include "recstore/records/CPriceData.h"
#include "toolbox/Clock.h"
#include "toolbox/DateTime.h"
#include "toolbox/LogCenter.h"
#include "toolbox/StringUtil.h"

namespace zavodurez {

// The order here is the order in which getInstrument tries the exchanges.
const char* const DataCenter::FUTURE_EXCHANGES[4] = {EXCHANGE_CFFEX, EXCHANGE_SHFE, EXCHANGE_DCE, EXCHANGE_CZCE};

namespace {

// Readers of the instrument and settlement tables can run side by side; a writer excludes them
// all. These locks are not recursive, so a method holding one must not call another method that
// takes the same one.
typedef boost::shared_lock<boost::shared_mutex> ReadLock;
typedef boost::unique_lock<boost::shared_mutex> WriteLock;

// "[<address>] [<function>] ": the prefix of the data centre's own lines.
std::string linePrefix(const void* self, const char* function) {
    std::ostringstream os;
    os << "[" << self << "] [" << function << "] ";
    return os.str();
}

// The trailing run of digits dropped; a name that does not end in a digit gives "".
std::string productNameOf(const std::string& name) {
    // p follows the first digit of the trailing run. For "ab2410" it moves from 5 down to 2,
    // leaving "ab"; for a name made of digits only it ends at 0 and gives an empty string.
    size_t p = 0;
    for (size_t i = name.size(); i > 0 && std::isdigit(static_cast<unsigned char>(name[i - 1])); --i) p = i - 1;
    return name.substr(0, p);
}

// The record key of a default account identity: pushes under it belong to the global store.
const std::string& emptyAccountKey() {
    // Built once on first use and then shared; the language makes this initialisation thread-safe.
    static const std::string s_key = CAccountInfo().getKey();
    return s_key;
}

bool isFutureExchange(const std::string& market) {
    for (const char* exchange : DataCenter::FUTURE_EXCHANGES)
        if (market == exchange) return true;
    return false;
}

}  // namespace

// The global store is reachable in two ways, under the empty key and through m_globalData. Both
// must name the same object, which is why addAccount turns away a different store for the empty
// key.
DataCenter::DataCenter() : m_bUpToDate(false) {
    CAccountDataPtr global = boost::make_shared<CAccountData>(CAccountData::DEFAULT_PRICE_UPDATE_INTERVAL);
    m_mapAccountData[""] = global;
    m_globalData = global;
    m_portfolioManager.reset(new PortfolioManager());
    m_subAccountRouter = boost::make_shared<SubAccountRouter>();
}

DataCenter::~DataCenter() {}

// The caller gets its own shared pointer, so the store stays alive after the lock is released even
// if the account is removed or replaced meanwhile.
DataCenter::CAccountDataPtr DataCenter::findAccount(const std::string& key) {
    std::lock_guard<std::recursive_mutex> lock(m_accountMutex);
    std::map<std::string, CAccountDataPtr>::const_iterator it = m_mapAccountData.find(key);
    return it == m_mapAccountData.end() ? CAccountDataPtr() : it->second;
}

void DataCenter::addAccount(std::string key, CAccountDataPtr data) {
    YV_LOG_INFO(boost::format("%1% : account = %2%") % "zavodurez::DataCenter::addAccount" % key);
    if (key.empty() && data != m_globalData) {
        // A second global store would split the global records between getGlobalData and routing.
        YV_LOG_WARN(boost::format("%1% : refused a second global store, the global store stays") %
                    "zavodurez::DataCenter::addAccount");
        return;
    }
    CAccountDataPtr old;
    {
        std::lock_guard<std::recursive_mutex> lock(m_accountMutex);
        CAccountDataPtr& entry = m_mapAccountData[key];
        old = entry;
        entry = data;
    }
    // Runs after the account lock is released, so the clearing does not hold up other lookups.
    // Registering the same store again must skip it, or the live store would be emptied.
    if (old && old != data) old->clear();
}

DataCenter::CAccountDataPtr DataCenter::getAccount(std::string key) { return findAccount(key); }

// Compares the object, not just the key: a store that has been replaced under its key gets false,
// so it can tell that it is no longer the current one.
bool DataCenter::isRegisteredAs(const std::string& key, const CAccountData* store) const {
    std::lock_guard<std::recursive_mutex> lock(m_accountMutex);
    std::map<std::string, CAccountDataPtr>::const_iterator it = m_mapAccountData.find(key);
    return it != m_mapAccountData.end() && it->second.get() == store;
}

// Only raises the signal; writing to a store is left to whatever is connected to it.
void DataCenter::pushData(const boost::shared_ptr<CAccountInfo>& account, const IDataPtr& data) {
    sigUpdateData(account, data, utils::YVError());
}

void DataCenter::pushDatas(const boost::shared_ptr<CAccountInfo>& account, const std::vector<IDataPtr>& batch) {
    sigUpdateDatas(account, batch);
}

boost::shared_ptr<CQuoteRequest> DataCenter::subscribeQuote(int platformId, const std::string& market,
                                                            const std::string& code, const QuoteCallback& callback) {
    IPrimitivePtr gateway = coreGateway();
    // Without a gateway the caller gets an empty request and the callback is not registered.
    return gateway ? gateway->subQuote(platformId, market, code, callback) : boost::shared_ptr<CQuoteRequest>();
}

void DataCenter::unsubscribeQuote(int platformId, const std::string& market, const std::string& code,
                                  int64_t subscriptionId) {
    if (IPrimitivePtr gateway = coreGateway()) gateway->unSubscribeQuote(platformId, market, code, subscriptionId);
}

// Unlike a replacement in addAccount, this does not clear the store; those who still hold it keep
// its records.
void DataCenter::removeAccount(std::string key) {
    std::lock_guard<std::recursive_mutex> lock(m_accountMutex);
    m_mapAccountData.erase(key);
}

// A snapshot: accounts added or removed later do not change it, and callers can walk it without
// holding the lock. The global store is in it as well.
std::vector<DataCenter::CAccountDataPtr> DataCenter::getAccounts() {
    std::lock_guard<std::recursive_mutex> lock(m_accountMutex);
    std::vector<CAccountDataPtr> result;
    result.reserve(m_mapAccountData.size());
    for (const auto& entry : m_mapAccountData) result.push_back(entry.second);
    return result;
}

void DataCenter::updateData(std::string key, IDataPtr data) {
    CAccountDataPtr store = findAccount(key);
    // A store registered under the default identity's key takes precedence; only when there is
    // none does the record go to the global store.
    if (!store && key == emptyAccountKey()) store = findAccount("");
    if (!store) {
        // A broker's record for an account nobody registered: dropped, but never silently.
        if (data)
            YV_LOG_WARN(boost::format("%1% : no account %2%, record %3% %4% dropped") %
                        "zavodurez::DataCenter::updateData" % key % data->getBaseId() % data->getKey());
        return;
    }
    // A broker's position is the holding itself, not an event the calculator can leave out:
    // one with numbers no holding has is refused, and the holding stays as it was.
    if (data && data->getBaseId() == CPositionDetail::TYPE_ID) {
        const CPositionDetail* position = dynamic_cast<const CPositionDetail*>(data.get());
        if (const char* field = position ? unusablePositionNumber(*position) : nullptr) {
            YV_LOG_WARN(boost::format("%1% : position %2% refused, %3% out of range") %
                        "zavodurez::DataCenter::updateData" % data->getKey() % field);
            return;
        }
    }
    // The store is updated before the router hears of the record, so code behind the router that
    // reads the store finds the new state. Records dropped or refused above reach neither. The
    // router gets the key as it was passed in, even when the global store took the record.
    store->updateData(data, false);
    m_subAccountRouter->onRecord(key, data);
}

SubRequestPtr DataCenter::subscribe(std::string key, int typeId, std::string recordKey,
                                    const IDataCallback& callback) {
    CAccountDataPtr store = findAccount(key);
    // An unknown account yields an empty handle and the callback is not kept, so register the
    // account first. Unlike updateData, this has no fallback to the global store.
    if (!store) return SubRequestPtr();
    return store->subscribe(typeId, recordKey, callback);
}

boost::shared_ptr<CPriceData> DataCenter::getPrice(int platformId, std::string market, std::string code) {
    IPrimitivePtr gateway = coreGateway();
    if (!gateway) {
        YV_LOG_ERROR(boost::format("%1% : no broker gateway installed") % "zavodurez::DataCenter::getPrice");
        return boost::shared_ptr<CPriceData>();
    }
    // Asks the gateway directly; no price is kept here.
    return gateway->queryQuote(platformId, market, code);
}

// --- instruments ---

void DataCenter::setInstrumentDetail(const std::vector<std::string>& markets,
                                     const std::vector<InstrumentPtr>& details) {
    // Held across both the removal and the insertion, so a reader sees the main table either
    // before or after the reload and not with a market half gone.
    WriteLock lock(m_instrumentMutex);
    const std::set<std::string> marketSet(markets.begin(), markets.end());
    for (InstrumentMap::iterator it = m_mapInstrument.begin(); it != m_mapInstrument.end();) {
        // erase returns the next element, so the iterator is advanced by hand only when nothing
        // was removed.
        if (it->second && marketSet.count(it->second->m_strExchangeID))
            it = m_mapInstrument.erase(it);
        else
            ++it;
    }
    for (const InstrumentPtr& detail : details) {
        if (!detail) continue;
        YV_LOG_DEBUG(boost::format("%1%%2%") % linePrefix(this, "zavodurez::DataCenter::setInstrumentDetail") %
                     (boost::format("%1%") % CInstrumentDetailHelper::getLogString(detail)));
        // Written into the caller's own record before it is filed, so the caller sees the change
        // too, and the three tables below share that one object.
        detail->m_strProductName = productNameOf(detail->m_strInstrumentName);
        const std::string recordKey = detail->getKey();
        // The main table is keyed by market and code, the exchange and product tables by the
        // record's own key. A key taken from one kind of result is therefore not meant for lookups
        // in the other.
        m_mapInstrument[utils::zwStockKey(detail->m_strExchangeID, detail->m_strInstrumentID)] = detail;
        m_mapExchangeInstruments[detail->m_strExchangeID][recordKey] = detail;
        m_mapProductInstruments[detail->m_strProductID][recordKey] = detail;
    }
}

// Copies the whole map under the read lock; for a single instrument getInstrumentByKey is much
// cheaper.
DataCenter::InstrumentMap DataCenter::getInstruments() {
    ReadLock lock(m_instrumentMutex);
    return m_mapInstrument;
}

DataCenter::InstrumentPtr DataCenter::getInstrumentByKey(std::string stockKey) {
    ReadLock lock(m_instrumentMutex);
    InstrumentMap::const_iterator it = m_mapInstrument.find(stockKey);
    return it == m_mapInstrument.end() ? InstrumentPtr() : it->second;
}

// Tries the exact key first, then searches the futures exchanges, but only for an empty market or
// a futures one. A miss on EXCHANGE_SHFE goes on to CFFEX, DCE and CZCE in that order; a miss on a
// stock market ends at once, so a stock code is not mistaken for a future. Takes no lock itself,
// because getInstrumentByKey takes one for each try.
DataCenter::InstrumentPtr DataCenter::getInstrument(std::string market, std::string code) {
    if (InstrumentPtr found = getInstrumentByKey(utils::zwStockKey(market, code))) return found;
    if (!market.empty() && !isFutureExchange(market)) return InstrumentPtr();
    for (const char* exchange : FUTURE_EXCHANGES) {
        if (market == exchange) continue;
        if (InstrumentPtr found = getInstrumentByKey(utils::zwStockKey(exchange, code))) return found;
    }
    return InstrumentPtr();
}

std::string DataCenter::getProduct(std::string market, std::string code) {
    InstrumentPtr detail = getInstrument(market, code);
    return detail ? detail->m_strProductID : std::string();
}

// Corrects a wrong or empty futures market: a code asked for under DCE but listed only on SHFE
// gives SHFE. If nothing is found, the market passed in comes back unchanged.
std::string DataCenter::getRealMarket(std::string market, std::string code) {
    InstrumentPtr detail = getInstrument(market, code);
    return detail ? detail->m_strExchangeID : market;
}

// An unknown exchange gives an empty map, the same as one without instruments.
DataCenter::InstrumentMap DataCenter::getExchangeInstruments(std::string exchangeId) {
    ReadLock lock(m_instrumentMutex);
    std::map<std::string, InstrumentMap>::const_iterator it = m_mapExchangeInstruments.find(exchangeId);
    return it == m_mapExchangeInstruments.end() ? InstrumentMap() : it->second;
}

DataCenter::InstrumentMap DataCenter::getProductInstruments(std::string productId) {
    ReadLock lock(m_instrumentMutex);
    std::map<std::string, InstrumentMap>::const_iterator it = m_mapProductInstruments.find(productId);
    return it == m_mapProductInstruments.end() ? InstrumentMap() : it->second;
}

std::map<std::string, DataCenter::InstrumentMap> DataCenter::getAllProductInstruments() {
    ReadLock lock(m_instrumentMutex);
    return m_mapProductInstruments;
}

// --- exchanges and trading days ---

void DataCenter::setExchanges(const std::vector<boost::shared_ptr<CExchangeDetail> >& details) {
    // Merges by key: exchanges missing from the new list keep their earlier detail. Empty pointers
    // are left out, so readers of the table can rely on a record being there.
    std::lock_guard<std::recursive_mutex> lock(m_exchangeMutex);
    for (const auto& detail : details)
        if (detail) m_mapExchange[detail->getKey()] = detail;
}

boost::shared_ptr<CExchangeDetail> DataCenter::getExchange(std::string market) {
    // The two empty parts select the entry for the market as a whole; a detail filed with more in
    // its key is not found this way.
    const std::string key = CExchangeDetail::genKey(market, "", "");
    std::lock_guard<std::recursive_mutex> lock(m_exchangeMutex);
    ExchangeMap::const_iterator it = m_mapExchange.find(key);
    return it == m_mapExchange.end() ? boost::shared_ptr<CExchangeDetail>() : it->second;
}

DataCenter::ExchangeMap DataCenter::getMapExchange() {
    std::lock_guard<std::recursive_mutex> lock(m_exchangeMutex);
    return m_mapExchange;
}

std::string DataCenter::getMarketTradeDay(std::string market) {
    boost::shared_ptr<CExchangeDetail> exchange = getExchange(market);
    return exchange ? exchange->m_strTradingDay : std::string();
}

std::string DataCenter::getStockTradeDay() {
    const std::string sh = getMarketTradeDay(MARKET_SH);
    const std::string sz = getMarketTradeDay(MARKET_SZ);
    // Takes the later of the two days by comparing text, which matches date order as long as both
    // are digits of equal length: "20240103" wins over "20240102", and any day wins over an empty
    // one.
    std::string day = sh < sz ? sz : sh;
    // An empty or non-numeric day parses to 0 and leads to the current date instead.
    if (std::strtoll(day.c_str(), nullptr, 10) != 0) return day;
    IPrimitivePtr gateway = coreGateway();
    // Without a gateway the clock stands in for it, as the default gateway would.
    const int64_t now = gateway ? gateway->getCurrentTime() : utils::currentSeconds();
    return std::to_string(utils::secondsToDate(now));
}

std::string DataCenter::getMaxTradeDay() {
    std::string result;
    std::lock_guard<std::recursive_mutex> lock(m_exchangeMutex);
    // Also a text comparison, starting from the empty string, so the result stays empty when no
    // exchange has a trading day.
    for (const auto& entry : m_mapExchange)
        if (entry.second && entry.second->m_strTradingDay > result) result = entry.second->m_strTradingDay;
    return result;
}

// Appends to both vectors without clearing them. Entries at the same position belong together,
// provided the caller passes vectors of equal length. The keys are record keys, not bare market
// names.
void DataCenter::getMarketAndTradeDay(std::vector<std::string>& keys, std::vector<std::string>& days) {
    std::lock_guard<std::recursive_mutex> lock(m_exchangeMutex);
    for (const auto& entry : m_mapExchange) {
        keys.push_back(entry.first);
        days.push_back(entry.second->m_strTradingDay);
    }
}

// --- market times and status ---

void DataCenter::setMarketTime(const std::map<std::string, int64_t>& times) {
    std::lock_guard<std::recursive_mutex> lock(m_marketTimeMutex);
    m_mapMarketTime.insert(times.begin(), times.end());
}

int64_t DataCenter::getMarketTime(std::string market) {
    std::lock_guard<std::recursive_mutex> lock(m_marketTimeMutex);
    std::map<std::string, int64_t>::const_iterator it = m_mapMarketTime.find(market);
    // 0 stands for a market without a known time.
    return it == m_mapMarketTime.end() ? 0 : it->second;
}

void DataCenter::setMarketStatus(std::string market, int status) {
    std::lock_guard<std::recursive_mutex> lock(m_marketStatusMutex);
    m_mapMarketStatus[market] = status;
}

int DataCenter::getMarketStatus(std::string market) const {
    std::lock_guard<std::recursive_mutex> lock(m_marketStatusMutex);
    std::map<std::string, int>::const_iterator it = m_mapMarketStatus.find(market);
    // An unknown market reads as 0, which cannot be told apart from a stored status of 0.
    return it == m_mapMarketStatus.end() ? 0 : it->second;
}

void DataCenter::updateExchangeStatus(boost::shared_ptr<CExchangeStatus> status) {
    if (!status) return;
    std::lock_guard<std::recursive_mutex> lock(m_exchangeStatusMutex);
    // One entry per record key, the latest replacing the former, so isAnyMarketTrading judges by
    // current states only.
    m_mapExchangeStatus[status->getKey()] = status;
}

bool DataCenter::isAnyMarketTrading() const {
    std::lock_guard<std::recursive_mutex> lock(m_exchangeStatusMutex);
    for (const auto& entry : m_mapExchangeStatus) {
        const boost::shared_ptr<CExchangeStatus>& s = entry.second;
        // Counts only entries for a whole exchange: one that names a product or an instrument is
        // passed over, even while that product trades. The first match ends the search.
        if (!s || s->m_eExchangeStatus != EXCHANGE_CONTINUOUS || !s->m_strProductID.empty() ||
            !s->m_strInstrumentID.empty())
            continue;
        YV_LOG_INFO(boost::format("%1%%2%") % linePrefix(this, "zavodurez::DataCenter::isAnyMarketTrading") %
                    (boost::format("market = %1%, status = %2%.") % s->m_strExchangeID % s->m_eExchangeStatus));
        return true;
    }
    return false;
}

// --- price differences and settlement rates ---

void DataCenter::setPriceDiff(const std::string& code, double priceLevel, double diff) {
    WriteLock lock(m_instrumentMutex);
    m_mapPriceDiff[code][priceLevel] = diff;
}

double DataCenter::getPriceDiff(const std::string& code, double price) {
    ReadLock lock(m_instrumentMutex);
    std::map<std::string, std::map<double, double> >::const_iterator it = m_mapPriceDiff.find(code);
    if (it == m_mapPriceDiff.end()) return DEFAULT_PRICE_DIFF;
    // Levels are upper bounds and the map walks them upwards, so the first one not below the price
    // decides. With 10 -> 0.01 and 20 -> 0.05, a price of 15 fails at 10 and gets 0.05 at 20. The
    // tolerance lets a price a hair above a level still belong to it. A price beyond the last
    // level gets the default.
    for (const auto& level : it->second)
        if (price - level.first <= PRICE_TOLERANCE) return level.second;
    return DEFAULT_PRICE_DIFF;
}

void DataCenter::updateHGTAccountSettlementRate(const std::map<std::string, CSettlementRateInfoConfig>& rates) {
    WriteLock lock(m_settlementRateMutex);
    // Replaces the whole table, so an account missing from the new rates loses its old one.
    if (&rates != &m_mapHGTSettlementRate) m_mapHGTSettlementRate = rates;
}

std::map<std::string, CSettlementRateInfoConfig> DataCenter::getHGTAccountSettlementRate() {
    ReadLock lock(m_settlementRateMutex);
    return m_mapHGTSettlementRate;
}

}  // namespace zavodurez
