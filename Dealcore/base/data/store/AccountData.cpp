/*
 * Keeps an account's records in one table under a data lock and turns changes to them into index
 * updates, quote subscriptions, recalculation and pushes. updateData() files a record, runs the
 * handler of its type, tells subscribers, then pushes it to the host or caches it for
 * flushDatas(). Held positions and open compacts decide which quotes are subscribed; these return
 * through updatePrice(), which applies them at once or queues them for the timer. start() rebuilds
 * the derived state, so it has to follow a bulk load by setData() or setDatas(). The account info
 * has its own lock, taken inside the data lock, not around it.
 */
#include "Dealcore/base/data/rules/RecordNumbers.h"
#include "Dealcore/base/data/store/AccountData.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <sstream>

#include <boost/bind/bind.hpp>
#include <boost/format.hpp>
#include <boost/make_shared.hpp>

#include "Dealcore/DebugCategories.h"
#include "Dealcore/Dealcore.h"
#include "Dealcore/base/calculator/Calculator.h"
#include "Dealcore/base/data/rules/DoubleCompare.h"
#include "Dealcore/base/data/rules/MarketPredicates.h"
#include "Dealcore/base/data/store/QuoteRequest.h"
#include "Dealcore/base/data/rules/RecordStates.h"
#include "Dealcore/base/data/store/StoreHost.h"
#include "Dealcore/base/data/rules/ZwAccountHelper.h"
#include "recstore/records/CAccountDetail.h"
#include "recstore/records/CAccountInfo.h"
#include "recstore/records/CCalcInfo.h"
#include "recstore/records/CDealDetail.h"
#include "recstore/records/CExchangeStatus.h"
#include "recstore/records/CInstrumentDetail.h"
#include "recstore/records/CInstrumentFee.h"
#include "recstore/records/COrderDetail.h"
#include "recstore/records/COrderInfo.h"
#include "recstore/records/CPositionDetail.h"
#include "recstore/records/CPositionStatics.h"
#include "recstore/records/CPositionTradeTable.h"
#include "recstore/records/CPriceData.h"
#include "recstore/records/CStkCompacts.h"
#include "recstore/records/CZwOrderTag.h"
#include "toolbox/LogCenter.h"
#include "wirelay/RPCEngine.h"

