// SubAccount: the calculation of the own store from the parent's.
#include <cstdlib>

#include "Dealcore/DebugCategories.h"
#include "Dealcore/base/calculator/Calculator.h"
#include "Dealcore/base/calculator/positions/PositionCalculator.h"
#include "Dealcore/base/data/center/CoreAccess.h"
#include "Dealcore/base/data/center/DataCenter.h"
#include "Dealcore/base/data/helpers/orders/COrderDetailHelper.h"
#include "Dealcore/base/data/helpers/positions/CPositionDetailHelper.h"
#include "Dealcore/base/data/helpers/DataHelper.h"
#include "Dealcore/base/data/rules/MarketPredicates.h"
#include "Dealcore/base/data/rules/ZwAccountHelper.h"
#include "Dealcore/base/data/store/AccountData.h"
#include "Dealcore/base/data/subaccount/SubAccount.h"
#include "recstore/RecordCast.h"
#include "recstore/RecordConstants.h"
#include "recstore/RecordEnums.h"
#include "recstore/StructDes.h"
#include "recstore/records/CAccountDetail.h"
#include "recstore/records/CAccountInfo.h"
#include "recstore/records/CCalcInfo.h"
#include "recstore/records/CCreditAccountDetail.h"
#include "recstore/records/CDealDetail.h"
#include "recstore/records/CExchangeStatus.h"
#include "recstore/records/CFtAccountDetail.h"
#include "recstore/records/CInstrumentFee.h"
#include "recstore/records/COrderDetail.h"
#include "recstore/records/COrderInfo.h"
#include "recstore/records/COrderTag.h"
#include "recstore/records/CPositionDetail.h"
#include "recstore/records/CStkCompacts.h"
#include "toolbox/LogCenter.h"

namespace zavodurez {

namespace {

typedef CAccountData::RecordMap RecordMap;
typedef std::map<std::string, boost::shared_ptr<COrderInfo> > InfoMap;

const int NO_PLATFORM = -1;
const char* const RUN = "zavodurez::SubAccount::calcAccount";

// Decides just which debug lines the steps below write; the calculation itself does not depend on
// it.
bool pledgeCode(const CDealDetail& deal) {
    return DataHelper::isIpwanPos(deal.m_strExchangeID, deal.m_strInstrumentID, NO_PLATFORM);
}

// Differs from positionRollType by BROKER_TYPE_HGT: such an account applies the stock effects of
// its sell orders, but its positions get their base figures refreshed instead of the trading-day
// stamp.
bool stockOrderType(int brokerType) {
    return brokerType == BROKER_TYPE_STOCK || brokerType == BROKER_TYPE_CREDIT || brokerType == BROKER_TYPE_HGT ||
           brokerType == BROKER_TYPE_NEEQ;
}

bool positionRollType(int brokerType) {
    return brokerType == BROKER_TYPE_STOCK || brokerType == BROKER_TYPE_CREDIT || brokerType == BROKER_TYPE_NEEQ;
}

// Null for a null record or one of another class. Working on a copy matters because the callers
// stamp the result with the sub-account, which must not show up in the parent's store.
template <class T>
boost::shared_ptr<T> copyOf(const IDataPtr& record) {
    return record ? boost::dynamic_pointer_cast<T>(record->copy()) : boost::shared_ptr<T>();
}

// Replaces the own store's records of one type, through a live scope so that every index
// reads them again.
void replaceType(CAccountData& store, int typeId, const RecordMap& records) {
    CAccountData::LiveRecords live = store.getMapDataRef(typeId);
    // Cleared first because insert keeps an entry whose key already exists; without it old records
    // would win over new ones and vanished ones would stay.
    live.clear();
    live->insert(records.begin(), records.end());
}

// Stops at the first character that is no digit: "20240105" gives 20240105, "2024-01-05" gives
// 2024, and an empty text gives 0.
int64_t leadingNumber(const std::string& text) {
    int64_t n = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        n = n * 10 + (c - '0');
    }
    return n;
}

// A new funds record: every amount 0.0, the initial funds in the four that start the day.
boost::shared_ptr<CAccountDetail> newDetail(int brokerType, double funds) {
    // Every type not named here gets the credit class, so the class of a record does not prove a
    // credit account; settleNewAccount checks the broker type as well.
    boost::shared_ptr<CAccountDetail> d;
    if (brokerType == BROKER_TYPE_FUTURE)
        d = boost::make_shared<CFtAccountDetail>();
    else if (brokerType == BROKER_TYPE_STOCK || brokerType == BROKER_TYPE_HGT || brokerType == BROKER_TYPE_NEEQ)
        d = boost::make_shared<CAccountDetail>();
    else
        d = boost::make_shared<CCreditAccountDetail>();
    // Going by the field descriptions reaches the amounts of the derived classes too, without
    // naming them. Fields of other types keep what the constructor gave them.
    const StructDes& des = d->getStructDes();
    for (int id : des.m_order) {
        const FieldDes* field = des.findField(id);
        if (field && field->m_nType == EXT_DATA_DOUBLE) d->setData(id, 0.0);
    }
    boost::shared_ptr<CCreditAccountDetail> credit = boost::dynamic_pointer_cast<CCreditAccountDetail>(d);
    // After the loop on purpose: the loop has just set this field to 0.0, and the same holds for
    // the funds below.
    if (credit) credit->m_dCreditExtra4 = INVALID_DOUBLE;
    d->m_dPreBalance = d->m_dBalance = d->m_dAvailable = d->m_dInitFunds = funds;
    return d;
}

}  // namespace

