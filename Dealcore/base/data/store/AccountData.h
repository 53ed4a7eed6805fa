#pragma once
// CAccountData: the record store of one trading account (the data centre also keeps one
// global store under the empty key). Holds the account identity and settings, the quote
// subscriptions, the position costs and a subscription table; its other concerns are classes it
// owns: the records by type id and key (RecordTable, the one writer of the maps), the orders by
// system id and tag (OrderDealIndex), the deals by order (DealsByOrder), the positions, orders and
// deals by instrument (PositionIndex, reached through InstrumentIndexes), the records of a type in key order (RecordSequences), the
// quote queue and price timer on the RPC dispatcher strand (PriceQueue), the push cache
// (PushCache), the account key text (AccountKeyCache), the margin on each side of the products
// for the bigger-side rule (BigSideMarginIndex), the credit subjects by key (SubjectIndex) and
// what the positions and contracts add to the funds record (FundsSums).
//
// Every structure derived from the records hears of every change through the table's notices,
// so each answers as one built afresh from the maps (verifyIndexes). A record reaches them when
// it is filed (setData, updateData) or removed; a record changed in place reaches them when it is
// filed again, when the change is told (noteChangedInPlace, noteQuoted), or when it was made
// through a live scope (getMapDataRef, getDatas), which tells them as it closes. Readers take a
// read-only view (viewMapData, viewDatas).
//
// Threads: host threads (loads, pushes, queries), the gateway's quote threads and the
// dispatcher strand (price ticks). The members below are grouped by what guards them:
// - m_infoMutex (shared) guards the account info only; it is never held while m_dataMutex
//   is taken.
// - m_dataMutex (recursive) guards the records, the trade date, request ids, quote
//   subscriptions, settlement prices, trade tables and the owned indexes, price queue and
//   cached pushes (none of which locks itself); callers combining several operations hold
//   CAccountData::Lock.
// - The key cache and the subscription table lock themselves; the flags and the interval are
//   atomics read without a lock (the host sets them around its own work).
// - The calculation info (set by the host before use) and the position costs (made by the
//   first CostData::initFor) are not guarded.
// Subscribers, type handlers and the data-centre signals run without the store lock held by
// updateData. Must be owned by a shared pointer.
#include <stdint.h>

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <boost/function.hpp>
#include <boost/enable_shared_from_this.hpp>
#include <boost/noncopyable.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/system/error_code.hpp>

#include "Dealcore/DealcoreExport.h"
#include "Dealcore/base/data/store/AccountKeyCache.h"
#include "Dealcore/base/data/store/BigSideMarginIndex.h"
#include "Dealcore/base/data/store/FundsSums.h"
#include "Dealcore/base/data/store/IDataKey.h"
#include "Dealcore/base/data/store/InstrumentIndexes.h"
#include "Dealcore/base/data/store/InstrumentKeys.h"
#include "Dealcore/base/data/store/DealsByOrder.h"
#include "Dealcore/base/data/store/OrderDealIndex.h"
#include "Dealcore/base/data/store/PositionIndex.h"
#include "Dealcore/base/data/store/RecordFigures.h"
#include "Dealcore/base/data/store/PriceQueue.h"
#include "Dealcore/base/data/store/PushCache.h"
#include "Dealcore/base/data/store/RecordSequences.h"
#include "Dealcore/base/data/store/SubjectIndex.h"
#include "Dealcore/base/data/store/RecordTable.h"
#include "Dealcore/base/data/store/StoreMutex.h"
#include "Dealcore/base/data/store/SubTable.h"
#include "recstore/IData.h"
#include "recstore/RecordEnums.h"
#include "toolbox/StrandTimer.h"