namespace zavodurez {

namespace {

// StoreMutex has to be re-entrant: many methods take this lock while their caller already holds
// it, as updateOrder() does when start() calls it.
typedef std::lock_guard<StoreMutex> DataLock;
// Readers of the account info run side by side; setAccountInfo() shuts them out just for the
// moment it swaps the pointer.
typedef std::shared_lock<std::shared_mutex> InfoReadLock;
typedef std::unique_lock<std::shared_mutex> InfoWriteLock;


const char* const FN_SET_INITIALIZED = "zavodurez::CAccountData::setInitialized";
const char* const FN_LAST_SETTLEMENT = "zavodurez::CAccountData::getLastSettlement";

// Does a position record hold its instrument (volume, or yesterday's on a stock-like account)?
bool holdsInstrument(const IData& position, bool stockLike) {
    // Shares sold out today still count: volume 0 with a yesterday volume of 300 is held on a
    // stock-like account, but not on another one.
    if (position.getInt(CPositionDetail::ITEM_m_nVolume) > 0) return true;
    return stockLike && position.getInt(CPositionDetail::ITEM_m_nYesterdayVolume) > 0;
}


// Looked up at each call, not kept. The result may be null, which is logged here under the
// caller's name, so callers need only skip their calculation.
CalculatorPtr currentCalculator(const char* function) {
    DealcorePtr core = Dealcore::instance();
    CalculatorPtr calculator = core ? core->getCalculator() : CalculatorPtr();
    if (!calculator) YV_LOG_ERROR(boost::format("%1% : no calculator installed") % function);
    return calculator;
}

// "code=last," for each quote, in key order.
std::string priceListText(const CAccountData::PriceMap& prices) {
    std::ostringstream os;
    for (const auto& entry : prices) os << entry.second->m_strInstrumentID << "=" << entry.second->m_dLastPrice << ",";
    return os.str();
}

}  // namespace

// --- Lock ---

CAccountData::Lock::Lock(const boost::shared_ptr<CAccountData>& data) : m_data(data) { m_data->m_dataMutex.lock(); }

// The unlock runs before the member m_data is destroyed, so the store cannot go away while its
// mutex is still held.
CAccountData::Lock::~Lock() { m_data->m_dataMutex.unlock(); }

// --- construction ---

CAccountData::CAccountData(int priceUpdateInterval)
    : m_requestId(0),
      m_positionIndex(m_table, CPositionDetail::TYPE_ID, &PositionIndex::fieldsOf<CPositionDetail>,
                      std::unique_ptr<FigureKeeper>(new InstrumentFigures<HoldingFigures>())),
      m_orderIndex(m_table, COrderDetail::TYPE_ID, &PositionIndex::fieldsOf<COrderDetail>,
                   std::unique_ptr<FigureKeeper>(new InstrumentFigures<OrderFigures>())),
      m_dealIndex(m_table, CDealDetail::TYPE_ID, &PositionIndex::fieldsOf<CDealDetail>,
                  std::unique_ptr<FigureKeeper>(new InstrumentFigures<DealFigures>())),
      m_instruments(m_dataMutex, m_positionIndex, m_orderIndex, m_dealIndex),
      m_dealsByOrder(m_table),
      m_sequences(m_table),
      m_bigSideMargins(m_table),
      m_subjects(m_table),
      m_fundsSums(m_table, *this),
      m_priceQueue(net::RPCEngine::instance()->getDisPatcherStrand()),
      m_subTable(boost::make_shared<IDataSubTable>()),
      m_detailStatus(-1),
      m_priceUpdateInterval(priceUpdateInterval),
      m_initialized(false) {
    // The listeners are attached before the first record is filed, so none of them misses one.
    // They follow the table from then on, which is why plain filing and removal need no index
    // calls of their own.
    m_table.listen(m_positionIndex);
    m_table.listen(m_orderIndex);
    m_table.listen(m_dealIndex);
    m_table.listen(m_dealsByOrder);
    m_table.listen(m_sequences);
    m_table.listen(m_bigSideMargins);
    m_table.listen(m_subjects);
    m_table.listen(m_fundsSums);
    // A default record, so that getCalcInfo() has something to find before real settings arrive.
    // clear() empties the table and takes this record with it.
    IDataPtr calcInfo(new CCalcInfo());
    m_table.file(calcInfo->getBaseId(), calcInfo->getKey(), calcInfo);
}

// clear() must stay free of shared_from_this(), because no owner is left when it runs from here.
CAccountData::~CAccountData() { clear(); }

void CAccountData::clear() {
    m_subTable->clear();
    QuoteRequests released;
    DataLock lock(m_dataMutex);
    m_initialized = false;
    m_table.clear();
    // Swapped out first, so that anything coming back into the store while the requests are
    // destroyed finds the map already empty. Each request was given a callback that owns the
    // store; dropping the requests here also lets go of the store where they still hold it.
    m_quoteRequests.swap(released);
    released.clear();
    m_priceQueue.clear();
    m_lastSettlements.clear();
    // Takes the data lock a second time, on top of the one held here.
    cancelTimer();
}

// --- plain record operations ---

void CAccountData::setData(IDataPtr data) {
    // Files the record and does little else: no type handler, no publishing, no push. An order
    // filed this way is not noted in m_orderDealIndex, so getOrderById() finds it only after
    // start() has rebuilt that index. Null is ignored.
    if (!data) return;
    const int typeId = data->getBaseId();
    // Run before the lock is taken; it only tracks and logs whether the detail can be relied on.
    if (typeId == CAccountDetail::TYPE_ID) onAccountDetailUpdate(boost::dynamic_pointer_cast<CAccountDetail>(data));
    const std::string key = data->getKey();
    DataLock lock(m_dataMutex);
    m_table.file(typeId, key, data);
}

IDataPtr CAccountData::getData(int typeId, const std::string& key) {
    DataLock lock(m_dataMutex);
    return m_table.find(typeId, key);
}

// Removes by type and key, not by identity: another record object with the same key is removed
// just as well. data must not be null.
void CAccountData::removeData(IDataPtr data) {
    const int typeId = data->getBaseId();
    const std::string key = data->getKey();
    DataLock lock(m_dataMutex);
    m_table.remove(typeId, key);
}

// Only the table and its listeners follow this replacement. Quote subscriptions and the look-up of
// orders by id or tag still reflect the old records until start() runs.
void CAccountData::setDatas(const TypeRecordMap& datas) {
    DataLock lock(m_dataMutex);
    m_table.replaceAll(datas);
}

// The lock taken here is not released on return: the live object stands for it, and closeLive()
// holds the matching unlock. Until then every other thread that needs the data lock waits, so keep
// such an object short-lived.
CAccountData::LiveTypeRecords CAccountData::getDatas() {
    m_dataMutex.lock();
    return LiveTypeRecords(*this, RecordNotices::ANY_TYPE, m_table.openAll());
}

CAccountData::LiveRecords CAccountData::getMapDataRef(int typeId) {
    m_dataMutex.lock();
    return LiveRecords(*this, typeId, m_table.open(typeId));
}

// Closes what getDatas() or getMapDataRef() opened. The table is closed while the lock is still
// held, so that no other thread gets in between the caller's edits and the closing.
void CAccountData::closeLive(int typeId) {
    if (typeId == RecordNotices::ANY_TYPE)
        m_table.closeAll();
    else
        m_table.close(typeId);
    m_dataMutex.unlock();
}

// The lock moves into the view, which refers to the table's own map instead of copying it. The map
// therefore cannot change under the reader for as long as the view lives.
CAccountData::TypeRecordsView CAccountData::viewDatas() {
    std::unique_lock<StoreMutex> lock(m_dataMutex);
    return TypeRecordsView(std::move(lock), m_table.all());
}

CAccountData::RecordsView CAccountData::viewMapData(int typeId) {
    std::unique_lock<StoreMutex> lock(m_dataMutex);
    const RecordMap& records = m_table.map(typeId);
    return RecordsView(std::move(lock), records);
}

// Copies the pointers, not the records: the list stays fixed after the lock is released, but the
// records in it are still those of the store and can change.
std::vector<IDataPtr> CAccountData::getVector(int typeId) {
    std::vector<IDataPtr> result;
    DataLock lock(m_dataMutex);
    const RecordMap& records = m_table.map(typeId);
    result.reserve(records.size());
    for (const auto& entry : records) result.push_back(entry.second);
    return result;
}

CAccountData::RecordMap CAccountData::getMapData(int typeId) {
    DataLock lock(m_dataMutex);
    return m_table.map(typeId);
}

void CAccountData::getMapData(int typeId, RecordMap& out) { out = getMapData(typeId); }

const std::vector<IDataPtr>& CAccountData::getRecordSequence(int typeId) {
    DataLock lock(m_dataMutex);
    return m_sequences.of(typeId);
}

// Records are shared by pointer, so a field written straight into one passes the table by. This
// call tells the listeners, whose figures would otherwise stay at the old values.
void CAccountData::noteChangedInPlace(int typeId) {
    DataLock lock(m_dataMutex);
    m_table.changedInPlace(typeId);
}

// The narrower form, for when the edit touched a single instrument: the listeners are told which
// one.
void CAccountData::noteChangedInPlace(int typeId, const std::string& market, const std::string& code) {
    DataLock lock(m_dataMutex);
    m_table.changedInPlace(typeId, market, code);
}

// Reported under its own notice type, so listeners can tell fresh quote values from other edits to
// a record.
void CAccountData::noteQuoted(const std::string& market, const std::string& code) {
    DataLock lock(m_dataMutex);
    m_table.changedInPlace(RecordNotices::QUOTED, market, code);
}

CAccountData::QuoteEdit::QuoteEdit(const boost::shared_ptr<CAccountData>& store, const PriceMap& prices)
    : m_store(store) {
    // The lock is held for the whole edit, so other threads see neither half-written quotes nor
    // figures that lag behind them. The depth counts nested edits, which can only come from the
    // thread that holds the lock.
    m_store->m_dataMutex.lock();
    ++m_store->m_quoteEditDepth;
    for (const auto& entry : prices) m_store->m_quoteEdited.push_back(entry.first);
}

CAccountData::QuoteEdit::QuoteEdit(const boost::shared_ptr<CAccountData>& store, const std::string& market,
                                   const std::string& code)
    : m_store(store) {
    m_store->m_dataMutex.lock();
    ++m_store->m_quoteEditDepth;
    m_store->m_quoteEdited.push_back(InstrumentKey(market, code));
}

// Only the outermost edit sends the notices, once per instrument. An edit of A and B with a nested
// edit of A collects A, B, A; sorting gives A, A, B and unique leaves A, B, so two notices go out.
// They are sent before the unlock, so the next reader meets up-to-date listeners.
CAccountData::QuoteEdit::~QuoteEdit() {
    CAccountData& store = *m_store;
    if (--store.m_quoteEditDepth == 0) {
        // Cleared, not released: the next tick reuses the room.
        std::vector<InstrumentKey>& edited = store.m_quoteEdited;
        if (edited.size() > 1) {
            std::sort(edited.begin(), edited.end());
            edited.erase(std::unique(edited.begin(), edited.end()), edited.end());
        }
        for (const InstrumentKey& instrument : edited)
            store.m_table.changedInPlace(RecordNotices::QUOTED, instrument.first, instrument.second);
        edited.clear();
    }
    store.m_dataMutex.unlock();
}

// The depth belongs to whoever holds the lock, so it is read only after heldByCaller() has said
// that this is the calling thread. An edit open in another thread gives false.
bool CAccountData::inQuoteEdit() const { return m_dataMutex.heldByCaller() && m_quoteEditDepth > 0; }

void CAccountData::listenToRecords(RecordNotices& notices) {
    DataLock lock(m_dataMutex);
    m_table.listen(notices);
}

const boost::shared_ptr<CStkSubjects>& CAccountData::findSubject(int platformId, const std::string& brokerId,
                                                                 const std::string& market, const std::string& code,
                                                                 const std::string& accountId) {
    // The result is a reference into m_subjects, so the caller must hold the lock already and keep
    // it while using the result; a lock taken here would end too early.
    m_dataMutex.assertHeld();
    return m_subjects.find(platformId, brokerId, market, code, accountId);
}

std::string CAccountData::verifyIndexes() {
    DataLock lock(m_dataMutex);
    return m_table.verify();
}

void CAccountData::getBigSideMarginSums(const std::string& market, const std::string& product, double& longSum,
                                        double& shortSum) {
    DataLock lock(m_dataMutex);
    m_bigSideMargins.sums(market, product, longSum, shortSum);
}

boost::shared_ptr<CCalcInfo> CAccountData::getCalcInfo() {
    boost::shared_ptr<CCalcInfo> out;
    getTypedData(CCalcInfo::genKey(), out);
    return out;
}

boost::shared_ptr<CInstrumentFee> CAccountData::getInstrumentFee(std::string market, std::string code) {
    boost::shared_ptr<CInstrumentFee> out;
    const boost::shared_ptr<CAccountInfo> account = getAccountInfo();
    // getTypedData() fills out only if the record is found, so a null out afterwards means that
    // nothing is filed under this spelling.
    getTypedData(instrumentFeeKey(account, market, code), out);
    // A futures exchange is spelled two ways; the fee may be filed under the other one.
    const char* other = out ? nullptr : otherMarketSpelling(market);
    if (other) getTypedData(instrumentFeeKey(account, other, code), out);
    return out;
}

boost::shared_ptr<CAccountDetail> CAccountData::getAccountDetail() {
    boost::shared_ptr<CAccountDetail> out;
    getTypedData(getAccountKey(), out);
    return out;
}

// --- identity and settings ---

void CAccountData::setAccountInfo(boost::shared_ptr<CAccountInfo> info) {
    InfoWriteLock lock(m_infoMutex);
    m_accountInfo = info;
}

boost::shared_ptr<CAccountInfo> CAccountData::getAccountInfo() {
    InfoReadLock lock(m_infoMutex);
    return m_accountInfo;
}

// The key text comes from a cache tied to the current account info, and is copied out before the
// lock is released.
std::string CAccountData::getAccountKey() {
    InfoReadLock lock(m_infoMutex);
    return *m_accountKey.keyOf(m_accountInfo);
}

std::string CAccountData::getAccountDisplayId() {
    InfoReadLock lock(m_infoMutex);
    return m_accountInfo ? accountDisplayID(m_accountInfo) : std::string();
}

void CAccountData::setTradeDate(std::string date) {
    DataLock lock(m_dataMutex);
    m_tradeDate = date;
}

std::string CAccountData::getTradeDate() {
    DataLock lock(m_dataMutex);
    return m_tradeDate;
}

// Replaces the whole map. The prices are keyed by instrument code alone, without the market.
void CAccountData::setLastSettlement(const std::map<std::string, double>& prices) {
    DataLock lock(m_dataMutex);
    m_lastSettlements = prices;
}

// Tries two sources in turn: for a futures market the settlement map, then the instrument detail
// attached to the fee. A map entry that holds the unset value counts as missing and falls through
// to the fee. If both fail, the error is logged and INVALID_DOUBLE is returned, so callers have to
// test for it.
double CAccountData::getLastSettlement(std::string market, std::string code) {
    DataLock lock(m_dataMutex);
    double price = INVALID_DOUBLE;
    if (isFutureMarket(market)) {
        std::map<std::string, double>::const_iterator it = m_lastSettlements.find(code);
        if (it != m_lastSettlements.end() && !isUnsetValue(it->second)) {
            price = it->second;
            // The debug format names an int: the price is logged in whole units.
            YV_DBGLOGF(DBG_SETTLEMENT, "%s, %s from map, %s, %d", FN_LAST_SETTLEMENT, getAccountKey().c_str(),
                       code.c_str(), truncToInt32(price));
        }
    }
    if (isUnsetValue(price)) {
        if (boost::shared_ptr<CInstrumentFee> fee = getInstrumentFee(market, code)) {
            if (fee->m_instrumentDetail) price = fee->m_instrumentDetail->m_dLastSettlementPrice;
            YV_DBGLOGF(DBG_SETTLEMENT, "%s, %s from fee, %s, %d", FN_LAST_SETTLEMENT, getAccountKey().c_str(),
                       code.c_str(), truncToInt32(price));
        }
    }
    if (isUnsetValue(price))
        YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_ERROR, "%s, %s %s get invalid price", FN_LAST_SETTLEMENT,
                  getAccountKey().c_str(), code.c_str());
    return price;
}

