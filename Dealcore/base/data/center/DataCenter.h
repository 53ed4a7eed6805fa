#pragma once
// DataCenter: the service's shared tables: the account stores by account key (the global
// store under ""), the portfolio manager, instruments by stock key, exchange and product,
// exchanges and trading days, market times and status, exchange status records, price
// differences and Stock Connect settlement rates, the custom fee tables by account key, and the
// two signals by which pushed records leave the service. One per process, owned by the root
// object. Any thread; each table has its own lock, no operation holds two of them, and calls
// into a store are made after the account mutex is released (the fee setters then take the
// store's lock before a fee-table lock).
#include <stdint.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <boost/noncopyable.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/signals2/signal.hpp>
#include <boost/thread/shared_mutex.hpp>

#include "Dealcore/DealcoreExport.h"
#include "Dealcore/base/data/store/StoreHost.h"
#include "Dealcore/base/data/store/SubTable.h"
#include "recstore/IData.h"
#include "recstore/records/CSettlementRateInfoConfig.h"
#include "toolbox/YVError.h"

namespace zavodurez {

class CAccountData;
class CAccountInfo;
class CInstrumentDetail;
class CExchangeDetail;
class CExchangeStatus;
class CPriceData;
class PortfolioManager;
class SubAccountRouter;
class CInstrumentFee;
class CCustomStockInstrumentFee;
class CCustomFutureInstrumentFee;
class CCustomHGTInstrumentFee;

class DEALCORE_EXPORT DataCenter : public StoreHost, boost::noncopyable {
public:
    typedef boost::shared_ptr<CAccountData> CAccountDataPtr;
    typedef boost::shared_ptr<CInstrumentDetail> InstrumentPtr;
    typedef std::map<std::string, InstrumentPtr> InstrumentMap;
    typedef std::map<std::string, boost::shared_ptr<CExchangeDetail> > ExchangeMap;

    // Futures exchanges in the order a code is searched across them.
    static const char* const FUTURE_EXCHANGES[4];
    // Price difference of a code without a matching price band.
    static constexpr double DEFAULT_PRICE_DIFF = 0.01;

    // Slots run synchronously on the raising thread; connected by the host.
    boost::signals2::signal<void(boost::shared_ptr<CAccountInfo>, IDataPtr, utils::YVError)> sigUpdateData;
    boost::signals2::signal<void(boost::shared_ptr<CAccountInfo>, std::vector<IDataPtr>)> sigUpdateDatas;

    // Creates the global store (3000 ms price interval) and the portfolio manager; the RPC
    // engine must exist.
    DataCenter();
    ~DataCenter();

    // --- accounts ---
    // Registers the store, clearing a different store it replaces. Under the empty key the
    // global store is served: a different store given there is refused with a warning line,
    // so routing and getGlobalData always agree on one global store.
    void addAccount(std::string key, CAccountDataPtr data);
    // Whether the store is the one registered under the key (no copy of key or store).
    bool isRegisteredAs(const std::string& key, const CAccountData* store) const override;
    // --- the stores' pushes and quotes (StoreHost) ---
    bool hearsPushes() const override { return !sigUpdateData.empty(); }
    void pushData(const boost::shared_ptr<CAccountInfo>& account, const IDataPtr& data) override;
    void pushDatas(const boost::shared_ptr<CAccountInfo>& account, const std::vector<IDataPtr>& batch) override;
    // Through the root object's gateway at the moment of the call.
    boost::shared_ptr<CQuoteRequest> subscribeQuote(int platformId, const std::string& market, const std::string& code,
                                                    const QuoteCallback& callback) override;
    void unsubscribeQuote(int platformId, const std::string& market, const std::string& code,
                          int64_t subscriptionId) override;
    CAccountDataPtr getAccount(std::string key);
    // Does not clear the store. Under "" the table loses the global store (getGlobalData
    // still returns it) until it is added again.
    void removeAccount(std::string key);
    // In ascending key order: the global store first.
    std::vector<CAccountDataPtr> getAccounts();
    CAccountDataPtr getGlobalData() const { return m_globalData; }
    boost::shared_ptr<PortfolioManager> getPortfolioManager() const { return m_portfolioManager; }
    // The sub-accounts of the parent accounts; hears of every record updateData routes.
    boost::shared_ptr<SubAccountRouter> getSubAccountRouter() const { return m_subAccountRouter; }