namespace zavodurez {

class CAccountInfo;
class CAccountDetail;
class CAccountCalcInfo;
class CCalcInfo;
class CInstrumentFee;
class CInstrumentDetail;
class CExchangeStatus;
class COrderDetail;
class COrderInfo;
class CDealDetail;
class CZwOrderTag;
class CPositionTradeTable;
class CPriceData;
class CQuoteRequest;
class CostData;
class CPledgeRatioInfo;
class CPledgeRateInfo;
class CStructuredFundInfo;

class DEALCORE_EXPORT CAccountData : public boost::enable_shared_from_this<CAccountData>, boost::noncopyable {
public:
    typedef RecordTable::RecordMap RecordMap;
    typedef RecordTable::TypeRecordMap TypeRecordMap;
    typedef PriceQueue::InstrumentKey InstrumentKey;  // (market, code)
    typedef PriceQueue::PriceMap PriceMap;

    // Price-update interval that turns price updates off.
    static constexpr int PRICE_UPDATE_OFF = 2147483647;
    static constexpr int DEFAULT_PRICE_UPDATE_INTERVAL = 3000;

    // Holds the store's recursive lock for its lifetime; the store must not be null.
    class DEALCORE_EXPORT Lock : boost::noncopyable {
    public:
        explicit Lock(const boost::shared_ptr<CAccountData>& data);
        ~Lock();

    private:
        boost::shared_ptr<CAccountData> m_data;
    };

    // A map of the store handed out live (getMapDataRef: one type; getDatas: every type). Holds
    // the store lock for its lifetime; when it closes, every index learns that anything in the
    // map may have changed (they read it afresh, also at each question while it is open). Used
    // through a name or a range-for only: what it hands out by reference is not kept past it.
    template <class Map>
    class LiveScope : boost::noncopyable {
    public:
        typedef typename Map::iterator iterator;
        LiveScope(LiveScope&& other) noexcept : m_store(other.m_store), m_typeId(other.m_typeId), m_map(other.m_map) {
            other.m_store = nullptr;
        }
        ~LiveScope() {
            if (m_store) m_store->closeLive(m_typeId);
        }
        Map& operator*() & { return *m_map; }
        Map* operator->() & { return m_map; }
        iterator begin() & { return m_map->begin(); }
        iterator end() & { return m_map->end(); }
        iterator find(const typename Map::key_type& key) & { return m_map->find(key); }
        typename Map::mapped_type& operator[](const typename Map::key_type& key) & { return (*m_map)[key]; }
        iterator erase(iterator it) & { return m_map->erase(it); }
        size_t erase(const typename Map::key_type& key) { return m_map->erase(key); }
        void clear() { m_map->clear(); }
        size_t size() const { return m_map->size(); }
        bool empty() const { return m_map->empty(); }
        size_t count(const typename Map::key_type& key) const { return m_map->count(key); }

    private:
        friend class CAccountData;
        LiveScope(CAccountData& store, int typeId, Map& map) : m_store(&store), m_typeId(typeId), m_map(&map) {}
        CAccountData* m_store;
        int m_typeId;
        Map* m_map;
    };
    typedef LiveScope<RecordMap> LiveRecords;
    typedef LiveScope<TypeRecordMap> LiveTypeRecords;

    // A read-only view of a map of the store: holds the store lock for its lifetime. Records
    // read through it and changed in place are filed again or told (noteChangedInPlace).
    template <class Map>
    class View : boost::noncopyable {
    public:
        typedef typename Map::const_iterator const_iterator;
        View(View&& other) noexcept : m_lock(std::move(other.m_lock)), m_map(other.m_map) {}
        const Map& operator*() const& { return *m_map; }
        const Map* operator->() const& { return m_map; }
        const_iterator begin() const& { return m_map->begin(); }
        const_iterator end() const& { return m_map->end(); }
        const_iterator find(const typename Map::key_type& key) const& { return m_map->find(key); }
        // Nothing by reference from a view about to close.
        const Map& operator*() const&& = delete;
        const Map* operator->() const&& = delete;
        const_iterator begin() const&& = delete;
        const_iterator end() const&& = delete;
        const_iterator find(const typename Map::key_type& key) const&& = delete;
        size_t size() const { return m_map->size(); }
        bool empty() const { return m_map->empty(); }
        size_t count(const typename Map::key_type& key) const { return m_map->count(key); }