// What one run from the parent carries from step to step.
struct SubAccount::CalcRun {
    CAccountInfoPtr account;
    CAccountInfoPtr parentInfo;
    boost::shared_ptr<Calculator> calculator;
    bool super = false;
    int brokerType = 0;
    std::string accountKey;
    // The run's trade date, and whether the order information of the day is taken.
    std::string tradeDate;
    bool dayOrders = true;
    // Keyed like the parent's order map, which lets takeOrders walk both side by side.
    InfoMap infosByKey;
    // Filled in two steps, by takeOrderInfos and then takeOrders; takeDeals needs both to find the
    // order information behind a deal.
    InfoMap infosById;
    // Holds pledge orders as well as sales. An order is put into at most one of these two lists
    // per run.
    std::vector<boost::shared_ptr<COrderDetail> > newSells;
    std::vector<boost::shared_ptr<COrderDetail> > finishedSells;
    // Copies stamped with the sub-account, not the parent's records, so the settling steps may
    // change them.
    std::vector<boost::shared_ptr<CDealDetail> > todaysDeals;
};

void SubAccount::calcAccount(boost::shared_ptr<CAccountData> parent, const std::list<boost::shared_ptr<COrderInfo> >& orderInfos,
                             const std::map<std::string, double>& lastSettlements) {
    CalcRun run;
    run.account = getAccountInfo();
    run.parentInfo = parent ? parent->getAccountInfo() : CAccountInfoPtr();
    run.calculator = coreCalculator();
    // Checked before the store is suspended, so this exit leaves the own store as it was.
    if (!m_data || !run.account || !run.parentInfo || !run.calculator) {
        YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_ERROR, "%s : %s, nothing done", RUN,
                  !run.calculator ? "no calculator" : "no parent or account");
        return;
    }
    // Both locks stay held to the end, so all maps read from the parent belong to one state. Any
    // other code that needs both has to take them in this order, or two threads could wait for
    // each other.
    CAccountData::Lock parentLock(parent);
    CAccountData::Lock ownLock(m_data);
    // Paired with resumeAfterRebuild below. The exit for a super account without a parent funds
    // record skips that call.
    m_data->suspendForRebuild();
    run.super = DataHelper::isSuperAccount(run.account);
    run.brokerType = brokerTypeOf(run.account);
    run.accountKey = run.account->getKey();

    const RecordMap parentOrders = parent->getMapData(COrderDetail::STORE_ID);
    const RecordMap parentDeals = parent->getMapData(CDealDetail::STORE_ID);
    // Not const like its neighbours: checkSubAccountPos takes the map by a reference it may
    // change. The map is this run's own, though its records are still the parent's.
    RecordMap parentPositions = parent->getMapData(CPositionDetail::STORE_ID);
    const RecordMap parentCalcInfo = parent->getMapData(CCalcInfo::STORE_ID);
    m_data->setLastSettlement(lastSettlements);
    replaceType(*m_data, CCalcInfo::STORE_ID, parentCalcInfo);
    if (!run.super) takeParentFees(*parent, run);
    // The steps from here build on each other: this one loads the state and sets the date and
    // dayOrders, takeOrderInfos obeys dayOrders, takeOrders matches against the information
    // collected there, and takeDeals needs the order ids gathered by both. Fees come before, since
    // positions look up their fee record in the own store.
    followParentDay(parent, parentCalcInfo, run);
    if (!run.super) takeExchangeStates(*parent);
    takeOrderInfos(orderInfos, run);
    takeOrders(parentOrders, run);
    takeDeals(parentDeals, run);

    if (run.super) {
        if (!settleSuperAccount(*parent, parentPositions, run)) return;
    } else {
        // Before the roll, so that whatever it changes among the own positions is rolled or
        // refreshed with the rest.
        if (m_bIsPassSub) checkSubAccountPos(parentPositions, parent);
        rollOwnPositions(run);
        // load() has run by now, so an empty list means the account has no funds record even in
        // its loaded state and starts from its initial funds.
        if (!m_data->getVector(CAccountDetail::STORE_ID).empty())
            settleWithDetail(run);
        else
            settleNewAccount(run);
    }

    boost::shared_ptr<CAccountDetail> detail = m_data->getAccountDetail();
    if (detail) {
        // Not read, but needed: the scope is open while the record changes, so the store's indexes
        // take in the new trading day when it closes.
        CAccountData::LiveRecords live = m_data->getMapDataRef(CAccountDetail::STORE_ID);
        detail->m_strTradingDay = m_data->getTradeDate();
    }
    m_data->resumeAfterRebuild();
    // Saved once, after all figures stand; the handlers called during the run get save = false.
    save();
    saveDetails();
}

