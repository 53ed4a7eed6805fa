#pragma once
// PositionCalculator: the position engine. Stateless; works on the account store it is given
// on the caller's thread. The price-map and instrument forms of updatePositionStatics take the
// store's CAccountData::Lock themselves; the other operations run inside the caller's lock
// (those that change the store check it: debug builds stop at an entry called without it).
//
// The deal road: calcPositionByDeal is handed the deal's fee and gathers its quote, holdings
// and parameters, doCalcPositionByDeal routes the deal by the broker type of the deal's own
// account info and its offset flag, and every holding the handler changed is filed again
// through the store (updateData) and folded into the account detail against its state before
// the deal. The handlers change the store's live holdings in place; the position map they get
// is a copy of the store's map whose records are the stored objects, so nothing is written
// behind the store's indexes: every change ends in updateData.
//
// The stock road: stock orders freeze and release holding volume and trade-table counters,
// order changes move the statistics' order figures, stock and pledge deals change holdings and
// pledge records, the day change rolls the holdings over and the "DCE" spreads are paired again.
// Option deals have their own route. The operations are virtual so that the calculator can be
// given another engine.
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "Dealcore/DealcoreExport.h"
#include "recstore/IData.h"
#include "recstore/records/COpenPriceAdjustItem.h"
#include "recstore/records/ParentStatics.h"
#include "recstore/records/PositionAdjustItem.h"

namespace zavodurez {

class CAccountData;
class CCalcInfo;
class CDealDetail;
class CInstrumentFee;
class COrderDetail;
class CPositionDetail;
class CPositionStatics;
class CPositionTradeTable;
class CPriceData;
class StockQueryPledgeResp;
class SubAccount;

class DEALCORE_EXPORT PositionCalculator {
public:
    typedef boost::shared_ptr<CAccountData> AccountPtr;
    typedef boost::shared_ptr<CDealDetail> DealPtr;
    typedef boost::shared_ptr<CPositionDetail> HoldingPtr;
    typedef boost::shared_ptr<CPriceData> PricePtr;
    typedef boost::shared_ptr<CInstrumentFee> FeePtr;
    typedef boost::shared_ptr<CCalcInfo> CalcInfoPtr;
    typedef std::map<std::pair<std::string, std::string>, boost::shared_ptr<CPriceData> > PriceMap;
    typedef std::map<std::string, boost::shared_ptr<CPositionStatics> > StaticsMap;
    // Record key to holding (type 545), in key order.
    typedef std::map<std::string, IDataPtr> PositionMap;
    // A holding the deal changed or made -> its copy before the deal's first change (empty for
    // a new holding). Inserting a holding already present keeps the first copy.
    typedef std::map<HoldingPtr, HoldingPtr> ChangedPositions;

    virtual ~PositionCalculator() {}

    // --- the deal road (the caller holds the account's lock) ---
    // Applies the deal (at most `volume` of a futures close) to the account's holdings, files
    // every changed holding again and adjusts the account detail by each; the handler's result.
    // `fee` is the account's fee record of the deal's instrument, read by the caller (who reads
    // it once for the whole deal); empty when the account has none.
    virtual int calcPositionByDeal(const AccountPtr& account, const DealPtr& deal, int volume, const FeePtr& fee);
    // The same, the fee read from the account here.
    int calcPositionByDeal(const AccountPtr& account, const DealPtr& deal, int volume);
    // Routes one deal: broker type 2, 3, 10 or 7 of the deal's own account info to the stock
    // handler, 6 to the stock-option handler, otherwise offset '0' opens and any other offset
    // closes min(deal volume, volume). The account may be empty (a portfolio's own map).
    int doCalcPositionByDeal(const PositionMap& positions, const DealPtr& deal, int volume, const PricePtr& price,
                             const FeePtr& fee, const CalcInfoPtr& calcInfo, double& firstAmount, double& closeProfit,
                             ChangedPositions& changed, const AccountPtr& account);