    private:
        friend class CAccountData;
        View(std::unique_lock<StoreMutex>&& lock, const Map& map) : m_lock(std::move(lock)), m_map(&map) {}
        std::unique_lock<StoreMutex> m_lock;
        const Map* m_map;
    };
    typedef View<RecordMap> RecordsView;
    typedef View<TypeRecordMap> TypeRecordsView;

    // The RPC engine must exist: the price timer lives on its dispatcher strand.
    explicit CAccountData(int priceUpdateInterval = DEFAULT_PRICE_UPDATE_INTERVAL);
    ~CAccountData();

    // Ends every subscription, empties the records, quote subscriptions, price caches and
    // settlement prices, stops the timer and marks the store not initialised. The push cache,
    // indexes, identity and settings stay.
    void clear();

    // --- plain record operations (each under the store lock) ---
    // Stores without dispatch, publish or push (an account detail first updates the
    // plausibility status). A null record does nothing.
    void setData(IDataPtr data);
    // Stores, runs the type handler, publishes and pushes (see the subscription notes above).
    void updateData(IDataPtr data, bool deferPush = false);
    IDataPtr getData(int typeId, const std::string& key);
    // The record must not be null. The order and deal indexes are not touched.
    void removeData(IDataPtr data);
    void setDatas(const TypeRecordMap& datas);
    // The maps live (getMapDataRef creates the type's map when missing), inside a scope that
    // tells the indexes when it closes; see LiveScope.
    LiveTypeRecords getDatas();
    LiveRecords getMapDataRef(int typeId);
    // The same maps to read only (an unknown type reads a shared empty map and is not added).
    TypeRecordsView viewDatas();
    RecordsView viewMapData(int typeId);
    std::vector<IDataPtr> getVector(int typeId);
    // The records of the type in key order, in one array (RecordSequences): for walks over every
    // record of a type. A reference into the store: hold CAccountData::Lock while using it.
    const std::vector<IDataPtr>& getRecordSequence(int typeId);
    // The credit figures of the subjects, positions or contracts (CreditFigures::Subject,
    // Position, Contract), place by place beside getRecordSequence(F::TYPE_ID). A reference into
    // the store: hold CAccountData::Lock while using it.
    template <class F>
    const std::vector<F>& getCreditFigures() {
        std::lock_guard<StoreMutex> lock(m_dataMutex);
        return m_sequences.figures<F>();
    }
    // The credit subject filed under CStkSubjects::genKey of the parts, or null, found without a
    // key text of its own (SubjectIndex): for readings of every position and contract. Hold the
    // store lock; the answer is valid until the next look-up or change of the store.
    const boost::shared_ptr<CStkSubjects>& findSubject(int platformId, const std::string& brokerId,
                                                       const std::string& market, const std::string& code,
                                                       const std::string& accountId);
    // What the positions and contracts add to the funds record, and the kept walks of the
    // recomputation (FundsSums). Hold CAccountData::Lock while using it.
    FundsSums& fundsSums() {
        m_dataMutex.assertHeld();
        return m_fundsSums;
    }
    // Debug builds: stops unless the calling thread holds the store lock (CAccountData::Lock, a
    // live scope or a view), naming the function that asked. For code whose caller must hold it.
    void assertHeld(const char* function = __builtin_FUNCTION()) const { m_dataMutex.assertHeld(function); }
    // Records of the type (of the instrument) were changed in place without being filed: every
    // index reads them again. An instrument names what the records held when last filed or told.
    void noteChangedInPlace(int typeId);
    void noteChangedInPlace(int typeId, const std::string& market, const std::string& code);
    // The calculator applied a quote of the instrument: the records it revalues in place
    // (positions, their statistics, contracts) are read again. One notice per quoted instrument.
    void noteQuoted(const std::string& market, const std::string& code);

