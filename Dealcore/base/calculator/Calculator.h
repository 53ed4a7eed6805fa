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
// Credit accounts: the credit totals and the contract changes by deal are not built yet
// (calcCreditAccountDetail and CompactsCalculator::updateCompactsByDeal change nothing).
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
class CDealDetail;
class CDealStatics;
class CInstrumentFee;
class COrderDetail;
class COrderInfo;
class CPositionDetail;
class CPositionStatics;
class CPriceData;
class CStkCompacts;
class CompactsCalculator;
class PositionCalculator;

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
    // '1'); volumes[0] is the position's older volume. Out is left alone for another kind.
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
    int updatePositionByStkOrder(AccountPtr account, boost::shared_ptr<COrderDetail> order, bool flag);
    void updatePositionByDelivery(AccountPtr account);

    // --- funds ---
    // Rebuilds the account detail from the store's positions, deals and working orders, in
    // place; neither stores nor publishes it. The day's commission never goes down here.
    virtual void calcAccountDetail(AccountPtr account);
    // Caller holds the lock. `previous` is the order's state before this update, or empty.
    void calcAccountDetailByOrder(AccountPtr account, boost::shared_ptr<COrderDetail> order,
                                  boost::shared_ptr<COrderDetail> previous);
    void calcAccountDetailByDeal(AccountPtr account, boost::shared_ptr<CDealDetail> deal);
    // The change from `previous` to `position` (either may be empty, not both).
    void calcAccountDetailByPosition(AccountPtr account, boost::shared_ptr<CPositionDetail> position,
                                     boost::shared_ptr<CPositionDetail> previous);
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
    void updateCompactsByDeal(AccountPtr account, boost::shared_ptr<CDealDetail> deal);
    void calcInterest(AccountPtr account, int days);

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

    // --- orderable volumes (NO_VOLUME when there is no figure) ---
    // Compound futures operations are sums of elementary ones.
    virtual int64_t getCanOrderVolume(AccountPtr account, std::string market, std::string code, int operation, int hedgeFlag,
                              double price);
    virtual int64_t getCanOrderVolume_new3Board(AccountPtr account, std::string market, std::string code, int operation,
                                        int hedgeFlag, double price);
    // One elementary operation, bounded by the limit; out: its direction and offset flag.
    virtual int64_t getOpVolume(AccountPtr account, std::string market, std::string code, int operation, int hedgeFlag,
                                int& direction, int& offsetFlag, double price, int64_t volumeLimit, bool furtherLimits);
    // Close-today, close-yesterday and open parts of one operation's volume.
    virtual std::map<int, int64_t> splitOrderVolume(AccountPtr account, std::string market, std::string code,
                                                    int operation, int hedgeFlag, double price, int64_t volume);
    // '1' for '0', '0' for '1', -1 otherwise.
    static int oppositeDirection(int direction);

protected:
    // The store's account detail under its account key; empty for an empty store.
    boost::shared_ptr<CAccountDetail> getAccountDetail(AccountPtr account);
    // Revalues the positions and statistics of the quote's instrument, then its contracts.
    void doUpdatePrice(AccountPtr account, boost::shared_ptr<CPriceData> price);
    void doUpdateCompactPrice(AccountPtr account, boost::shared_ptr<CPriceData> price);
    // The credit figures of a credit account. Not built yet: changes nothing.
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
    // Revalues the quoted positions of a batch and carries their change into the detail.
    void revalueBatch(const AccountPtr& account, const boost::shared_ptr<CAccountDetail>& detail,
                      const PriceMap& prices);
    // Publishes the store's account detail again.
    void publishAccountDetail(const AccountPtr& account);

    boost::shared_ptr<PositionCalculator> m_positionCalculator;
    boost::shared_ptr<CompactsCalculator> m_compactsCalculator;
};

typedef boost::shared_ptr<Calculator> CalculatorPtr;

}  // namespace zavodurez