    // Deal handlers; each answers the volume it applied.
    virtual int updatePositionByStkDeal(const PositionMap& positions, const DealPtr& deal, const PricePtr& price,
                                        const FeePtr& fee, const CalcInfoPtr& calcInfo, double& firstAmount,
                                        double& closeProfit, ChangedPositions& changed, const AccountPtr& account);
    virtual int updatePositionByDeal_StockOption(const PositionMap& positions, DealPtr deal, PricePtr price, FeePtr fee,
                                                 CalcInfoPtr calcInfo, double& firstAmount, double& closeProfit,
                                                 ChangedPositions& changed, AccountPtr account);
    // Moves a lock ('<') or unlock ('=') deal's volume between the unlocked and locked volume of
    // the account's covered-stock record of the code and files it again; always 0.
    int calcCoveredStockPositionByDeal(AccountPtr account, DealPtr deal, int volume);
    // One new holding from an opening deal (not filed: it enters `changed`); the deal's volume,
    // 0 for a deal of volume 0, which opens nothing.
    virtual int updatePositionByOpenDeal(DealPtr deal, CalcInfoPtr calcInfo, PricePtr price, FeePtr fee,
                                         ChangedPositions& changed);
    // A futures close over the holdings of the opposite direction and the deal's hedge flag, in
    // key order, by the market's today and yesterday passes; the volume closed.
    virtual int updatePositionByCloseDeal(const PositionMap& positions, DealPtr deal, int volume, PricePtr price,
                                          FeePtr fee, CalcInfoPtr calcInfo, double& closeProfit,
                                          ChangedPositions& changed);
    // The given candidates in their order (split pieces of one trade in the order of their
    // numbers); the volume closed.
    int updatePositionByCloseDeal(const std::vector<IDataPtr>& holdings, const DealPtr& deal, int volume,
                                  const PricePtr& price, const FeePtr& fee, const CalcInfoPtr& calcInfo,
                                  double& closeProfit, ChangedPositions& changed);
    // One holding takes what it can of `volume` (which falls by that much); `amount` is the
    // deal's amount (read only).
    void updatePositionByCloseDeal(const HoldingPtr& holding, const DealPtr& deal, const PricePtr& price,
                                   const FeePtr& fee, const CalcInfoPtr& calcInfo, double& closeProfit,
                                   ChangedPositions& changed, int& volume, double& amount);
    // The holding's on-road, frozen, can-use and structured-fund volumes from its trade table;
    // changes the holding in place and files nothing.
    void updatePositionByPosTable(HoldingPtr holding, boost::shared_ptr<CPositionTradeTable> table);

    // After a close reduced a leg holding of a combination: both legs' records fall to what the
    // holding still holds, the other leg's excess is split off as a common holding (all of it
    // when the pair is gone) and the pair's margin is placed again. The caller holds the lock.
    void updateCombinePositions(AccountPtr account, HoldingPtr holding);

    // The statistics that the order freezes; `previous` is the order's earlier state or empty.
    virtual void updatePositionStaticsByOrder(AccountPtr account, boost::shared_ptr<COrderDetail> order,
                                              boost::shared_ptr<COrderDetail> previous);
    // Rebuilds the position statistics of the matching instruments (empty market and code:
    // every instrument); with apply each one goes through CAccountData::updateData.
    virtual void updatePositionStatics(AccountPtr account, std::string market, std::string code, bool apply);
    // The statistics after a batch of prices.
    virtual void updatePositionStatics(AccountPtr account, const PriceMap& prices);
    // Folds one holding into the statistics map (futures accounts sum the holdings of a key,
    // others copy the key's last holding); the record of the holding's key. Records are keyed
    // by their own key only.
    virtual boost::shared_ptr<CPositionStatics> updatePositionStatics(AccountPtr account, StaticsMap& statics,
                                                                      boost::shared_ptr<CPositionDetail> position);
    boost::shared_ptr<CPositionStatics> updateFuturePositionStatics(AccountPtr account, StaticsMap& statics,
                                                                    boost::shared_ptr<CPositionDetail> position);
    boost::shared_ptr<CPositionStatics> updateStockPositionStatics(AccountPtr account, StaticsMap& statics,
                                                                   boost::shared_ptr<CPositionDetail> position);
    // What the store's deals and orders add to a futures account's rebuilt statistics (opening
    // volume and commission, open and cancel counts, open orders' frozen amounts, closing
    // orders' volume off the closable volume); changes only records in the map. The caller
    // holds the account's lock.
    void updatePositionOthers(AccountPtr account, StaticsMap& statics);
    // One order's open and cancel counts in one record; nothing when either is empty.
    void updateOpenAndCancelTimes(AccountPtr account, const boost::shared_ptr<COrderDetail>& order,
                                  boost::shared_ptr<CPositionStatics>& statics);