    // The price road's edit of the quoted instruments. Holds the store lock; inside it the records
    // a quote revalues in place (positions, their statistics, contracts) are changed without being
    // filed again or told, and when the outermost edit closes every structure hears once per
    // instrument (noteQuoted). Edits nest: an inner one adds its instruments to the outer one's.
    class DEALCORE_EXPORT QuoteEdit : boost::noncopyable {
    public:
        QuoteEdit(const boost::shared_ptr<CAccountData>& store, const PriceMap& prices);
        QuoteEdit(const boost::shared_ptr<CAccountData>& store, const std::string& market, const std::string& code);
        ~QuoteEdit();

    private:
        boost::shared_ptr<CAccountData> m_store;
    };
    // Whether the calling thread is inside a quote edit of this store (it holds the lock then).
    bool inQuoteEdit() const;
    // A structure outside the store hears every notice of its records from now on (a test's count
    // of them); it must outlive the store.
    void listenToRecords(RecordNotices& notices);
    // Compares every structure derived from the records with one built afresh from the maps:
    // the first difference as a text, or empty.
    std::string verifyIndexes();
    RecordMap getMapData(int typeId);
    void getMapData(int typeId, RecordMap& out);
    // The positions, orders and deals by instrument, and the figures kept beside them.
    InstrumentIndexes& instruments() { return m_instruments; }
    // Margin held by the position statistics and frozen by the orders of the product on each side,
    // without the instruments a fee record leaves out of the bigger-side rule; "SHFE" and "CFFEX"
    // only (other markets answer 0). Read from BigSideMarginIndex, without a walk.
    void getBigSideMarginSums(const std::string& market, const std::string& product, double& longSum,
                              double& shortSum);

    // The record of T's type under the key, cast to T. Out is left alone when there is none,
    // and becomes empty when the stored record is of another class.
    template <class T>
    void getTypedData(const std::string& key, boost::shared_ptr<T>& out) {
        IDataPtr d = getData(T::STORE_ID, key);
        if (d) out = boost::dynamic_pointer_cast<T>(d);
    }

    boost::shared_ptr<CCalcInfo> getCalcInfo();
    boost::shared_ptr<CInstrumentFee> getInstrumentFee(std::string market, std::string code);
    // One of the store's exchange-status records is in continuous trading (a futures account
    // applies quotes only then).
    bool isFutureTrading();
    boost::shared_ptr<CAccountDetail> getAccountDetail();
    // Status of the instrument's market (continuous trading '2' when nothing says otherwise).
    EExchangeStatus getExchangeStatus(const std::string& market, const std::string& code);

    // --- identity and settings ---
    void setAccountInfo(boost::shared_ptr<CAccountInfo> info);
    boost::shared_ptr<CAccountInfo> getAccountInfo();
    void setTradeDate(std::string date);
    std::string getTradeDate();
    void setLastSettlement(const std::map<std::string, double>& prices);
    // Futures: the settlement map first; otherwise the fee record's instrument. DBL_MAX (and
    // an error line) when neither has a price.
    double getLastSettlement(std::string market, std::string code);
    void setAccountCalcInfo(boost::shared_ptr<CAccountCalcInfo> info) { m_accountCalcInfo = info; }
    boost::shared_ptr<CAccountCalcInfo> getAccountCalcInfo() { return m_accountCalcInfo; }
    // 1 on the first call, then 2, 3, ...
    int getRequestId();
    // Used from the next tick, quote or start on.
    void setUpdateInterval(int milliseconds) { m_priceUpdateInterval = milliseconds; }
    int getPriceUpdateInterval() const { return m_priceUpdateInterval; }
    bool initialized();
    // Starts a loaded store (indexes, quote subscriptions, statistics, funds, timer) or, with
    // false, stops its timer. Gateway and calculator must be installed.
    void setInitialized(bool inited);
    // A rebuild of a running store from outside (a sub-account's run from its parent): stopped
    // without cancelling the price timer, started again keeping the queued and last quotes and
    // the timer's schedule, the holdings revalued at the last quotes. A store rebuilt more often
    // than its interval still applies its quotes.
    void suspendForRebuild();
    void resumeAfterRebuild();