    // Routes a pushed record to the store of the key (the key of an empty account identity
    // reaches the global store); dropped when there is none. Then the sub-account router
    // hears of it (a parent's orders and deals reach its sub-accounts).
    void updateData(std::string key, IDataPtr data);
    // Empty when the account is not registered.
    SubRequestPtr subscribe(std::string key, int typeId, std::string recordKey, const IDataCallback& callback);
    // The installed gateway's queryQuote; empty without a gateway.
    boost::shared_ptr<CPriceData> getPrice(int platformId, std::string market, std::string code);

    void setUpToDate(bool upToDate) { m_bUpToDate = upToDate; }
    bool isUpToDate() const { return m_bUpToDate; }

    // --- instruments ---
    // Replaces the instruments of the listed markets in the stock-key index.
    void setInstrumentDetail(const std::vector<std::string>& markets, const std::vector<InstrumentPtr>& details);
    InstrumentMap getInstruments();
    InstrumentPtr getInstrumentByKey(std::string stockKey);
    // A futures code (empty or futures market) is also searched across the other futures exchanges.
    InstrumentPtr getInstrument(std::string market, std::string code);
    std::string getProduct(std::string market, std::string code);
    std::string getRealMarket(std::string market, std::string code);
    InstrumentMap getExchangeInstruments(std::string exchangeId);
    InstrumentMap getProductInstruments(std::string productId);
    std::map<std::string, InstrumentMap> getAllProductInstruments();

    // --- exchanges and trading days ---
    // Files each detail under its record key; empty pointers are skipped.
    void setExchanges(const std::vector<boost::shared_ptr<CExchangeDetail> >& details);
    boost::shared_ptr<CExchangeDetail> getExchange(std::string market);
    ExchangeMap getMapExchange();
    std::string getMarketTradeDay(std::string market);
    // The later of SH and SZ; today's date from the gateway when that is missing or not numeric.
    std::string getStockTradeDay();
    std::string getMaxTradeDay();
    // Appends (not cleared first).
    void getMarketAndTradeDay(std::vector<std::string>& keys, std::vector<std::string>& days);

    // --- market times and status ---
    // Markets already present keep their time.
    void setMarketTime(const std::map<std::string, int64_t>& times);
    int64_t getMarketTime(std::string market);
    void setMarketStatus(std::string market, int status);
    int getMarketStatus(std::string market) const;
    void updateExchangeStatus(boost::shared_ptr<CExchangeStatus> status);
    // An exchange-wide status record in continuous trading exists.
    bool isAnyMarketTrading() const;

    // --- price differences and settlement rates ---
    void setPriceDiff(const std::string& code, double priceLevel, double diff);
    // The difference of the lowest level not below the price by more than the tolerance.
    double getPriceDiff(const std::string& code, double price);
    void updateHGTAccountSettlementRate(const std::map<std::string, CSettlementRateInfoConfig>& rates);
    std::map<std::string, CSettlementRateInfoConfig> getHGTAccountSettlementRate();

    // --- custom fee tables (by account key; each table under its own lock) ---
    typedef boost::shared_ptr<CAccountInfo> AccountInfoPtr;
    typedef boost::shared_ptr<CInstrumentFee> InstrumentFeePtr;
    typedef boost::shared_ptr<CCustomStockInstrumentFee> CustomStockFeePtr;
    typedef boost::shared_ptr<CCustomFutureInstrumentFee> CustomFutureFeePtr;
    typedef boost::shared_ptr<CCustomHGTInstrumentFee> CustomHGTFeePtr;