// The parent's fee records, stamped with the sub-account and run through its custom fee rules.
void SubAccount::takeParentFees(CAccountData& parent, const CalcRun& run) {
    boost::shared_ptr<DataCenter> dataCenter = coreDataCenter();
    RecordMap fees;
    for (const auto& entry : parent.getMapData(CInstrumentFee::STORE_ID)) {
        // The fee rules below may change the record, so they work on a copy and the parent keeps
        // its own rates.
        boost::shared_ptr<CInstrumentFee> fee = copyOf<CInstrumentFee>(entry.second);
        if (!fee) continue;
        fee->m_accountInfo = run.account;
        // Without a data centre the fee is still taken over, at the parent's rates. Types other
        // than futures and HGT go by the stock rules.
        if (!dataCenter)
            YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_ERROR, "%s : no data centre, fee rules skipped", RUN);
        else if (run.brokerType == BROKER_TYPE_FUTURE)
            dataCenter->testMergeFutureInstrumentFee(run.account, fee);
        else if (run.brokerType == BROKER_TYPE_HGT)
            dataCenter->testMergeHGTInstrumentFee(run.account, fee);
        else
            dataCenter->testMergeStockInstrumentFee(run.account, fee);
        // Filed under the key the record answers after the stamp and the rules, not under the
        // parent's key.
        fees[fee->getKey()] = fee;
    }
    // Merged in, unlike replaceType: a fee record of the own store whose key the parent does not
    // supply stays.
    CAccountData::LiveRecords live = m_data->getMapDataRef(CInstrumentFee::STORE_ID);
    for (const auto& entry : fees) live[entry.first] = entry.second;
}