    // --- stock orders (the caller holds the account's lock) ---
    // A new order (release false) or the end of one not fully traded (release true) freezes or
    // gives back holding volume and trade-table counters: pledge orders, fund merges and graded
    // funds by their own rules, sells and reverse-repo buys on the first holding. Always 0.
    virtual int updatePositionByStkOrder(AccountPtr account, boost::shared_ptr<COrderDetail> order, bool release);
    int updatePositionFundMergeOrder(AccountPtr account, boost::shared_ptr<COrderDetail> order, bool release);
    int updatePositionByStkGradedOrder(AccountPtr account, boost::shared_ptr<COrderDetail> order, bool release);
    // A pledge-in order freezes its bond, a pledge-out order the standard bonds it gives back
    // (at the rate kept with the order once it froze: m_dPledgeRate).
    int updatePositionByStkPledgeOrder(AccountPtr account, boost::shared_ptr<COrderDetail> order, bool release);
    // A pledge order's change as an account files it (previous: the state it held, empty for a
    // new order): a new order freezes unless refused, one that ends not fully traded gives back
    // what was withdrawn; the new state keeps the rate the order froze at. Other orders: nothing.
    void updatePositionByPledgeOrderChange(AccountPtr account, boost::shared_ptr<COrderDetail> order,
                                           boost::shared_ptr<COrderDetail> previous);
    // The pledge-out order's kept rate carried to its new state; true for a pledge order.
    static bool keepPledgeRate(COrderDetail& order, const COrderDetail* previous);
    // The order figures of the statistics of a pledge order's holding (takes the lock).
    void updatePositionStaticsByPledgeOrder(AccountPtr account, boost::shared_ptr<COrderDetail> order,
                                            boost::shared_ptr<COrderDetail> previous);
    // The order figures of each son fund's statistics, until a son has none (takes the lock).
    void updatePositionStaticsByFundMergeOrder(AccountPtr account, boost::shared_ptr<COrderDetail> order,
                                               boost::shared_ptr<COrderDetail> previous);

    // --- pledge deals (inside the deal road) ---
    // Pledge in credits the market's standard bond, pledge out takes it back and frees the bond;
    // the deal volume when applied, 0 when a pledge out misses a holding. `account` may be empty.
    int updatePositionByStkPledgeDeal(const PositionMap& positions, DealPtr deal, PricePtr price, FeePtr fee,
                                      CalcInfoPtr calcInfo, double& firstAmount, double& closeProfit,
                                      ChangedPositions& changed, AccountPtr account);
    // The market's first standard-bond holding, from a pledge-in deal (enters `changed`).
    int updatePositionByStkopenPledgeDeal(DealPtr deal, CalcInfoPtr calcInfo, PricePtr price, FeePtr fee,
                                          ChangedPositions& changed);
    // The account's pledge record of a bond grows by a pledge in and shrinks by a pledge out.
    void updatePledge(AccountPtr account, std::string market, std::string code, int volume, int offset);

    // --- day change and delivery ---
    // Rolls the holdings of `positions` (the store's live map, under its scope) over to `date`:
    // empty ones go (their profit added to `removedProfit`), the rest are valued at the last
    // settlement with every volume usable, and a futures account's pieces of one trade merge.
    // The day's settlement result.
    virtual double calcPositionForDateChange(PositionMap& positions, std::string date, double& removedProfit,
                                             AccountPtr account);
    // Frozen and on-road volume becomes usable again after a delivery (takes the lock).
    virtual void updatePositionByDelivery(AccountPtr account);

    // --- arbitrage ---
    // Pairs the "DCE" holdings again into the spreads the account has fee records for; the
    // caller has removed the market's combined positions.
    virtual void calcArbitrage(AccountPtr account);