// Counted up under the lock, so two threads cannot draw the same number. The counter starts at 0
// and is raised first, which makes the first id 1.
int CAccountData::getRequestId() {
    DataLock lock(m_dataMutex);
    return ++m_requestId;
}

bool CAccountData::initialized() {
    DataLock lock(m_dataMutex);
    return m_initialized;
}

// --- start ---

void CAccountData::setInitialized(bool inited) {
    YV_LOG_INFO(boost::format("%1% : account = %2%, inited = %3%") % FN_SET_INITIALIZED % getAccountKey() %
                (inited ? 1 : 0));
    m_initialized = inited;
    // Switching off stops the timer but leaves the quote subscriptions and the records in place; a
    // later start() renews the subscriptions.
    if (!inited) {
        DataLock lock(m_dataMutex);
        cancelTimer();
        return;
    }
    start(false);
}

// Unlike setInitialized(false), this leaves the timer running, so a short rebuild does not disturb
// the pending wait. While the flag is down, updateData() still files and publishes but pushes
// nothing, and position changes do not touch the quote subscriptions.
void CAccountData::suspendForRebuild() {
    YV_LOG_INFO(boost::format("%1% : account = %2%, suspended") % FN_SET_INITIALIZED % getAccountKey());
    m_initialized = false;
}