// Loads the persisted state and follows the parent to a later trade day; sets the run's trade
// date and whether the day's order information is taken.
void SubAccount::followParentDay(const boost::shared_ptr<CAccountData>& parent, const RecordMap& parentCalcInfo,
                                 CalcRun& run) {
    const std::string parentDate = parent->getTradeDate();
    load();
    if (m_bIsPassSub) loadSubOrders(parent);
    // Read after load(), which may bring in the persisted date; read earlier, an account already
    // rolled could look as if it had to roll again.
    const std::string ownDate = m_data->getTradeDate();
    YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_INFO, "%s, %s rawDate: %s nowDate:%s", RUN, run.accountKey.c_str(),
              ownDate.c_str(), parentDate.c_str());

    run.tradeDate = ownDate;
    // A parent without a date gives nothing to follow: the own date stands and the day's order
    // information is still taken.
    if (parentDate.empty()) return;
    run.tradeDate = parentDate;
    // Compared as text, which orders dates rightly as long as both have the same fixed-width form.
    // An empty own date sorts before any other, so a store without a date goes through the day
    // change too.
    if (ownDate < parentDate) {
        // Called while the store still carries the old date; the new one is set afterwards.
        onDateChange(run.tradeDate);
        m_data->setTradeDate(run.tradeDate);
        // The day change keeps no calculation parameters: share the parent's again.
        replaceType(*m_data, CCalcInfo::STORE_ID, parentCalcInfo);
        const int64_t n = leadingNumber(run.tradeDate);
        // Each exchange's list on its own: one already holding the date leaves the other alone.
        for (const char* market : {MARKET_SH, MARKET_SZ}) {
            std::map<std::string, std::list<int64_t> >::iterator dates = m_tradeDateList.find(market);
            // Keeps the list newest first and the date from being entered twice in a row. An
            // exchange without a list, or with an empty one, does not get one started here.
            if (dates != m_tradeDateList.end() && !dates->second.empty() && dates->second.front() != n)
                dates->second.push_front(n);
        }
    } else if (ownDate > parentDate) {
        // The parent is still on an earlier day. A sub-account that is no super account then takes
        // no order information, so its order list comes out empty, while the deals in m_deals are
        // filed again by takeDeals.
        run.dayOrders = false;
    }
}

void SubAccount::takeExchangeStates(CAccountData& parent) {
    RecordMap states;
    for (const auto& entry : parent.getMapData(CExchangeStatus::STORE_ID)) {
        // Copied, so a later change to the parent's state object does not show here by itself.
        boost::shared_ptr<CExchangeStatus> state = copyOf<CExchangeStatus>(entry.second);
        if (state) states.insert(std::make_pair(entry.first, state));
    }
    replaceType(*m_data, CExchangeStatus::STORE_ID, states);
}

// The order information of this sub-account, by the parent's order key and by broker order id.
void SubAccount::takeOrderInfos(const std::list<boost::shared_ptr<COrderInfo> >& orderInfos, CalcRun& run) {
    for (const boost::shared_ptr<COrderInfo>& info : orderInfos) {
        // Information without an account cannot be assigned and is passed over, as is that of
        // other sub-accounts.
        if (!info || !info->m_accountInfo || info->m_accountInfo->m_strSubAccountId != run.account->m_strSubAccountId)
            continue;
        if (!run.dayOrders && !run.super) continue;
        if (!info->m_orderTag) continue;
        const COrderTag& broker = *info->m_orderTag;
        // The key is built with the parent's account info because it has to equal the key in the
        // parent's order map. On a duplicate key the first information is kept.
        run.infosByKey.insert(std::make_pair(
            COrderDetailHelper::key(run.parentInfo, broker.m_nRespId2, broker.m_nRespId1, broker.m_strOrderRef), info));
        // An order the broker has not numbered yet has an empty id; filed, it would claim every
        // deal that lacks one.
        if (!broker.m_strOrderSysID.empty()) run.infosById.insert(std::make_pair(broker.m_strOrderSysID, info));
    }
}

