#pragma once
// Calculator: the account calculator installed with Dealcore::setCalculator. Keeps no account
// data: every operation works on the store it is given, changes that store's records in place
// and publishes them through CAccountData::updateData. Runs on the caller's thread; the entry
// points take the store's recursive CAccountData::Lock themselves, the computation members
// expect the caller to hold it. Copies share the position and contract engines.
//
// Funds: orders freeze and release margin and commission (calcAccountDetailByOrder), deals
// book commission and release what their order froze (calcAccountDetailByDeal), positions
// carry profit, values and margin (calcAccountDetailByPosition*), and every change ends in
// recalcAccountDetail (frozen cash, balance, available, risk, assure asset). calcAccountDetail
// rebuilds the record from everything the store holds.
//
// Prices: one quote revalues the positions of its instrument and recomputes the funds; a
// batch of the store's price timer revalues the positions of the quoted instruments (found
// through the store's instrument index) and carries their change into the funds record, so a
// tick costs what the quoted instruments hold, not what the account holds.
//
// Credit accounts: every recalculation derives the credit totals, quotas, debts, guarantee
// ratio, withdrawable cash and enable bail from the positions and contracts
// (calcCreditAccountDetail); deals credit and settle the contracts through the contract engine.
#include <stdint.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "Dealcore/DealcoreExport.h"
#include "recstore/IData.h"

namespace zavodurez {

class CAccountData;
class CAccountDetail;
class CCoveredStockPosition;
class CDealDetail;
class CDealStatics;
class CInstrumentFee;
class COrderDetail;
class COrderInfo;
class CPositionDetail;
class CPositionStatics;
class CPriceData;
class CStkCompacts;
class CStkSubjects;
class CompactsCalculator;
class PositionCalculator;
class StockQueryPledgeResp;

class DEALCORE_EXPORT Calculator {
public:
    typedef boost::shared_ptr<CAccountData> AccountPtr;
    typedef std::map<std::pair<std::string, std::string>, boost::shared_ptr<CPriceData> > PriceMap;
    typedef std::map<std::string, boost::shared_ptr<CPositionStatics> > StaticsMap;
    typedef std::map<std::string, IDataPtr> RecordMap;

    // Orderable volume without a figure.
    static constexpr int64_t NO_VOLUME = 9223372036854775807LL;

    // Creates the position engine and the contract engine (which reads the persisted
    // contract-id sequence).
    Calculator();
    // The operations are virtual so that tests can install a double that records the store's calls.
    virtual ~Calculator() = default;
    // With another position engine (the host's, or a test's).
    explicit Calculator(boost::shared_ptr<PositionCalculator> positionCalculator);

    boost::shared_ptr<PositionCalculator> getPositionCalculator() const { return m_positionCalculator; }
    boost::shared_ptr<CompactsCalculator> getCompactsCalculator() const { return m_compactsCalculator; }

    // --- orders ---
    // Stores the order, updates the statistics it freezes and the frozen money, then publishes
    // the funds record. Futures, gold, option and unknown accounts send it all as one batch;
    // stock-like accounts push each record at once. Nothing on a store not initialised.
    void updateOrder(AccountPtr account, boost::shared_ptr<COrderDetail> order);
    // Volume that working closing orders hold against one position, by offset kind ('4', '3',
    // '1'); volumes[0] is the position's older volume. Out is left alone for another kind. The
    // caller holds the lock.
    void getFrozen(AccountPtr account, std::string market, std::string code, int direction, int hedgeFlag,
                   int offsetKind, const std::vector<int>& volumes, int* out);

    // --- deals and the position engine ---
    // Stores the deal, applies it to positions, statistics, contracts and funds, publishes the
    // funds record; returns the position engine's answer (0 when nothing was applied). `force`
    // applies it to a store not initialised.
    int updateDeal(AccountPtr account, boost::shared_ptr<CDealDetail> deal, bool force);
    void updatePositionStatics(AccountPtr account, const PriceMap& prices);
    virtual void updatePositionStatics(AccountPtr account, std::string market, std::string code, bool apply);
    boost::shared_ptr<CPositionStatics> updatePositionStatics(AccountPtr account, StaticsMap& statics,
                                                              boost::shared_ptr<CPositionDetail> position);
    // The position engine's freeze of a stock order; the caller holds the lock.
    int updatePositionByStkOrder(AccountPtr account, boost::shared_ptr<COrderDetail> order, bool flag);
    void updatePositionByDelivery(AccountPtr account);