// The counterpart of suspendForRebuild(): start(true) keeps the queued quotes and a pending timer
// wait, where setInitialized(true) begins afresh.
void CAccountData::resumeAfterRebuild() {
    YV_LOG_INFO(boost::format("%1% : account = %2%, resumed") % FN_SET_INITIALIZED % getAccountKey());
    m_initialized = true;
    start(true);
}

// Rebuilds all that is derived from the records, in a fixed order: indexes, quote subscriptions,
// position statics, prices and, last, the account detail and the timer. Each step reads what the
// earlier ones made. The data lock is held throughout, so other threads do not see the state half
// built.
void CAccountData::start(bool keepQuotes) {
    boost::shared_ptr<CAccountInfo> info = getAccountInfo();
    CAccountDataPtr self = shared_from_this();
    const std::string accountKey = getAccountKey();
    DataLock lock(m_dataMutex);
    // Emptied so that the loops below subscribe from the current records alone; instruments no
    // longer held drop out this way.
    m_quoteRequests.clear();
    if (!keepQuotes) m_priceQueue.clear();
    m_orderDealIndex.clear();
    m_positionIndex.rebuild();
    // Built at their first look-up: a store whose orders or deals nobody looks up by
    // instrument (a stock account's deal road) files them without the index.
    m_orderIndex.reset();
    m_dealIndex.reset();

    // m_orderDealIndex does not listen to the table, so it is filled by hand from the orders on
    // file.
    for (const auto& order : m_table.map(COrderDetail::TYPE_ID)) updateOrder(order.first, order.second);

    const int platformId = info ? info->m_nPlatformId : 0;
    const bool stockLike = info && isStockLikeBroker(info->m_nBrokerType);
    for (const auto& entry : m_table.map(CPositionDetail::TYPE_ID)) {
        const IData& position = *entry.second;
        const InstrumentKey key(position.getString(CPositionDetail::ITEM_m_strExchangeID),
                                position.getString(CPositionDetail::ITEM_m_strInstrumentID));
        // Several positions can share an instrument, such as a long and a short one. The first of
        // them subscribes and the others are skipped, as the key is then in m_quoteRequests.
        if (!holdsInstrument(position, stockLike) || m_quoteRequests.count(key)) continue;
        subscribeInstrument(key.first, key.second, platformId);
        YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_DEBUG, "setInitialized sub quoter %s %s account %s",
                  key.first.c_str(), key.second.c_str(), accountKey.c_str());
    }
    for (const auto& entry : m_table.map(CStkCompacts::TYPE_ID)) {
        const IData& compact = *entry.second;
        const InstrumentKey key(compact.getString(CStkCompacts::ITEM_m_strExchangeID),
                                compact.getString(CStkCompacts::ITEM_m_strInstrumentID));
        // An empty clearing date marks a compact that is still open. It needs quotes even when no
        // position in the instrument is left; one that a position has already subscribed is
        // skipped.
        if (!compact.getString(CStkCompacts::ITEM_m_strDateClear).empty() || m_quoteRequests.count(key)) continue;
        subscribeInstrument(key.first, key.second, platformId);
        YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_DEBUG, "setInitialized sub quoter %s %s account %s ZW_CStkCompacts",
                  key.first.c_str(), key.second.c_str(), accountKey.c_str());
    }

    // All statics go before the calculator builds them again, so none stays behind for a position
    // that has disappeared. Without a calculator the table is left with no statics.
    m_table.removeWhere(CPositionStatics::TYPE_ID, [](const IDataPtr&) { return true; });
    CalculatorPtr calculator = currentCalculator(FN_SET_INITIALIZED);
    if (calculator) calculator->updatePositionStatics(self, "", "", false);
    // The rebuilt holdings carry the figures they were saved with: value them at the quotes
    // already applied, not at what they held when saved.
    if (keepQuotes && calculator && !m_priceQueue.applied().empty()) {
        // Copied, so that the calculator works on a fixed map whatever happens to the queue during
        // the call.
        const PriceMap last = m_priceQueue.applied();
        calculator->updatePrice(self, last);
    }

    const int interval = m_priceUpdateInterval;
    // A rebuild keeps the pending wait: re-armed at each rebuild, it would never come.
    const bool keepTimer = keepQuotes && m_priceQueue.armed();
    if (!keepTimer) cancelTimer();
    // Only a positive interval uses the timer. With zero or less, updatePrice() applies each quote
    // on arrival and there is nothing to arm.
    if (interval > 0 && interval != PRICE_UPDATE_OFF) {
        if (calculator) calculator->calcAccountDetail(self);
        // The wait that is still pending carries on and re-arms itself in tick(); arming here as
        // well would give two.
        if (keepTimer) return;
        // The generation is read after cancelTimer(), so the new wait carries the one in force
        // from here on.
        armTimer(m_priceQueue.generation());
        YV_LOG_INFO(boost::format("CAccountData::restart onTimer %1%: %2%") % getAccountDisplayId() %
                    m_quoteRequests.size());
    }
}

void CAccountData::cancelTimer() {
    DataLock lock(m_dataMutex);
    m_priceQueue.cancel();
}

void CAccountData::armTimer(uint64_t generation) {
    DataLock lock(m_dataMutex);
    // A tick that outlived a cancel or restart carries an older generation and ends its chain
    // here. Without this test the old chain and the new one would both keep running.
    if (!m_priceQueue.isCurrent(generation)) return;
    // One wait per call, not a repeating timer. The bound shared pointer keeps the store alive
    // until the wait has ended or been cancelled.
    m_priceQueue.arm(m_priceUpdateInterval,
                     boost::bind(&CAccountData::tick, shared_from_this(), generation, boost::placeholders::_1));
}

// --- subscriptions and pushes ---

SubRequestPtr CAccountData::subscribe(int typeId, std::string key, const IDataCallback& callback) {
    // A subscription under an empty key hears every record of the type, because records are
    // published a second time under that key.
    return IDataSubTable::subscribe(m_subTable, IDataKey(typeId, key), callback);
}