// The sub-account's orders from the parent's, and the sell orders that are new or ended since.
void SubAccount::takeOrders(const RecordMap& parentOrders, CalcRun& run) {
    const bool stockOrders = stockOrderType(run.brokerType) && !run.super;
    // Has to be read before replaceType at the end overwrites these orders: it is the state of the
    // last run, against which new and ended sales are told apart. It stays empty where no sales
    // are collected.
    const RecordMap oldOrders = stockOrders ? m_data->getMapData(COrderDetail::STORE_ID) : RecordMap();
    RecordMap orders;
    // For a super account's orders that no information names: the copy keeps the tag it had in the
    // parent's store.
    const auto takeWhole = [&](const IDataPtr& record) {
        boost::shared_ptr<COrderDetail> order = copyOf<COrderDetail>(record);
        if (!order) return;
        order->m_accountInfo = run.account;
        orders.insert(std::make_pair(order->getKey(), order));
    };
    // Both maps are sorted by the same key, so one pass finds the matches. With orders A, B, C and
    // information B, D: A is passed, B matches, C is passed, and D is never used. For a super
    // account, passed orders are copied whole instead.
    RecordMap::const_iterator p = parentOrders.begin();
    InfoMap::const_iterator q = run.infosByKey.begin();
    while (p != parentOrders.end() && q != run.infosByKey.end()) {
        if (p->first < q->first) {
            if (run.super) takeWhole(p->second);
            ++p;
            continue;
        }
        if (q->first < p->first) {
            ++q;
            continue;
        }
        const boost::shared_ptr<COrderInfo>& info = q->second;
        boost::shared_ptr<COrderDetail> order = copyOf<COrderDetail>(p->second);
        if (order) {
            // Replaces the tag copied from the parent with the one the order information holds.
            order->m_orderTag = info->m_zwTag;
            order->m_accountInfo = run.account;
            orders.insert(std::make_pair(order->getKey(), order));
            // Completes the index for information that came without an order id, so that takeDeals
            // finds the deals of this order. An id already known keeps its entry.
            if (!order->m_strOrderSysID.empty()) run.infosById.insert(std::make_pair(order->m_strOrderSysID, info));
            const bool repo = isReverseRepoCode(order->m_strExchangeID, order->m_strInstrumentID);
            RecordMap::const_iterator old = oldOrders.find(order->getKey());
            // A pledge order freezes what it gives up as a sale does, at the rate it froze at.
            const bool pledge = stockOrders &&
                                PositionCalculator::keepPledgeRate(
                                    *order, old == oldOrders.end() ? nullptr : recordAs<COrderDetail>(old->second.get()));
            // Sales and pledge orders go on to the position update. The two operation types
            // excluded here are left out of both lists, though the orders themselves are filed
            // above.
            if (stockOrders && (order->m_nOffsetFlag == OFFSET_CLOSE || pledge) &&
                info->m_eOperationType != OPT_SLO_SELL && info->m_eOperationType != OPT_BUY_SECU_REPAY) {
                // First seen in this run. It goes to newSells even if it has already ended, and is
                // then not in finishedSells as well. A rejected order or a reverse repo has no
                // stock effect to apply.
                if (old == oldOrders.end()) {
                    if (!repo && order->m_nOrderStatus != ENTRUST_STATUS_REJECTED) run.newSells.push_back(order);
                } else {
                    boost::shared_ptr<COrderDetail> before = boost::dynamic_pointer_cast<COrderDetail>(old->second);
                    // Catches the step from open to ended exactly once: open last time and ended
                    // now is collected, ended both times is not, because the own store holds the
                    // ended order by then. ENTRUST_STATUS_FINAL_8 is excepted.
                    if (before && !orderCompleted(*before) && orderCompleted(*order) &&
                        order->m_nOrderStatus != ENTRUST_STATUS_FINAL_8 && !repo)
                        run.finishedSells.push_back(order);
                }
            }
        }
        ++p;
        ++q;
    }
    if (run.super)
        for (; p != parentOrders.end(); ++p) takeWhole(p->second);
    // The own orders are rebuilt in full, so an order no longer matched in the parent disappears.
    replaceType(*m_data, COrderDetail::STORE_ID, orders);
}