    // --- funds ---
    // Rebuilds the account detail from the store's positions, deals and working orders, in
    // place; neither stores nor publishes it. The day's commission never goes down here.
    virtual void calcAccountDetail(AccountPtr account);
    // Caller holds the lock. `previous` is the order's state before this update, or empty.
    void calcAccountDetailByOrder(AccountPtr account, boost::shared_ptr<COrderDetail> order,
                                  boost::shared_ptr<COrderDetail> previous);
    // `dealFee`: the fee of the deal's instrument when the caller has read it (empty: the fee of
    // the deal's order is read here). Answers the funds record it moved (empty: none).
    boost::shared_ptr<CAccountDetail> calcAccountDetailByDeal(
        AccountPtr account, boost::shared_ptr<CDealDetail> deal,
        const boost::shared_ptr<CInstrumentFee>& dealFee = boost::shared_ptr<CInstrumentFee>());
    // The change from `previous` to `position` (either may be empty, not both).
    virtual void calcAccountDetailByPosition(const AccountPtr& account,
                                             const boost::shared_ptr<CPositionDetail>& position,
                                             const boost::shared_ptr<CPositionDetail>& previous);
    // The position sums from all positions, without the recalculation. Takes the lock.
    void calcAccountDetailByPositionDetail(AccountPtr account);
    // One position's profit, value, margin and close profit; unset sources leave the output alone.
    void calcSinglePosition(double& profit, double& value, double& margin, double& closeProfit,
                            boost::shared_ptr<CPositionDetail> position);
    // The derived totals of the detail, in place. The two amounts are the lending-order frozen
    // and commission changes handed to the credit figures.
    void recalcAccountDetail(AccountPtr account, boost::shared_ptr<CAccountDetail> detail, double lendingFrozen,
                             double lendingCommission);

    // --- prices ---
    virtual void updatePrice(AccountPtr account, boost::shared_ptr<CPriceData> price);
    virtual void updatePrice(AccountPtr account, const PriceMap& prices);

    // --- contracts ---
    // Stores the contract, recomputes and publishes the funds. Nothing on a store not initialised.
    void updateCompact(AccountPtr account, boost::shared_ptr<CStkCompacts> compact);
    // The contract engine's answer to the deal; the caller holds the lock.
    void updateCompactsByDeal(AccountPtr account, boost::shared_ptr<CDealDetail> deal);
    void calcInterest(AccountPtr account, int days);

    // ===== Credit contracts, owed volumes and money =====
    // The contract engine's answers, unchanged; the caller holds the store lock and stores.
    boost::shared_ptr<CStkCompacts> getCompactByOrder(AccountPtr account, boost::shared_ptr<COrderDetail> order);
    boost::shared_ptr<CStkCompacts> editCompactByCancelOrder(AccountPtr account,
                                                             boost::shared_ptr<COrderDetail> order);
    // Securities owed on the lending contracts of a security (on the "ist0forreturnstock"
    // platforms not those opened on the trade date); closed contracts count with what they hold
    // (locks).
    int64_t getCompact(AccountPtr account, std::string market, std::string code);
    // Money owed (balance, fees, interest) on every financing contract (locks).
    double getCompactCash(AccountPtr account);
    double updateCompactsByMoney(double money, AccountPtr account);
    // The position engine's answers on pledged bonds, unchanged (no lock taken here).
    boost::shared_ptr<CPositionDetail> getPositionbyQueryPledgeresp(AccountPtr account,
                                                                    boost::shared_ptr<StockQueryPledgeResp> pledge);
    boost::shared_ptr<CPositionDetail> getPosStandbyQueryPledgeresp(AccountPtr account, int market, std::string text);
    boost::shared_ptr<CPositionDetail> getStandPositonbyQueryPledgeresp(
        AccountPtr account, std::vector<boost::shared_ptr<StockQueryPledgeResp> > pledges, std::string market);
    int64_t getStandardBondNumbyQueryPledgeresp(AccountPtr account,
                                                const std::vector<boost::shared_ptr<StockQueryPledgeResp> >& pledges,
                                                std::string market);
    // ===== end of credit contracts =====

    // --- records of tasks, fees and statistics ---
    // The traded amount and the dealt volume of a task's order, from the store's deals.
    void updateOrderByDeal(AccountPtr account, boost::shared_ptr<COrderInfo> info);
    // Applies a new fee record to the instrument's open orders, deals and futures positions;
    // true when any of them changed (then the funds are rebuilt and published).
    bool updateFee(AccountPtr account, boost::shared_ptr<CInstrumentFee> fee);
    // Counts the deals not yet counted into the deal statistics (type 546).
    void updateDealStatics(AccountPtr account, bool bookCloseToday);
    void updateDealStatics(AccountPtr account, boost::shared_ptr<CDealDetail> deal, bool bookCloseToday);
    // Caller holds the lock.
    void updateDealStatics(AccountPtr account, RecordMap& statics, boost::shared_ptr<CDealDetail> deal,
                           bool bookCloseToday);