    // Positions read from the broker's answers on pledged bonds: one bond's record, a market's
    // standard bond (from the store's pledge records or from the given ones) and the number of
    // standard bonds the given records make for a market.
    typedef std::vector<boost::shared_ptr<StockQueryPledgeResp> > PledgeList;
    virtual boost::shared_ptr<CPositionDetail> getPositionbyQueryPledgeresp(
        AccountPtr account, boost::shared_ptr<StockQueryPledgeResp> pledge);
    virtual boost::shared_ptr<CPositionDetail> getPosStandbyQueryPledgeresp(AccountPtr account, int count,
                                                                            std::string market);
    virtual boost::shared_ptr<CPositionDetail> getStandPositonbyQueryPledgeresp(AccountPtr account,
                                                                                PledgeList pledges,
                                                                                std::string market);
    virtual int64_t getStandardBondNumbyQueryPledgeresp(AccountPtr account, const PledgeList& pledges,
                                                        std::string market);

    // --- host operations (each takes the locks it needs) ---
    // Whether the account's holdings carry the broker's volume per code, direction and hedge
    // flag (queried holdings and the broker's combination statistics); each difference is
    // logged. A given code narrows the own holdings on the platforms that query one code.
    virtual bool checkParentAccount(AccountPtr account, const std::vector<IDataPtr>& queried,
                                    const std::string& code);
    // Fresh statistics per market, code, direction, hedge flag and day from the holdings, the
    // opening deals and what the orders freeze, in key order; the store's own are left alone.
    virtual std::vector<boost::shared_ptr<CPositionStatics> > getPositionStatics(AccountPtr account);