    // --- subscriptions and pushes ---
    // An empty record key subscribes to every record of the type.
    SubRequestPtr subscribe(int typeId, std::string key, const IDataCallback& callback);
    void startCacheDatas() { m_pushCache.start(); }
    // Sends the cached pushes as one batch (account detail last) and ends caching.
    void flushDatas();

    // The position costs (CostData::initFor makes and loads them).
    boost::shared_ptr<CostData> getCostData() { return m_costData; }
    void setCostData(const boost::shared_ptr<CostData>& costs) { m_costData = costs; }

    // --- orders and deals ---
    boost::shared_ptr<COrderDetail> getOrderById(std::string orderSysId);
    boost::shared_ptr<COrderDetail> getOrderByZwTag(boost::shared_ptr<CZwOrderTag> tag);
    // Each appends to out (not emptied) in deal-key order. Orders and infos must not be null.
    void getDeals(std::string orderSysId, std::string exchangeId, std::vector<boost::shared_ptr<CDealDetail> >& out);
    void getDeals(boost::shared_ptr<COrderDetail> order, std::vector<boost::shared_ptr<CDealDetail> >& out);
    void getDeals(boost::shared_ptr<COrderInfo> info, std::vector<boost::shared_ptr<CDealDetail> >& out);
    void getDeals(const std::vector<boost::shared_ptr<COrderDetail> >& orders,
                  std::vector<boost::shared_ptr<CDealDetail> >& out);
    void getDeals(const std::vector<boost::shared_ptr<COrderInfo> >& infos,
                  std::vector<boost::shared_ptr<CDealDetail> >& out);
    // The order's deals on every exchange.
    void getOrderDeals(const std::string& orderSysId, std::vector<boost::shared_ptr<CDealDetail> >& out);
    // Traded volume not yet covered by deal records.
    int getUnRevDealVolume(boost::shared_ptr<COrderDetail> order);
    void removeOrder(std::string orderSysId);
    void reomveDeals(std::string orderSysId);

    // --- position trade tables ---
    void resetPositionTradeTable(const std::map<std::string, boost::shared_ptr<CPositionTradeTable> >& tables);
    boost::shared_ptr<CPositionTradeTable> getPositionTradeTable(std::string key);

    // --- orderable volumes (answered by the root object's calculator; DBL_MAX: no figure) ---
    boost::shared_ptr<CInstrumentDetail> getInstrumentDetail(std::string market, std::string code);
    double getCanOrderVolume(std::string market, std::string code, int operation, int hedgeFlag, double price);
    double getSingleOpVolume(std::string market, std::string code, int operation, int hedgeFlag, double price,
                             double volumeLimit);

    // Applies the queued quotes as one batch.
    void updatePrice();

    // Pledge-code translations installed by the host, each (market, code) -> code: a security
    // to its pledge code, and back. Either may be empty; callers test before calling.
    typedef boost::function<std::string(const std::string&, const std::string&)> CodeTranslation;
    CodeTranslation m_funcGetPledgeCode;
    CodeTranslation m_funcGetCodeByPledgeCode;

    // Reverse-repurchase amount of the deals on platforms that compute debt; the calculator
    // adds to it under the store lock.
    double m_dRepurchaseByDeals = 0.0;

    // Look-ups the host installs (empty until then); read under the store lock.
    // The structured-fund family of a parent fund, by market and code joined without separator.
    std::function<boost::shared_ptr<CStructuredFundInfo>(const std::string&)> m_fnStructFundFamily;
    // The standard bonds one unit of a bond stands for, by (market, bond code); may be empty.
    std::function<boost::shared_ptr<CPledgeRatioInfo>(const std::string&, const std::string&)> m_funcPledgeRatio;
    // The position engine's pledge rate of a code, by (market, code): used as given, also when 0;
    // may be empty.
    std::function<boost::shared_ptr<CPledgeRateInfo>(const std::string&, const std::string&)> m_pledgeRateGetter;

protected:
    std::string getAccountKey();
    std::string getAccountDisplayId();