    // ===== Orderable volumes: operation types, capacities, position and close volumes =====
    // Volumes are signed 64-bit, NO_VOLUME when there is no figure. Character values (directions,
    // offset and side flags) travel in ints. The entries that take an account lock say so; the
    // rest run inside their caller's lock.

    // What an order of the operation may be now (locks). Direction and offset flag receive the
    // values the order must carry where the operation fixes them. The volume limit caps the
    // answer; with applyInstrumentLimits the instrument's largest order size caps it too.
    virtual int64_t getOpVolume(AccountPtr account, std::string market, std::string code, int operation, int hedgeFlag,
                        int& direction, int& offsetFlag, double price, int64_t volumeLimit,
                        bool applyInstrumentLimits);
    int64_t getOpVolume_new3Board(AccountPtr account, std::string market, std::string code, int operation,
                                  int hedgeFlag, int& direction, int& offsetFlag, double price, int64_t volumeLimit,
                                  bool applyInstrumentLimits);
    // What a trader may order of the operation, uncapped; composite futures operations add up
    // their legs (locks).
    virtual int64_t getCanOrderVolume(AccountPtr account, std::string market, std::string code, int operation, int hedgeFlag,
                              double price);
    virtual int64_t getCanOrderVolume_new3Board(AccountPtr account, std::string market, std::string code, int operation,
                                        int hedgeFlag, double price);

    // The plain operations a composite futures operation is carried out as, with their volumes;
    // any other operation keeps the whole volume. Legs that get nothing are absent.
    virtual std::map<int, int64_t> splitOrderVolume(AccountPtr account, std::string market, std::string code, int operation,
                                            int hedgeFlag, double price, int64_t volume);
    void splitOrderVolumeImpl(std::map<int, int64_t>& out, AccountPtr account, std::string market, std::string code,
                              const std::vector<int>& legs, int hedgeFlag, double price, int64_t volume);

    static void get6statusDirectionAndOffsetFlag(const int& operation, int& direction, int& offsetFlag);

    // Closable volume of a direction, hedge flag and offset flag; frozen (may be null) receives
    // what pending close orders already hold (locks).
    int64_t getPosition(AccountPtr account, std::string market, std::string code, int direction, int hedgeFlag,
                        int offsetFlag, int* frozen);
    // Every held volume of the instrument; frozen receives the positions' frozen volume (locks).
    int64_t getPositionVolume(AccountPtr account, std::string market, std::string code, int* frozen);
    // '1' for '0', '0' for '1', -1 otherwise.
    static int oppositeDirection(int direction);
    // '1' for 1 and 4, '3' for 2 and 5, -1 otherwise.
    static int get6StatusCloseOffsetTagByOperation(int operation);
    // True for 6, 8, 10 and 12.
    static bool getIsTodayFirstByOperation(int operation);

    // Usable structured-fund volume of the first position of the instrument; frozen receives
    // its frozen structured-fund volume and keeps the caller's value without a position.
    int64_t getStructFundVol(AccountPtr account, std::string market, std::string code, int& frozen);
    int64_t getFundSubscribeVolume(AccountPtr account, std::string market, std::string code, int operation,
                                   int hedgeFlag, int& direction, int& offsetFlag, double price, int64_t volumeLimit,
                                   bool applyInstrumentLimits);
    int64_t getRedemptionVolume(AccountPtr account, std::string market, std::string code, int operation,
                                int hedgeFlag, int& direction, int& offsetFlag, double price, int64_t volumeLimit,
                                bool applyInstrumentLimits);
    int64_t getFundMergeVolume(AccountPtr account, std::string market, std::string code, int operation,
                               int hedgeFlag, int& direction, int& offsetFlag, double price, int64_t volumeLimit,
                               bool applyInstrumentLimits);
    int64_t getFundSplitVolume(AccountPtr account, std::string market, std::string code, int operation,
                               int hedgeFlag, int& direction, int& offsetFlag, double price, int64_t volumeLimit,
                               bool applyInstrumentLimits);