    // --- parent and child accounts (locks: the parent before the child) ---
    // What the parent can still hand out per position: its holdings less every child's, in
    // position order (a futures position as one entry of today's and earlier nets); with all
    // false, positions with nothing to hand out are left out. Locks each store in turn.
    virtual void getParentCanAdjust(AccountPtr parent, const std::vector<AccountPtr>& children,
                                    std::vector<ParentStatics>& result, bool all);
    // Moves of the child from its parent: today's futures moves hand the child copies of the
    // parent's deals no child holds yet (scaled to the volume handed over); the rest moves
    // holdings directly. False when the check refuses the list, else whether all was settled
    // by deals or the direct moves succeeded. Locks the parent, then each child.
    bool adjustPositionOfChildByParent(AccountPtr parent, const std::vector<AccountPtr>& children,
                                       boost::shared_ptr<SubAccount> subAccount,
                                       const std::vector<PositionAdjustItem>& items);
    // Closes in the children, in list order, what they hold of the deal's position beyond the
    // parent; each child closes by a copy of the deal carrying its account and the excess left.
    // The volume closed in all; `result` gets each child's part.
    virtual int checkClosePosition(AccountPtr parent, const std::vector<AccountPtr>& children, DealPtr deal,
                                   std::map<AccountPtr, int>& result);
    // The deal applied to the account with the volume as its bound (calcPositionByDeal).
    int adjustPositionByForceClose(AccountPtr account, DealPtr deal, int volume);
    // New open prices for the child's holdings (the first of each item's position): the change
    // of cost enters the child's funds as paid in or taken out; then the child is recomputed
    // and saved, unless an item found no holding (false). Holds the child's lock.
    bool adjustOpenPriceOfChildByParent(AccountPtr parent, boost::shared_ptr<SubAccount> subAccount,
                                        const std::vector<COpenPriceAdjustItem>& items);
    // Single costs of the account's position costs: mode 3 through the cost fix, mode 2 set
    // directly (today's deals folded in again when the last applied item asks), any other
    // mode nothing; false without position costs. Holds the account's lock.
    bool updateSingleCost(AccountPtr account, const std::vector<COpenPriceAdjustItem>& items, int mode);
    // Bonus shares of a stock dividend onto the child's holdings (items above 0); false only
    // without a store behind the sub-account.
    bool adjustPositionByStockDividend(AccountPtr parent, const std::vector<AccountPtr>& children,
                                       boost::shared_ptr<SubAccount> subAccount,
                                       const std::vector<PositionAdjustItem>& items, double unused);
    // Shares leaving the child to repay borrowed stock (items below 0), after the check; false
    // when refused or when any item fell short.
    bool adjustPositionByRepayStock(AccountPtr parent, const std::vector<AccountPtr>& children,
                                    boost::shared_ptr<SubAccount> subAccount,
                                    const std::vector<PositionAdjustItem>& items);
    // Applies the moves in order (> 0 up from the parent, < 0 back out of the child, 0 skipped);
    // false when any failed or fell short, the later ones still run. Check them first.
    virtual bool adjustPosition(AccountPtr parent, AccountPtr child, const std::vector<PositionAdjustItem>& items);
    // Takes the item's volume out of the child's holdings of the position; false when they fall short.
    bool adjustSubPosition(AccountPtr parent, AccountPtr child, const PositionAdjustItem& item);
    // Gives the child carved copies of the parent's holdings (never reduced); false, nothing
    // written, when the parent holds too little that is available.
    bool adjustAddPosition(AccountPtr parent, AccountPtr child, const PositionAdjustItem& item);
    // Carved copies of the holdings for the receiving account, in key order, until the item's
    // volume is found (true) or the holdings run out; the holdings are not changed.
    bool getAdjustPositionDetail(AccountPtr account, std::map<std::string, HoldingPtr> holdings,
                                 const PositionAdjustItem& item, std::vector<HoldingPtr>& result);
    // Adds b's volume and money into a (and, for stock kinds, its volumes and open price).
    void mergePositionBtoPositionA(HoldingPtr a, HoldingPtr b);

protected:
    // Whether every move can be carried out: up against the parent's adjustable volume, back
    // against the child's holdings; false and a log line at the first that cannot.
    bool isCanAdjustPosition(AccountPtr parent, const std::vector<AccountPtr>& children, AccountPtr child,
                             const std::vector<PositionAdjustItem>& items);
    // Cuts every pair to the smaller of its legs and their holdings and turns leg holdings
    // without a pair common; takes the account's lock.
    void checkCombinePositions(AccountPtr account);
    typedef std::map<std::string, HoldingPtr> HoldingMap;
    // (first leg, second leg) -> fee record of the spread instrument.
    typedef std::map<std::string, std::map<std::string, FeePtr> > SpreadTable;
    struct SpreadPair {
        std::string first;
        std::string second;
        int volume;
    };
    typedef std::map<FeePtr, std::vector<SpreadPair> > SpreadPairs;
    // One market's rebuild, under the lock.
    void calcArbitrage(AccountPtr account, const std::string& market);
    // One pairing pass: the newest holdings first, volume not yet given to pairs.
    void calcArbitrage(HoldingMap holdings, const SpreadTable& spreads, std::map<std::string, int>& used,
                       SpreadPairs& pairs);

private:
    // The candidates of a close, in order: pointers into the map or list the caller holds, so
    // that a close copies no record pointer it does not change.
    typedef std::vector<const IDataPtr*> CandidateList;
    // A new stock-option holding from an opening deal that found none of its side (not filed:
    // it enters `changed`); the deal's volume.
    int addPositionDetailByOpenDeal_StockOption(DealPtr deal, CalcInfoPtr calcInfo, PricePtr price, FeePtr fee,
                                                ChangedPositions& changed);
    // The list form; the trade-table counters and son funds move once per deal, at the first
    // holding reached (tablesMoved carries that over the passes of one deal).
    int closeOverList(const CandidateList& holdings, const DealPtr& deal, int volume, const PricePtr& price,
                      const FeePtr& fee, const CalcInfoPtr& calcInfo, double& closeProfit, ChangedPositions& changed,
                      bool& tablesMoved);
    // The deal's counters in its trade table and, for a merge or split, its sons' holdings and tables.
    void moveTradeTables(const AccountPtr& store, const DealPtr& deal);
    // Stores the opened combination holding split by its combined-position records.
    void linkCombination(const AccountPtr& account, const HoldingPtr& holding, const DealPtr& deal, const FeePtr& fee,
                         const CalcInfoPtr& calcInfo);
};

typedef boost::shared_ptr<PositionCalculator> PositionCalculatorPtr;

}  // namespace zavodurez