// The host must know this very object under the key, not just the key. A store that has been
// replaced by another for the same account thus stops pushing.
bool CAccountData::isRegistered(const std::string& accountKey) {
    if (accountKey.empty()) return false;
    boost::shared_ptr<StoreHost> host = storeHost();
    return host && host->isRegisteredAs(accountKey, this);
}

void CAccountData::publish(int typeId, const std::string& key, const IDataPtr& data) {
    m_subTable->publish(IDataKeyRef{typeId, key}, data);
}

void CAccountData::publishRecord(int typeId, const std::string& key, const IDataPtr& data) {
    static const std::string typeWide;
    // With an empty key the record's own key and the type-wide key are the same. Publishing under
    // both would reach those subscribers twice.
    if (key.empty())
        publish(typeId, key, data);
    else
        m_subTable->publish(IDataKeyRef{typeId, key}, IDataKeyRef{typeId, typeWide}, data);
}

// Filing comes first, so handlers and subscribers that read the store find the new record. They
// run after the lock taken here is released. The push to the host comes last and depends on
// further conditions; filing and publishing happen whether or not the store is initialized.
void CAccountData::updateData(IDataPtr data, bool deferPush) {
    if (!data) return;
    // The key as the record keeps it, where it keeps one: no copy of the text per update.
    const SharedKeyText kept = data->keptKey();
    const std::string built = kept ? std::string() : data->getKey();
    const std::string& key = kept ? *kept : built;
    const int typeId = data->getBaseId();
    {
        DataLock lock(m_dataMutex);
        m_table.file(typeId, key, data);
        // The order index learns of the record under the table's lock: no reader sees one
        // without the other.
        if (typeId == COrderDetail::TYPE_ID) m_orderDealIndex.noteOrder(data);
    }
    dispatch(typeId, key, data);
    publishRecord(typeId, key, data);

    if (!m_initialized) return;
    boost::shared_ptr<StoreHost> host = storeHost();
    if (!host) return;
    // A record is pushed singly only if the caller did not ask to defer and no caching phase is
    // on. In all other cases it goes into the cache and leaves with flushDatas().
    const bool pushNow = !deferPush && !m_pushCache.caching();
    // With no one hearing single pushes there is nothing to push and no account to look up.
    if (pushNow && !host->hearsPushes()) return;
    boost::shared_ptr<CAccountInfo> info;
    AccountKeyCache::KeyText accountKey;
    {
        // Info and key are taken under one lock, so they belong to the same account. The key text
        // is shared and stays valid after the lock is released.
        InfoReadLock lock(m_infoMutex);
        info = m_accountInfo;
        accountKey = m_accountKey.keyOf(info);
    }
    // The same test as isRegistered(), written out to use the host and key already at hand.
    if (accountKey->empty() || !host->isRegisteredAs(*accountKey, this)) return;
    if (pushNow) {
        host->pushData(info, data);
        return;
    }
    DataLock lock(m_dataMutex);
    m_pushCache.put(typeId, key, data);
    YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_DEBUG, ">>> [PUSHCACHE] [ACCT|%s] cached push data: [%d]-[%s]-[%s]",
              info ? info->m_strAccountId.c_str() : "", typeId, key.c_str(), data->toString().c_str());
}

// Covers the types that have side effects beyond being filed. Orders are absent because
// updateData() has already noted them under the table's lock.
void CAccountData::dispatch(int typeId, const std::string&, const IDataPtr& data) {
    switch (typeId) {
        case CAccountDetail::TYPE_ID:
            onAccountDetailUpdate(boost::dynamic_pointer_cast<CAccountDetail>(data));
            break;
        case CPositionDetail::TYPE_ID:
            updatePositionDetail(data);
            break;
        case CPositionStatics::TYPE_ID:
            updatePositionStatics(data);
            break;
        case CInstrumentFee::TYPE_ID:
            updateInstrumentFee(data);
            break;
        case CExchangeStatus::TYPE_ID:
            updateExchangeStatus(data);
            break;
        case CPositionTradeTable::TYPE_ID:
            updatePositionTradeTable(data);
            break;
        case CStkCompacts::TYPE_ID:
            updateCompact(data);
            break;
        default:
            break;
    }
}

// Ends a caching phase and sends what it gathered as one batch. If the store is not registered or
// not initialized, nothing is sent and the cached records stay in the cache.
void CAccountData::flushDatas() {
    const std::string accountKey = getAccountKey();
    boost::shared_ptr<CAccountInfo> info = getAccountInfo();
    // Stopped before the batch is taken, so updates that begin after this point are pushed singly
    // again unless their caller defers them.
    m_pushCache.stop();
    if (!isRegistered(accountKey)) return;
    std::vector<IDataPtr> batch;
    {
        DataLock lock(m_dataMutex);
        if (!m_initialized) return;
        batch = m_pushCache.take();
    }
    if (batch.empty()) return;
    // The push runs after the lock is released, so a slow receiver does not hold up the store.
    if (boost::shared_ptr<StoreHost> host = storeHost()) host->pushDatas(info, batch);
}

// --- type handlers ---

void CAccountData::updateOrder(const std::string&, const IDataPtr& data) {
    DataLock lock(m_dataMutex);
    m_orderDealIndex.noteOrder(data);
}

// Can be called again without harm: an instrument that already has a request is left alone. The
// caller holds the data lock, so the test and the entry below form one step.
void CAccountData::subscribeInstrument(const std::string& market, const std::string& code, int platformId) {
    m_dataMutex.assertHeld();
    if (m_quoteRequests.count(InstrumentKey(market, code))) return;
    CAccountDataPtr self = shared_from_this();
    boost::shared_ptr<StoreHost> host = storeHost();
    // The callback owns the store and feeds each quote into updatePrice(). A request that keeps
    // the callback therefore keeps the store alive until its entry leaves m_quoteRequests.
    CQuoteRequestPtr request =
        host ? host->subscribeQuote(platformId, market, code,
                                    [self](boost::shared_ptr<CPriceData> price) { self->updatePrice(IDataPtr(price)); })
             : CQuoteRequestPtr();
    // Nothing is entered in the map on failure, so the next position or compact update for the
    // instrument tries again.
    if (!request) {
        YV_LOG_ERROR(boost::format("%1% : no broker gateway installed, %2% %3% not subscribed") %
                     "zavodurez::CAccountData::subscribeInstrument" % market % code);
        return;
    }
    m_quoteRequests[InstrumentKey(market, code)] = request;
}