// The sub-account's deals from the parent's: old ones as taken over, new ones copied, today's
// new ones collected.
void SubAccount::takeDeals(const RecordMap& parentDeals, CalcRun& run) {
    RecordMap deals;
    for (const auto& entry : parentDeals) {
        boost::shared_ptr<CDealDetail> deal = boost::dynamic_pointer_cast<CDealDetail>(entry.second);
        if (!deal) continue;
        // The link from a deal to the sub-account is the order id alone. Without a match the deal
        // belongs to another account, unless this is a super account, which takes every deal.
        InfoMap::const_iterator info = run.infosById.find(deal->m_strOrderSysID);
        if (info == run.infosById.end() && !run.super) {
            if (pledgeCode(*deal))
                YV_DBGLOG(DBG_PLEDGE, boost::format("SubAccount::calcAccount : new deal error 2 %1%") % deal->m_strTradeID);
            continue;
        }
        // The deal as the own store files it: its key is the one the applied deals are kept under.
        boost::shared_ptr<CDealDetail> own = copyOf<CDealDetail>(deal);
        if (!own) {
            YV_DBGLOG(DBG_PLEDGE, boost::format("%1%") % "SubAccount::calcAccount : new deal error 1");
            continue;
        }
        // Stamped before getKey is asked below, so the lookup in m_deals uses the key of the deal
        // as the own store files it.
        own->m_accountInfo = run.account;
        if (info != run.infosById.end()) own->m_orderTag = info->second->m_zwTag;
        std::map<std::string, boost::shared_ptr<CDealDetail> >::const_iterator old = m_deals.find(own->getKey());
        if (old != m_deals.end() && old->second) {
            // The record applied earlier is filed, not the fresh copy, and the deal stays out of
            // todaysDeals. This is what stops a repeated run from booking the same deal twice.
            deals.insert(std::make_pair(old->first, old->second));
            if (pledgeCode(*old->second))
                YV_DBGLOG(DBG_PLEDGE, boost::format("SubAccount::calcAccount : old deal %1%") % old->second->m_strTradeID);
            continue;
        }
        deals.insert(std::make_pair(own->getKey(), own));
        // A new deal of another date is filed but not applied to funds or positions.
        if (own->m_strTradeDate == run.tradeDate) run.todaysDeals.push_back(own);
        if (pledgeCode(*own))
            YV_DBGLOG(DBG_PLEDGE, boost::format("SubAccount::calcAccount : new deal %1%") % own->m_strTradeID);
    }
    // Deals applied today that no order of this sub-account names (shares of the parent's deals
    // handed over by a position move) keep their records.
    for (const auto& applied : m_deals)
        if (applied.second && !deals.count(applied.first)) deals.insert(applied);
    replaceType(*m_data, CDealDetail::STORE_ID, deals);
    YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_INFO, "account %s newdeal size: %d", run.accountKey.c_str(),
              static_cast<int>(run.todaysDeals.size()));
}