    // Note an order in the order index (updateData does so under the lock it files the record
    // with).
    void updateOrder(const std::string& key, const IDataPtr& data);
    // Type handlers, run by updateData without the store lock held.
    void onAccountDetailUpdate(boost::shared_ptr<CAccountDetail> detail);
    void updatePositionDetail(IDataPtr data);
    void updatePositionStatics(IDataPtr data) {}
    void updateInstrumentFee(IDataPtr data) {}
    void updateExchangeStatus(IDataPtr data) {}
    void updatePositionTradeTable(IDataPtr data);
    void updateCompact(IDataPtr data);

    // The quote subscription callback: filters, then applies at once or queues.
    void updatePrice(IDataPtr data);
    void onTimer(const boost::system::error_code& error);

private:
    bool isRegistered(const std::string& accountKey);
    void dispatch(int typeId, const std::string& key, const IDataPtr& data);
    void publish(int typeId, const std::string& key, const IDataPtr& data);
    // To the record's key, then to the whole type (once for an empty key), under one lock.
    void publishRecord(int typeId, const std::string& key, const IDataPtr& data);
    // Ends a live scope of the type (RecordNotices::ANY_TYPE: of every type) and lets the lock go.
    void closeLive(int typeId);
    // Under the store lock.
    void subscribeInstrument(const std::string& market, const std::string& code, int platformId);
    void keepOrUnsubscribe(const std::string& market, const std::string& code, bool stockLike);
    // Arms the next wait unless the timer was cancelled since `generation` was taken.
    void armTimer(uint64_t generation);
    // Also retires the generation, so a tick already running when it is cancelled re-arms nothing.
    void cancelTimer();
    void tick(uint64_t generation, const boost::system::error_code& error);
    void start(bool keepQuotes);

    // Guarded by m_infoMutex.
    // A plain reader-writer lock: every update reads the info, and the boost form costs several
    // times as much per read.
    std::shared_mutex m_infoMutex;
    boost::shared_ptr<CAccountInfo> m_accountInfo;

    // Guarded by m_dataMutex.
    mutable StoreMutex m_dataMutex;
    RecordTable m_table;
    std::string m_tradeDate;
    int m_requestId;
    // Asked at every filing of a holding; never read in order.
    typedef std::unordered_map<InstrumentKey, boost::shared_ptr<CQuoteRequest>, InstrumentHash> QuoteRequests;
    QuoteRequests m_quoteRequests;
    std::map<std::string, double> m_lastSettlements;
    std::map<std::string, IDataPtr> m_positionTradeTables;
    PositionIndex m_positionIndex;
    // Orders by instrument (the index of positions, keyed by the order's fields).
    PositionIndex m_orderIndex;
    PositionIndex m_dealIndex;
    InstrumentIndexes m_instruments;
    OrderDealIndex m_orderDealIndex;
    DealsByOrder m_dealsByOrder;
    RecordSequences m_sequences;
    BigSideMarginIndex m_bigSideMargins;
    SubjectIndex m_subjects;
    FundsSums m_fundsSums;
    PriceQueue m_priceQueue;
    // The open quote edits and the instruments they revalued.
    int m_quoteEditDepth = 0;
    std::vector<InstrumentKey> m_quoteEdited;
    // The cached records; its caching flag is an atomic of its own.
    PushCache m_pushCache;

    // Locking themselves, or atomics (the key cache is read beside m_accountInfo, under
    // m_infoMutex).
    AccountKeyCache m_accountKey;
    boost::shared_ptr<IDataSubTable> m_subTable;
    std::atomic<int> m_detailStatus;
    std::atomic<int> m_priceUpdateInterval;
    std::atomic<bool> m_initialized;

    // Not guarded: set by the host before use, and on the first CostData::initFor.
    boost::shared_ptr<CAccountCalcInfo> m_accountCalcInfo;
    boost::shared_ptr<CostData> m_costData;
};

typedef boost::shared_ptr<CAccountData> CAccountDataPtr;

}  // namespace zavodurez