// Drops the quote only when neither an open compact nor a holding position needs it. With two
// positions in one instrument, the first falling to 0 changes nothing while the other holds 5;
// when that one is empty too, the request is erased.
void CAccountData::keepOrUnsubscribe(const std::string& market, const std::string& code, bool stockLike) {
    m_dataMutex.assertHeld();
    for (const auto& entry : m_table.map(CStkCompacts::TYPE_ID)) {
        const IData& c = *entry.second;
        if (c.getString(CStkCompacts::ITEM_m_strExchangeID) == market &&
            c.getString(CStkCompacts::ITEM_m_strInstrumentID) == code &&
            c.getString(CStkCompacts::ITEM_m_strDateClear).empty())
            return;
    }
    // Only the instrument's own positions can keep it: read from the index, not a walk of all.
    for (const auto& entry : m_positionIndex.snapshot(market, code)) {
        // Compared once more on market and code, because the request is filed under this exact
        // spelling and only a position with the same one may keep it.
        const IData& p = *entry.second;
        if (p.getString(CPositionDetail::ITEM_m_strExchangeID) == market &&
            p.getString(CPositionDetail::ITEM_m_strInstrumentID) == code && holdsInstrument(p, stockLike))
            return;
    }
    m_quoteRequests.erase(InstrumentKey(market, code));
}

void CAccountData::updatePositionDetail(IDataPtr data) {
    boost::shared_ptr<CAccountInfo> info = getAccountInfo();
    // Before initialization there is nothing to do here: start() walks all positions and
    // subscribes them itself.
    if (!info || !m_initialized) return;
    DataLock lock(m_dataMutex);
    boost::shared_ptr<CPositionDetail> position = boost::dynamic_pointer_cast<CPositionDetail>(data);
    if (!position) return;
    const bool stockLike = isStockLikeBroker(info->m_nBrokerType);
    // A holding position subscribes. An empty one starts the search for other users only if a
    // request exists at all, which spares the walk over all compacts in the common case.
    if (holdsInstrument(*position, stockLike))
        subscribeInstrument(position->m_strExchangeID, position->m_strInstrumentID, info->m_nPlatformId);
    else if (m_quoteRequests.count(InstrumentKey(position->m_strExchangeID, position->m_strInstrumentID)))
        keepOrUnsubscribe(position->m_strExchangeID, position->m_strInstrumentID, stockLike);
}

// Works like updatePositionDetail(), but does not wait for initialization: an open compact
// subscribes at once, a closed one releases the quote if nothing else needs it.
void CAccountData::updateCompact(IDataPtr data) {
    boost::shared_ptr<CAccountInfo> info = getAccountInfo();
    if (!info) return;
    DataLock lock(m_dataMutex);
    boost::shared_ptr<CStkCompacts> compact = boost::dynamic_pointer_cast<CStkCompacts>(data);
    if (!compact) return;
    if (!isClosedCompact(compact))
        subscribeInstrument(compact->m_strExchangeID, compact->m_strInstrumentID, info->m_nPlatformId);
    else if (m_quoteRequests.count(InstrumentKey(compact->m_strExchangeID, compact->m_strInstrumentID)))
        keepOrUnsubscribe(compact->m_strExchangeID, compact->m_strInstrumentID,
                          isStockLikeBroker(info->m_nBrokerType));
}

void CAccountData::updatePositionTradeTable(IDataPtr data) {
    DataLock lock(m_dataMutex);
    boost::shared_ptr<CPositionTradeTable> table = boost::dynamic_pointer_cast<CPositionTradeTable>(data);
    if (table) m_positionTradeTables[table->m_strKey] = data;
}

// Replaces the whole set. Null tables are left out, so a key present in the map has a table behind
// it.
void CAccountData::resetPositionTradeTable(
    const std::map<std::string, boost::shared_ptr<CPositionTradeTable> >& tables) {
    DataLock lock(m_dataMutex);
    m_positionTradeTables.clear();
    for (const auto& entry : tables)
        if (entry.second) m_positionTradeTables[entry.first] = entry.second;
}

boost::shared_ptr<CPositionTradeTable> CAccountData::getPositionTradeTable(std::string key) {
    DataLock lock(m_dataMutex);
    std::map<std::string, IDataPtr>::const_iterator it = m_positionTradeTables.find(key);
    return it == m_positionTradeTables.end() ? boost::shared_ptr<CPositionTradeTable>()
                                             : boost::dynamic_pointer_cast<CPositionTradeTable>(it->second);
}

// Looks from the narrowest entry to the widest: for futures the instrument, then its product, then
// the market; for other markets just the market. A halt filed for one product thus wins over a
// continuous market. Where no status is known the answer is EXCHANGE_CONTINUOUS, and a futures
// instrument without a detail gets that without a further look.
EExchangeStatus CAccountData::getExchangeStatus(const std::string& market, const std::string& code) {
    DataLock lock(m_dataMutex);
    std::vector<std::string> keys;
    // The market is converted for this test alone; the keys use the name as it was passed in.
    if (isFutureMarket(exchangeToMarket(market))) {
        boost::shared_ptr<CInstrumentDetail> detail = getInstrumentDetail(market, code);
        if (!detail) return EXCHANGE_CONTINUOUS;
        keys.push_back(CExchangeStatus::genKey(market, detail->m_strProductID, code));
        keys.push_back(CExchangeStatus::genKey(market, detail->m_strProductID, ""));
    }
    keys.push_back(CExchangeStatus::genKey(market, "", ""));
    for (const std::string& key : keys) {
        boost::shared_ptr<CExchangeStatus> status;
        getTypedData(key, status);
        if (status) return static_cast<EExchangeStatus>(status->m_eExchangeStatus);
    }
    return EXCHANGE_CONTINUOUS;
}

void CAccountData::onAccountDetailUpdate(boost::shared_ptr<CAccountDetail> detail) {
    if (!detail || !detail->m_accountInfo) return;
    const int status = isAccountDetailTrustable(detail, detail->m_accountInfo->m_eLoginStatus) ? 0 : 1;
    // Logs changes only. exchange() stores the new status and returns the old one in a single
    // step. The initial -1 matches neither 0 nor 1, so the first detail is logged; a run of 0, 0,
    // 1 gives two lines, for the first and the third.
    if (m_detailStatus.exchange(status) == status) return;
    YV_LOG_INFO(boost::format("[%1%] [zavodurez::CAccountData::onAccountDetailUpdate] %2%") %
                static_cast<const void*>(this) %
                (boost::format("%1% status %2% : m_dBalance: %3%, m_dPreBalance: %4%, m_dAvailable: %5%, "
                               "m_dAssureAsset: %6%, m_dEntrustAsset: %7%") %
                 detail->getKey() % status % detail->m_dBalance % detail->m_dPreBalance % detail->m_dAvailable %
                 detail->m_dAssureAsset % detail->m_dEntrustAsset));
}