// A super account applies today's reverse repos only and copies the parent's funds record and
// positions; false (the store left not initialised) when the parent has no funds record.
bool SubAccount::settleSuperAccount(CAccountData& parent, const RecordMap& parentPositions, const CalcRun& run) {
    // On these platforms the price of a reverse repo is taken from the order information instead
    // of the deal, provided the order is found.
    const bool pricedByOrder = DataHelper::isKingDomIpwanPos(run.account->m_nPlatformId) ||
                               DataHelper::isVaroviIpwanPos(run.account->m_nPlatformId);
    for (const boost::shared_ptr<CDealDetail>& deal : run.todaysDeals) {
        if (pledgeCode(*deal))
            YV_DBGLOG(DBG_PLEDGE, boost::format("SubAccount::calcAccount : superAccount newDeals %1% %2% %3%") %
                                      deal->m_strInstrumentID % deal->m_nVolume % deal->m_dTradeAmount);
        // Only reverse repos are applied: the rest of the funds and positions are the parent's.
        if (isReverseRepoCode(deal->m_strExchangeID, deal->m_strInstrumentID)) {
            InfoMap::const_iterator info = run.infosById.find(deal->m_strOrderSysID);
            if (pricedByOrder && info != run.infosById.end()) deal->m_dPrice = info->second->m_dPrice;
            // Has to come before the entry in m_deals below: onDeal answers 0 for a deal it has
            // seen, so one entered first would not be applied.
            onDeal(deal, false);
        }
        m_deals[deal->getKey()] = deal;
    }
    // Tested after the deals, so those are already entered in m_deals when the run ends here.
    IDataPtr parentDetail = parent.getData(CAccountDetail::STORE_ID, run.parentInfo->getKey());
    if (!parentDetail) {
        YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_WARN,
                  "%s : no account detail of the parent %s, %s left not initialised", RUN,
                  run.parentInfo->getKey().c_str(), run.accountKey.c_str());
        return false;
    }
    // The copies keep the parent's account: they are the real account's own figures.
    IDataPtr detail = parentDetail->copy();
    {
        // Filed under the sub-account's key although the record names the parent. The braces close
        // the scope, and so update the indexes, before the calculation below reads the store.
        CAccountData::LiveRecords live = m_data->getMapDataRef(CAccountDetail::STORE_ID);
        live[run.accountKey] = detail;
    }
    RecordMap positions;
    for (const auto& entry : parentPositions)
        if (entry.second) positions.insert(std::make_pair(entry.first, entry.second->copy()));
    replaceType(*m_data, CPositionDetail::STORE_ID, positions);
    // Needs the positions just filed and the deals from takeDeals, whose tags come from the order
    // information where there is any.
    fillPositionTag();
    run.calculator->calcAccountDetail(m_data);
    return true;
}

// Stock-like accounts roll their positions to the trade date and drop the empty ones; the others
// refresh their positions' base figures.
void SubAccount::rollOwnPositions(const CalcRun& run) {
    const std::string ownTradeDate = m_data->getTradeDate();
    boost::shared_ptr<CCalcInfo> calcInfo = m_data->getCalcInfo();
    CAccountData::LiveRecords positions = m_data->getMapDataRef(CPositionDetail::STORE_ID);
    // Advanced by hand, because erase invalidates the iterator and answers the next one.
    for (RecordMap::iterator it = positions.begin(); it != positions.end();) {
        boost::shared_ptr<CPositionDetail> position = boost::dynamic_pointer_cast<CPositionDetail>(it->second);
        if (!position) {
            ++it;
            continue;
        }
        if (positionRollType(run.brokerType)) {
            position->m_strTradingDay = ownTradeDate;
            // Both volumes have to be used up: a position sold out today, with volume 0 and
            // yesterday volume 500, stays, while 0 and 0 is erased.
            if (position->m_nVolume <= 0 && position->m_nYesterdayVolume <= 0) {
                it = positions.erase(it);
                continue;
            }
        } else {
            CPositionDetailHelper::refreshBase(
                *position, m_data->getInstrumentFee(position->m_strExchangeID, position->m_strInstrumentID), calcInfo);
        }
        ++it;
    }
}