    // The credit subject of (market, code): by key with an account id, else the first subject of
    // the market and code (that scan locks).
    boost::shared_ptr<CStkSubjects> getSubject(AccountPtr account, std::string market, std::string code,
                                               std::string accountId);
    // Whether the subject is open for the credit kind ('6' financing, '7' securities lending).
    bool isSubject(AccountPtr account, std::string market, std::string code, int creditKind);

protected:
    int64_t getSingleOpVolume_by_6_status_close(AccountPtr account, std::string market, std::string code,
                                                int hedgeFlag, int& direction, int& offsetFlag, int64_t volumeLimit);
    int64_t getSingleOpVolume_by_4_status_close(AccountPtr account, std::string market, std::string code,
                                                int hedgeFlag, int& direction, int& offsetFlag, int64_t volumeLimit,
                                                bool todayFirst);
    int64_t getSingleOpVolume_by_2_status(AccountPtr account, std::string market, std::string code, int hedgeFlag,
                                          int& direction, int& offsetFlag, double price, int64_t volumeLimit,
                                          bool todayFirst);
    // Shares (whole trade units) the money buys at the price after fees, between 0 and the cap.
    int64_t canBuy(AccountPtr account, std::string market, std::string code, int64_t cap, double money,
                   double price);
    // Units the money opens; false when one unit cannot be priced or the quotient is negative.
    bool canOpen(AccountPtr account, std::string market, std::string code, int direction, int hedgeFlag,
                 double price, double money, int64_t& volume);

private:
    int64_t getEnalbeVolumeByPosition_StockOption(AccountPtr account, std::string market, std::string code,
                                                  int direction, int hedgeFlag, int offsetFlag, int sideFlag);
    void getEnableVolume4BuyOpen_StockOption(int64_t& volume, double price, AccountPtr account,
                                             const std::string& market, const std::string& code);
    void getEnableVolume4SellOpen_StockOption(int64_t& volume, double price, AccountPtr account,
                                              const std::string& market, const std::string& code);
    void getEnableVolume4CoveredOpen_StockOption(int64_t& volume, double price, AccountPtr account,
                                                 const std::string& market, const std::string& code);
    boost::shared_ptr<CCoveredStockPosition> getCoveredPosition(AccountPtr account, const std::string& market,
                                                                const std::string& code);
    // Branches of getOpVolume with rules of their own; each writes the result variable.
    bool buyVolume(AccountPtr account, const std::string& market, const std::string& code, double price,
                   int64_t volumeLimit, int64_t& result);
    void repurchaseVolume(AccountPtr account, const std::string& market, const std::string& code, int operation,
                          int hedgeFlag, int& direction, int& offsetFlag, int64_t volumeLimit, int64_t& result);
    // The credit operations 20 to 23 and 25; writes the result variable.
    void creditVolume(AccountPtr account, const std::string& market, const std::string& code, int operation,
                      int hedgeFlag, int& direction, int& offsetFlag, double price, int64_t volumeLimit,
                      int64_t& result);
    // ===== end of orderable volumes =====

protected:
    // The store's account detail under its account key; empty for an empty store.
    boost::shared_ptr<CAccountDetail> getAccountDetail(AccountPtr account);
    // Revalues the positions and statistics of the quote's instrument, then its contracts.
    void doUpdatePrice(AccountPtr account, boost::shared_ptr<CPriceData> price);
    void doUpdateCompactPrice(AccountPtr account, boost::shared_ptr<CPriceData> price);
    // The credit figures of a credit account whose detail is a CCreditAccountDetail; the two
    // amounts grow the lending-order accumulators.
    void calcCreditAccountDetail(AccountPtr account, boost::shared_ptr<CAccountDetail> detail, double lendingFrozen,
                                 double lendingCommission);

private:
    // One position's contributions to the funds record (calcSinglePosition's four outputs).
    struct PositionFigures {
        double profit = 0.0;
        double value = 0.0;
        double margin = 0.0;
        double closeProfit = 0.0;
    };
    // Carries a position's change of contributions into the detail (profit, value and its
    // class, long and short values, margin, close profit); `reference` decides the class.
    void applyPositionChange(CAccountDetail& detail, const PositionFigures& before, const PositionFigures& after,
                             CPositionDetail& reference);
    // Releases what the untraded remainder of an order that has just turned final froze.
    void releaseRemainder(const AccountPtr& account, const boost::shared_ptr<CAccountDetail>& detail,
                          const boost::shared_ptr<COrderDetail>& order);
    // Publishes the store's account detail again.
    void publishAccountDetail(const AccountPtr& account);

    boost::shared_ptr<PositionCalculator> m_positionCalculator;
    boost::shared_ptr<CompactsCalculator> m_compactsCalculator;
};

typedef boost::shared_ptr<Calculator> CalculatorPtr;

}  // namespace zavodurez