// --- orders and deals ---

boost::shared_ptr<COrderDetail> CAccountData::getOrderById(std::string orderSysId) {
    DataLock lock(m_dataMutex);
    return m_orderDealIndex.orderBySysId(orderSysId);
}

boost::shared_ptr<COrderDetail> CAccountData::getOrderByZwTag(boost::shared_ptr<CZwOrderTag> tag) {
    // A null tag is allowed and is looked up under an empty key. The key is built before the lock
    // is taken.
    const std::string key = tag ? tag->getKey() : std::string();
    DataLock lock(m_dataMutex);
    return m_orderDealIndex.orderByTag(key);
}

void CAccountData::getDeals(std::string orderSysId, std::string exchangeId,
                            std::vector<boost::shared_ptr<CDealDetail> >& out) {
    DataLock lock(m_dataMutex);
    // Appends to out without clearing it, so that the overloads for several orders can gather
    // their deals in one vector.
    m_dealsByOrder.append(orderSysId, &exchangeId, out);
}

void CAccountData::getOrderDeals(const std::string& orderSysId, std::vector<boost::shared_ptr<CDealDetail> >& out) {
    DataLock lock(m_dataMutex);
    // No exchange is passed here, unlike in getDeals(), so the order id alone selects the deals.
    m_dealsByOrder.append(orderSysId, nullptr, out);
}

void CAccountData::getDeals(boost::shared_ptr<COrderDetail> order, std::vector<boost::shared_ptr<CDealDetail> >& out) {
    // order must not be null; the overload for order infos also needs the tag inside the info.
    getDeals(order->m_strOrderSysID, order->m_strExchangeID, out);
}

void CAccountData::getDeals(boost::shared_ptr<COrderInfo> info, std::vector<boost::shared_ptr<CDealDetail> >& out) {
    getDeals(info->m_orderTag->m_strOrderSysID, info->m_strExchangeId, out);
}

namespace {
const size_t DEALS_RESERVED = 1024;
}

void CAccountData::getDeals(const std::vector<boost::shared_ptr<COrderDetail> >& orders,
                            std::vector<boost::shared_ptr<CDealDetail> >& out) {
    // Room is made before the lock is taken, which keeps this allocation out of the locked part.
    // It is a starting size, not a limit.
    out.reserve(DEALS_RESERVED);
    DataLock lock(m_dataMutex);
    // The lock is held across the whole loop, so the deals of all orders come from the same state
    // of the store; the inner calls take it again.
    for (const auto& order : orders) getDeals(order, out);
}

void CAccountData::getDeals(const std::vector<boost::shared_ptr<COrderInfo> >& infos,
                            std::vector<boost::shared_ptr<CDealDetail> >& out) {
    out.reserve(DEALS_RESERVED);
    DataLock lock(m_dataMutex);
    for (const auto& info : infos) getDeals(info, out);
}

// The volume an order reports as traded less the volume of its deals on file: traded 10 with deals
// of 3 and 4 leaves 3 still to come. The result is not cut off at zero, so deals that arrive ahead
// of the order's own update make it negative. Orders without an id or without trades give 0.
int CAccountData::getUnRevDealVolume(boost::shared_ptr<COrderDetail> order) {
    if (!order || order->m_strOrderSysID.empty() || order->m_nVolumeTraded <= 0) return 0;
    DataLock lock(m_dataMutex);
    return order->m_nVolumeTraded - m_dealsByOrder.volumeOf(order->m_strOrderSysID, &order->m_strExchangeID);
}

void CAccountData::removeOrder(std::string orderSysId) {
    DataLock lock(m_dataMutex);
    // m_orderDealIndex has to be cleared by hand. The id goes first; the tag is known only from
    // the record, so it is erased in the walk below, just before that record is removed.
    m_orderDealIndex.eraseOrder(orderSysId);
    m_table.removeWhere(COrderDetail::TYPE_ID, [&](const IDataPtr& record) {
        const COrderDetail* order = dynamic_cast<const COrderDetail*>(record.get());
        if (!order || order->m_strOrderSysID != orderSysId) return false;
        if (order->m_orderTag) m_orderDealIndex.eraseOrderTag(order->m_orderTag->getKey());
        return true;
    });
}

void CAccountData::reomveDeals(std::string orderSysId) {
    DataLock lock(m_dataMutex);
    // No index calls are needed: the indexes over deals listen to the table and learn of each
    // removal from it.
    m_table.removeWhere(CDealDetail::TYPE_ID, [&](const IDataPtr& record) {
        const CDealDetail* deal = dynamic_cast<const CDealDetail*>(record.get());
        return deal && deal->m_strOrderSysID == orderSysId;
    });
}

// --- orderable volumes ---

namespace {
double volumeAsDouble(int64_t volume) {
    // Translates the calculator's marker for no volume into the marker used for doubles, so that
    // it does not come out as a huge or odd number of lots.
    return volume == Calculator::NO_VOLUME ? INVALID_DOUBLE : static_cast<double>(volume);
}
}  // namespace

// Null both when there is no fee record and when the fee carries no detail, so callers cannot tell
// the two apart.
boost::shared_ptr<CInstrumentDetail> CAccountData::getInstrumentDetail(std::string market, std::string code) {
    boost::shared_ptr<CInstrumentFee> fee = getInstrumentFee(market, code);
    return fee ? fee->m_instrumentDetail : boost::shared_ptr<CInstrumentDetail>();
}

double CAccountData::getCanOrderVolume(std::string market, std::string code, int operation, int hedgeFlag,
                                       double price) {
    CalculatorPtr calculator = currentCalculator("zavodurez::CAccountData::getCanOrderVolume");
    // INVALID_DOUBLE means that no answer is available, which differs from 0, an answer that
    // nothing can be ordered.
    if (!calculator) return INVALID_DOUBLE;
    return volumeAsDouble(calculator->getCanOrderVolume(shared_from_this(), market, code, operation, hedgeFlag, price));
}

double CAccountData::getSingleOpVolume(std::string market, std::string code, int operation, int hedgeFlag,
                                       double price, double volumeLimit) {
    CalculatorPtr calculator = currentCalculator("zavodurez::CAccountData::getSingleOpVolume");
    if (!calculator) return INVALID_DOUBLE;
    // getOpVolume() takes these two as well, but their values are not passed on to the caller.
    int direction = 0, offsetFlag = 0;
    // Toward zero; a limit beyond the 64-bit range (or NaN) bounds nothing.
    int64_t limit = truncToInt64(volumeLimit);
    // LLONG_MIN marks a limit that does not fit. A limit of 12.9 became 12 above; 1e30 and NaN are
    // not below zero and turn into no limit, while -1e30 turns into 0.
    if (limit == LLONG_MIN) limit = volumeLimit < 0 ? 0 : Calculator::NO_VOLUME;
    return volumeAsDouble(calculator->getOpVolume(shared_from_this(), market, code, operation, hedgeFlag, direction,
                                                  offsetFlag, price, limit, true));
}

