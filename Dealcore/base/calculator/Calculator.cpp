/*
 * Applies orders, deals and credit contracts to an account's store and keeps its funds record in
 * step. An update runs under the store's lock in a fixed order: file the incoming record, let the
 * position engine adjust holdings and statistics, let the contract engine follow for credit deals,
 * move the funds record in place, then publish it. Position and contract arithmetic is delegated
 * to two shared engines, so the code here mainly decides sequence, exclusions and batching.
 * Records with unusable numbers are filed but kept out of the figures.
 */
#include "Dealcore/base/calculator/Calculator.h"

#include <algorithm>
#include <vector>

#include <boost/format.hpp>
#include <boost/make_shared.hpp>

#include "Dealcore/base/calculator/EntryCheck.h"
#include "Dealcore/base/calculator/CalculatorInternal.h"
#include "Dealcore/base/calculator/MarketRecords.h"
#include "Dealcore/base/calculator/compacts/CompactsCalculator.h"
#include "Dealcore/base/calculator/positions/PositionCalculator.h"
#include "Dealcore/base/data/rules/RecordNumbers.h"
#include "Dealcore/base/data/store/AccountData.h"
#include "Dealcore/base/data/helpers/deals/CDealDetailHelper.h"
#include "Dealcore/base/data/helpers/orders/COrderDetailHelper.h"
#include "Dealcore/base/data/helpers/DataHelper.h"
#include "Dealcore/base/data/store/TypedRecords.h"
#include "Dealcore/base/data/rules/ZwAccountHelper.h"
#include "Dealcore/base/data/rules/MarketPredicates.h"
#include "recstore/records/CAccountDetail.h"
#include "recstore/records/CDealDetail.h"
#include "recstore/records/CInstrumentFee.h"
#include "recstore/records/COrderDetail.h"
#include "recstore/records/CPositionDetail.h"
#include "recstore/records/CStkCompacts.h"