    CustomStockFeePtr getAccountStockInstrumentFee(const std::string& accountKey);
    CustomFutureFeePtr getAccountFutureInstrumentFee(const std::string& accountKey);
    // Each replaces its whole table, then merges the new rules into the fee records of every
    // registered account it names (a sub-account: its parent's rules first, then its own).
    // Takes each store's lock, then the table's lock: never call with a fee-table lock held.
    void setAccountsStockInstrumentFee(const std::map<AccountInfoPtr, CustomStockFeePtr>& fees);
    void setAccountsHGTInstrumentFee(const std::map<AccountInfoPtr, CustomHGTFeePtr>& fees);
    void setAccountFutureInstruemntFee(const std::map<AccountInfoPtr, CustomFutureFeePtr>& fees);
    // Merge the account's rules (for a sub-account its parent's, then its own) into the record
    // in place. A null identity does nothing.
    void testMergeStockInstrumentFee(AccountInfoPtr account, InstrumentFeePtr fee);
    void testMergeFutureInstrumentFee(AccountInfoPtr account, InstrumentFeePtr fee);
    void testMergeHGTInstrumentFee(AccountInfoPtr account, InstrumentFeePtr fee);
    // Whether the account's own futures rules (not its parent's) cover the record's instrument.
    bool isCustomCommission(AccountInfoPtr account, InstrumentFeePtr fee);
    bool isCustomMargin(AccountInfoPtr account, InstrumentFeePtr fee);

private:
    void testMergeAccountStockInstrumentFee(const std::string& accountKey, InstrumentFeePtr fee);
    void testMergeAccountFutureInstrumentFee(const std::string& accountKey, InstrumentFeePtr fee);
    void testMergeAccountHGTInstrumentFee(const std::string& accountKey, InstrumentFeePtr fee);
    // The store's fee records merged through merge(identity, record) by setting a table.
    // Replaces the table by the argument (by account key), then merges every named account's
    // stored fee records.
    template <class Fee, class Merge>
    void replaceFeeTable(boost::shared_mutex& mutex, std::map<std::string, boost::shared_ptr<Fee> >& table,
                         const std::map<AccountInfoPtr, boost::shared_ptr<Fee> >& fees, const char* emptyFeeLine,
                         const char* missingStoreLine, int missingStoreLevel, Merge merge);
    template <class Merge>
    void mergeStoredFees(const std::string& accountKey, const char* missingStoreLine, int missingStoreLevel,
                         Merge merge);
    CAccountDataPtr findAccount(const std::string& key);

    mutable std::recursive_mutex m_accountMutex;
    bool m_bUpToDate;
    std::map<std::string, CAccountDataPtr> m_mapAccountData;
    CAccountDataPtr m_globalData;
    boost::shared_ptr<PortfolioManager> m_portfolioManager;
    boost::shared_ptr<SubAccountRouter> m_subAccountRouter;
    mutable std::recursive_mutex m_exchangeMutex;
    std::map<std::string, InstrumentMap> m_mapExchangeInstruments;
    ExchangeMap m_mapExchange;
    boost::shared_mutex m_instrumentMutex;
    InstrumentMap m_mapInstrument;
    std::map<std::string, InstrumentMap> m_mapProductInstruments;
    std::map<std::string, std::map<double, double> > m_mapPriceDiff;
    boost::shared_mutex m_settlementRateMutex;
    std::map<std::string, CSettlementRateInfoConfig> m_mapHGTSettlementRate;
    mutable std::recursive_mutex m_marketTimeMutex;
    std::map<std::string, int64_t> m_mapMarketTime;
    mutable std::recursive_mutex m_marketStatusMutex;
    std::map<std::string, int> m_mapMarketStatus;
    mutable std::recursive_mutex m_exchangeStatusMutex;
    std::map<std::string, boost::shared_ptr<CExchangeStatus> > m_mapExchangeStatus;
    boost::shared_mutex m_stockFeeMutex;
    std::map<std::string, CustomStockFeePtr> m_mapStockInstrumentFee;
    boost::shared_mutex m_futureFeeMutex;
    std::map<std::string, CustomFutureFeePtr> m_mapFutureInstrumentFee;
    boost::shared_mutex m_hgtFeeMutex;
    std::map<std::string, CustomHGTFeePtr> m_mapHGTInstrumentFee;
};

typedef boost::shared_ptr<DataCenter> DataCenterPtr;

}  // namespace zavodurez