// --- prices ---

void CAccountData::updatePrice(IDataPtr data) {
    YV_DBGLOG(DBG_PRICE, boost::format("on updatePrice %1%") % getAccountDisplayId());
    if (!data) return;
    YV_DBGLOG(DBG_PRICE, boost::format("on updatePrice : %1%, %2%") % getAccountDisplayId() % data->toString());
    boost::shared_ptr<CPriceData> price = boost::dynamic_pointer_cast<CPriceData>(data);
    if (!price) return;
    // A quote with an unusable field is dropped whole, before it can reach the queue or the
    // calculator. Before the first trade this is expected, so it is logged at debug level; later
    // it is a warning.
    if (const char* field = unusableQuotePrice(*price)) {
        const int level = quoteBeforeFirstTrade(*price, field) ? utils::LOG_LEVEL_DEBUG : utils::LOG_LEVEL_WARN;
        YV_LOG(utils::LOGGER_STD, level,
               boost::format("zavodurez::CAccountData::updatePrice : %1% quote %2% %3% dropped, %4% not usable") %
                   getAccountDisplayId() % price->m_strExchangeID % price->m_strInstrumentID % field);
        return;
    }
    boost::shared_ptr<CAccountInfo> info = getAccountInfo();
    if (info && info->m_nBrokerType == BROKER_TYPE_FUTURE) {
        // Only a status filed for this very instrument can stop the quote here. With no detail or
        // no such status the quote goes on; the market-wide test for futures is made in the
        // timer's updatePrice().
        if (boost::shared_ptr<CInstrumentDetail> detail =
                getInstrumentDetail(price->m_strExchangeID, price->m_strInstrumentID)) {
            boost::shared_ptr<CExchangeStatus> status;
            getTypedData(CExchangeStatus::genKey(price->m_strExchangeID, detail->m_strProductID,
                                                 price->m_strInstrumentID),
                         status);
            if (status && status->m_eExchangeStatus != EXCHANGE_CONTINUOUS) return;
        }
    }
    const int interval = m_priceUpdateInterval;
    // Tested before the sign, so that the value for off is not taken for one of the other two
    // modes. Past this point, zero or less means at once and a positive interval means queued.
    if (interval == PRICE_UPDATE_OFF) return;
    if (interval <= 0) {
        {
            // Kept as the last quote of the instrument, for a store rebuilt from outside.
            DataLock lock(m_dataMutex);
            m_priceQueue.markApplied(PriceMap{{InstrumentKey(price->m_strExchangeID, price->m_strInstrumentID), price}});
        }
        // Subscribers are told after the calculator has run, so figures they read from the store
        // already include this quote. They are told even when no calculator is installed.
        if (CalculatorPtr calculator = currentCalculator("zavodurez::CAccountData::updatePrice"))
            calculator->updatePrice(shared_from_this(), price);
        const int typeId = data->getBaseId();
        const std::string key = data->getKey();
        publish(typeId, key, data);
        publish(typeId, std::string(), data);
        return;
    }
    // Nothing is calculated or published here; that waits for the next tick.
    DataLock lock(m_dataMutex);
    m_priceQueue.queue(price);
}

// The timer's half of the work: takes the quotes that have changed, values the account once for
// the whole batch and then publishes each quote. The map holds one quote per instrument, so
// several quotes for one instrument between two ticks cost a single calculation.
void CAccountData::updatePrice() {
    PriceMap batch;
    {
        DataLock lock(m_dataMutex);
        batch = m_priceQueue.takeChanged();
    }
    if (batch.empty()) return;
    YV_DBGLOG(DBG_PRICE, boost::format("CAccountData::updatePrice %1%: %2%") % getAccountDisplayId() %
                             priceListText(batch));
    YV_DBGLOG(DBG_PRICE, boost::format("CAccountData::updatePrice : %1%") % priceListText(batch));
    CAccountDataPtr self = shared_from_this();
    boost::shared_ptr<CAccountInfo> info = getAccountInfo();
    // Not marked as applied: the same quote must still count as new once trading starts.
    if (info && info->m_nBrokerType == BROKER_TYPE_FUTURE && !isFutureTrading()) return;
    {
        // The lock covers only the marking. Calculation and publishing follow without it, on the
        // batch, which is a copy of the queue's entries.
        DataLock lock(m_dataMutex);
        m_priceQueue.markApplied(batch);
    }
    if (CalculatorPtr calculator = currentCalculator("zavodurez::CAccountData::updatePrice"))
        calculator->updatePrice(self, batch);
    for (const auto& entry : batch) {
        const IDataPtr record = entry.second;
        publish(record->getBaseId(), record->getKey(), record);
        publish(record->getBaseId(), std::string(), record);
    }
}

// One continuous status anywhere is enough. With no status on file the answer is false, the
// opposite of getExchangeStatus(), which takes an unknown status for continuous; a futures store
// therefore holds its queued quotes back until the first continuous status arrives.
bool CAccountData::isFutureTrading() {
    DataLock lock(m_dataMutex);
    for (const auto& entry : m_table.map(CExchangeStatus::TYPE_ID)) {
        const CExchangeStatus* status = dynamic_cast<const CExchangeStatus*>(entry.second.get());
        if (status && status->m_eExchangeStatus == EXCHANGE_CONTINUOUS) return true;
    }
    return false;
}

// An entry for a tick from outside the timer's own chain: it takes the generation in force now, so
// armTimer() will accept it unless the queue is restarted meanwhile.
void CAccountData::onTimer(const boost::system::error_code& error) {
    uint64_t generation;
    {
        DataLock lock(m_dataMutex);
        generation = m_priceQueue.generation();
    }
    tick(generation, error);
}

void CAccountData::tick(uint64_t generation, const boost::system::error_code& error) {
    // A cancelled wait also arrives here, with an error set, and ends without touching prices or
    // arming again.
    if (error) return;
    if (m_priceUpdateInterval == PRICE_UPDATE_OFF) return;
    updatePrice();
    // Armed only after the work is done, so the interval counts from the end of one update to the
    // start of the next, and a slow calculation cannot overlap with the next tick of its chain.
    if (m_priceUpdateInterval > 0) armTimer(generation);
}

}  // namespace zavodurez