// A sub-account with a funds record applies its sell orders' stock effects and today's deals.
void SubAccount::settleWithDetail(const CalcRun& run) {
    if (stockOrderType(run.brokerType)) {
        // False marks a new order, true an ended one. Both lists come before the deals, so a deal
        // of a new sale meets a position that already reflects its order.
        for (const boost::shared_ptr<COrderDetail>& order : run.newSells)
            run.calculator->updatePositionByStkOrder(m_data, order, false);
        for (const boost::shared_ptr<COrderDetail>& order : run.finishedSells) {
            run.calculator->updatePositionByStkOrder(m_data, order, true);
            if (run.brokerType != BROKER_TYPE_CREDIT) continue;
            // Serves as a check that the own store holds the order; the calculator is handed the
            // order collected in this run. Just credit accounts have a compact to adjust.
            boost::shared_ptr<COrderDetail> stored =
                boost::dynamic_pointer_cast<COrderDetail>(m_data->getData(COrderDetail::STORE_ID, order->getKey()));
            if (!stored) continue;
            boost::shared_ptr<CStkCompacts> compact = run.calculator->editCompactByCancelOrder(m_data, order);
            // A null answer means no compact changed. Otherwise the changed one goes through the
            // regular handler, without a save of its own.
            if (compact) onCompact(compact, false);
        }
    }
    for (const boost::shared_ptr<CDealDetail>& deal : run.todaysDeals) {
        if (pledgeCode(*deal))
            YV_DBGLOG(DBG_PLEDGE, boost::format("SubAccount::calcAccount : subAccount with accDetail newDeals %1% %2% %3%") %
                                      deal->m_strInstrumentID % deal->m_nVolume % deal->m_dTradeAmount);
        onDeal(deal, false);
    }
    // Once at the end, when all orders and deals are in, instead of after each deal.
    run.calculator->calcAccountDetail(m_data);
}

// A new sub-account starts from its initial funds: the day's deals so far count as taken over,
// not applied.
void SubAccount::settleNewAccount(const CalcRun& run) {
    for (const boost::shared_ptr<CDealDetail>& deal : run.todaysDeals) {
        if (pledgeCode(*deal))
            YV_DBGLOG(DBG_PLEDGE, boost::format("SubAccount::calcAccount : subAccount no accDetail newDeals %1% %2% %3%") %
                                      deal->m_strInstrumentID % deal->m_nVolume % deal->m_dTradeAmount);
        // Without this entry the next run would collect the deal as new and book it on top of the
        // initial funds.
        m_deals[deal->getKey()] = deal;
    }
    boost::shared_ptr<CAccountDetail> detail = newDetail(run.brokerType, m_config.m_dInitialFunds);
    {
        IData::Lock recordLock(detail);
        // Passed through getStatus so that an account created disabled shows the disabled text and
        // not a successful login.
        detail->m_strStatusMsg = getStatus(m_config.m_bEnable, "登录成功");
    }
    detail->m_accountInfo = run.account;
    run.calculator->calcAccountDetail(m_data);
    boost::shared_ptr<CCreditAccountDetail> credit = boost::dynamic_pointer_cast<CCreditAccountDetail>(detail);
    // The class alone does not settle it, since newDetail uses the credit class for all types it
    // does not name.
    if (credit && run.brokerType == BROKER_TYPE_CREDIT) {
        credit->m_dFinMaxQuota = m_config.m_dFinMaxQuota;
        credit->m_dSloMaxQuota = m_config.m_dSloMaxQuota;
    }
    // With the record filed, the list of funds records is no longer empty, and a later run that
    // finds it goes through settleWithDetail.
    CAccountData::LiveRecords live = m_data->getMapDataRef(CAccountDetail::STORE_ID);
    live[run.accountKey] = detail;
}

}  // namespace zavodurez