namespace zavodurez {

using namespace calc;

namespace {

// A record whose reported numbers cannot enter a figure is filed as it came, with one line, and
// enters nothing: the account's figures stay as they were.
template <class Record>
bool fileLeftOut(const CAccountDataPtr& account, const boost::shared_ptr<Record>& record, const char* field,
                 const char* function) {
    // A null field name means the number check found nothing to object to, so false tells the
    // caller to carry on with the normal update.
    if (!field) return false;
    YV_LOG_WARN(boost::format("%1% : %2% filed without entering the figures, %3% out of range") % function %
                record->getKey() % field);
    // Still stored, so the record can be looked up later; true then makes the caller stop before
    // any engine sees its numbers.
    account->updateData(record, false);
    return true;
}

}  // namespace

Calculator::Calculator() : Calculator(boost::make_shared<PositionCalculator>()) {}

// An empty engine is replaced by a default one, so the methods below can call m_positionCalculator
// without testing it. The contract engine cannot be supplied and is created here in both
// constructors.
Calculator::Calculator(PositionCalculatorPtr positionCalculator)
    : m_positionCalculator(positionCalculator ? positionCalculator : boost::make_shared<PositionCalculator>()),
      m_compactsCalculator(boost::make_shared<CompactsCalculator>()) {}

// Answers an empty pointer for an empty account, so callers must test the result before using it.
CAccountDetailPtr Calculator::getAccountDetail(AccountPtr account) {
    CAccountDetailPtr detail;
    if (account) account->getTypedData(genAccountKey(account->getAccountInfo()), detail);
    return detail;
}

// The funds record is changed in place, which by itself announces nothing; handing the stored
// object back to updateData is what publishes it. The account must not be empty, as it is
// dereferenced unchecked.
void Calculator::publishAccountDetail(const AccountPtr& account) {
    account->updateData(account->getData(CAccountDetail::TYPE_ID, genAccountKey(account->getAccountInfo())), false);
}

// --- orders ---

void Calculator::updateOrder(AccountPtr account, COrderDetailPtr order) {
    calc::EntryCheck entryCheck(account, __PRETTY_FUNCTION__);
    if (!account) return;
    const int kind = brokerTypeOf(account->getAccountInfo());
    const bool batch = !isStockLikeBroker(kind);
    CAccountData::Lock lock(account);
    if (!account->initialized()) return;
    // Has to come before startCacheDatas: this return then leaves no batch open without its
    // flushDatas.
    if (order && fileLeftOut(account, order, unusableOrderNumber(*order), "zavodurez::Calculator::updateOrder"))
        return;
    if (batch) account->startCacheDatas();
    COrderDetailPtr previous;
    // Must be read before the new order is filed under the same key. The steps below work on the
    // change between the two states, and reading later would find the new order itself and lose
    // that change.
    if (order) account->getTypedData(order->getKey(), previous);
    account->updateData(order, false);
    // A pledge order freezes the holding it gives up; its statistics copy the frozen volume.
    if (order && isStockLikeBroker(kind)) m_positionCalculator->updatePositionByPledgeOrderChange(account, order, previous);
    m_positionCalculator->updatePositionStaticsByOrder(account, order, previous);
    // Pledge orders and fund merge or split orders affect holdings and statistics but skip the
    // freezing of money; the funds record is still published afterwards.
    if (order && order->m_nOffsetFlag != OFFSET_PLEDGE_IN && order->m_nOffsetFlag != OFFSET_PLEDGE_OUT &&
        order->m_eBrokerPriceType != BROKER_PRICE_FUND_MERGE_SPLIT)
        calcAccountDetailByOrder(account, order, previous);
    publishAccountDetail(account);
    if (batch) account->flushDatas();
}

void Calculator::getFrozen(AccountPtr account, std::string market, std::string code, int direction, int hedgeFlag,
                           int offsetKind, const std::vector<int>& volumes, int* out) {
    // The output keeps the caller's value on this return and for an unknown offset kind, so
    // callers should initialise it.
    if (!account || !out) return;
    int closeYesterday = 0, closeToday = 0, otherClose = 0, all = 0;
    // Only the instrument's orders, through the store's index: a question costs what the
    // instrument has, not what the account has.
    std::vector<IDataPtr> instrumentOrders;
    calc::instrumentOrders(*account, market, code, instrumentOrders);
    for (const IDataPtr& record : instrumentOrders) {
        const COrderDetail* order = dynamic_cast<const COrderDetail*>(record.get());
        if (!order) continue;
        const COrderDetail& o = *order;
        // Orders with unusable numbers are skipped because updateOrder files them without letting
        // them enter the figures; counting them here would hold volume that nothing else knows
        // about.
        if (orderCompleted(o) || unusableOrderNumber(o) ||
            o.m_nHedgeFlag != hedgeFlag || o.m_nDirection != direction || o.m_nOffsetFlag == OFFSET_OPEN)
            continue;
        if (o.m_nOffsetFlag == OFFSET_CLOSE_YESTERDAY)
            closeYesterday += o.m_nVolumeTotal;
        else if (o.m_nOffsetFlag == OFFSET_CLOSE_TODAY)
            closeToday += o.m_nVolumeTotal;
        else
            otherClose += o.m_nVolumeTotal;
        all += o.m_nVolumeTotal;
    }
    // Without unspecific closes no allocation is needed. With 3 closing yesterday's and 2 closing
    // today's volume, the answers are 3, 2 and, for a plain close, 5.
    if (otherClose == 0) {
        if (offsetKind == OFFSET_CLOSE_YESTERDAY) *out = closeYesterday;
        else if (offsetKind == OFFSET_CLOSE_TODAY) *out = closeToday;
        else if (offsetKind == OFFSET_CLOSE) *out = all;
        return;
    }
    // The other closing orders lie first on the older volume.
    const int older = volumes.empty() ? 0 : volumes[0];
    // Example: older volume 10, closeYesterday 3, closeToday 2, otherClose 12. The older part has
    // 10 - 3 = 7 left, so onOlder is 7; the yesterday answer is 3 + 7 = 10 and the today answer 2
    // + (12 - 7) = 7. The inner max keeps the room at zero when closeYesterday already exceeds the
    // older volume.
    const int onOlder = std::min(otherClose, std::max(older - closeYesterday, 0));
    if (offsetKind == OFFSET_CLOSE_YESTERDAY) *out = closeYesterday + onOlder;
    else if (offsetKind == OFFSET_CLOSE_TODAY) *out = closeToday + std::max(otherClose - onOlder, 0);
    else if (offsetKind == OFFSET_CLOSE) *out = otherClose;
}

// --- deals and the position engine ---

int Calculator::updateDeal(AccountPtr account, CDealDetailPtr deal, bool force) {
    calc::EntryCheck entryCheck(account, __PRETTY_FUNCTION__);
    CDealDetailHelper::print(deal);
    if (!account) return 0;
    CAccountInfoPtr info = account->getAccountInfo();
    const int kind = brokerTypeOf(info);
    // Stock option accounts are left out of the batch here, unlike in updateOrder, so their
    // records go out one by one while a deal is applied.
    const bool batch = !isStockLikeBroker(kind) && kind != BROKER_TYPE_STOCK_OPTION;
    CAccountData::Lock lock(account);
    const bool pledgeRepo = deal && DataHelper::isIpwanPos(deal->m_strExchangeID, deal->m_strInstrumentID, -1);
    if (!account->initialized() && !force) {
        if (pledgeRepo)
            YV_DBGLOG(DBG_PLEDGE, boost::format("Calculator::updateDeal uninited: %1% vol %2% amt %3%") %
                                      deal->getKey() % deal->m_nVolume % deal->m_dTradeAmount);
        return 0;
    }
    // Applies to forced deals too: force lifts the initialisation test, not the number check.
    if (deal && fileLeftOut(account, deal, unusableDealNumber(*deal), "zavodurez::Calculator::updateDeal")) return 0;
    if (batch) account->startCacheDatas();
    if (pledgeRepo)
        YV_DBGLOG(DBG_PLEDGE, boost::format("Calculator::updateDeal : %1% vol %2% amt %3% %4%") % deal->getKey() %
                                  deal->m_nVolume % deal->m_dTradeAmount % genAccountKey(info));
    account->updateData(deal, false);
    // Read once: the holdings and the release of the order's freeze both need it.
    const CInstrumentFeePtr fee =
        deal ? account->getInstrumentFee(deal->m_strExchangeID, deal->m_strInstrumentID) : CInstrumentFeePtr();
    // Runs after the deal is filed and before the statistics are refreshed, since those are drawn
    // from the holdings changed here. An empty deal passes volume 0 and an empty fee.
    const int result = m_positionCalculator->calcPositionByDeal(account, deal, deal ? deal->m_nVolume : 0, fee);
    CAccountDetailPtr moved;  // the funds record the deal moved, the stored one
    if (deal) {
        const std::string& market = deal->m_strExchangeID;
        // A pledge deal refreshes the statistics of the market's pledge bond code instead of the
        // deal's own code; a pledge-out also refreshes the security found behind the pledge code.
        // An empty code means there is nothing to refresh.
        if (deal->m_nOffsetFlag == OFFSET_PLEDGE_IN || deal->m_nOffsetFlag == OFFSET_PLEDGE_OUT) {
            const std::string bond = DataHelper::getPledgeLoanRepurchaseImpawnCode(market, 0);
            if (!bond.empty()) updatePositionStatics(account, market, bond, true);
            if (deal->m_nOffsetFlag == OFFSET_PLEDGE_OUT) {
                const std::string behind = DataHelper::getCodeByPledgeCode(market, deal->m_strInstrumentID, account);
                if (!behind.empty()) updatePositionStatics(account, market, behind, true);
            }
        } else {
            updatePositionStatics(account, market, deal->m_strInstrumentID, true);
        }
        // Contracts must settle before the funds move, because the recalculation of a credit
        // account derives its debts and quotas from them.
        if (kind == BROKER_TYPE_CREDIT) m_compactsCalculator->updateCompactsByDeal(account, deal);
        // Fund subscriptions are excluded here in addition to the exclusions updateOrder makes;
        // for such deals moved stays empty and the stored record is published as it stands.
        if (deal->m_nOffsetFlag != OFFSET_PLEDGE_IN && deal->m_nOffsetFlag != OFFSET_PLEDGE_OUT &&
            deal->m_eBrokerPriceType != BROKER_PRICE_FUND_SUBSCRIBE &&
            deal->m_eBrokerPriceType != BROKER_PRICE_FUND_MERGE_SPLIT)
            moved = calcAccountDetailByDeal(account, deal, fee);
    }
    // Nothing files a funds record between its move and here: published without a second look-up.
    if (moved)
        account->updateData(moved, false);
    else
        publishAccountDetail(account);
    // Flushed last so that the funds record published just above belongs to the same batch as the
    // holdings it reflects.
    if (batch) account->flushDatas();
    return result;
}

void Calculator::updatePositionStatics(AccountPtr account, const PriceMap& prices) {
    m_positionCalculator->updatePositionStatics(account, prices);
}

// updateDeal refreshes statistics through this virtual overload, so a derived class that overrides
// it sees those calls as well.
void Calculator::updatePositionStatics(AccountPtr account, std::string market, std::string code, bool apply) {
    m_positionCalculator->updatePositionStatics(account, market, code, apply);
}

boost::shared_ptr<CPositionStatics> Calculator::updatePositionStatics(AccountPtr account, StaticsMap& statics,
                                                                      CPositionDetailPtr position) {
    return m_positionCalculator->updatePositionStatics(account, statics, position);
}

int Calculator::updatePositionByStkOrder(AccountPtr account, COrderDetailPtr order, bool flag) {
    return m_positionCalculator->updatePositionByStkOrder(account, order, flag);
}

void Calculator::updatePositionByDelivery(AccountPtr account) {
    calc::EntryCheck entryCheck(account, __PRETTY_FUNCTION__);
    m_positionCalculator->updatePositionByDelivery(account);
}

// --- contracts ---

void Calculator::updateCompact(AccountPtr account, CStkCompactsPtr compact) {
    calc::EntryCheck entryCheck(account, __PRETTY_FUNCTION__);
    if (!account) return;
    CAccountData::Lock lock(account);
    if (!account->initialized()) return;
    if (compact && fileLeftOut(account, compact, unusableCompactNumber(*compact), "zavodurez::Calculator::updateCompact"))
        return;
    account->updateData(compact, false);
    // Rebuilds the funds from the whole store rather than applying a difference, so the contract
    // has to be filed first. The rebuild does not publish its result, hence the call that follows.
    calcAccountDetail(account);
    publishAccountDetail(account);
}

void Calculator::updateCompactsByDeal(AccountPtr account, CDealDetailPtr deal) {
    calc::EntryCheck entryCheck(account, __PRETTY_FUNCTION__);
    // Forwards only: unlike updateCompact, nothing here recalculates or publishes the funds.
    // updateDeal calls the contract engine directly and does not pass through this method.
    m_compactsCalculator->updateCompactsByDeal(account, deal);
}

void Calculator::calcInterest(AccountPtr account, int days) {
    calc::EntryCheck entryCheck(account, __PRETTY_FUNCTION__);
    m_compactsCalculator->calcInterest(account, days);
}

}  // namespace zavodurez
