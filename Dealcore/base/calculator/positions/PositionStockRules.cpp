/*
 * Supplies the volume arithmetic and lookups that stock order and deal handling share. A freeze
 * adds an order's volume less what is cancelled, and a release takes back only the cancelled part,
 * on a holding or on a trade table counter. Other functions gather the holdings a deal may touch
 * and keep a statistics record in step with orders and holdings. The functions change the records
 * they are given but do not store them, so that step stays with the caller.
 */
#include "Dealcore/base/calculator/positions/PositionStockRules.h"

#include <algorithm>
#include <vector>

#include <boost/make_shared.hpp>

#include "Dealcore/base/calculator/positions/PositionRules.h"
#include "Dealcore/base/data/rules/DoubleCompare.h"
#include "Dealcore/base/data/helpers/orders/COrderDetailHelper.h"
#include "Dealcore/base/data/helpers/DataHelper.h"
#include "Dealcore/base/data/rules/MarketPredicates.h"
#include "Dealcore/base/data/rules/ZwAccountHelper.h"
#include "recstore/records/CAccountInfo.h"

namespace zavodurez {
namespace positions {

namespace {
const char kShanghaiStandardBond[] = "新标准券";
const char kShenzhenStandardBond[] = "国标准券";

int cut(double x) { return saturateToInt32(x, 0); }
}  // namespace

// The result is null when the store or its getter is not set, so it must be checked before use.
boost::shared_ptr<CPledgeRateInfo> pledgeRateRecord(const boost::shared_ptr<CAccountData>& store,
                                                    const std::string& market, const std::string& code) {
    if (!store || !store->m_pledgeRateGetter) return boost::shared_ptr<CPledgeRateInfo>();
    return store->m_pledgeRateGetter(market, code);
}

// An empty string stands for no answer when the store or its lookup function is not set.
std::string bondOfPledgeCode(const boost::shared_ptr<CAccountData>& store, const std::string& market,
                             const std::string& pledgeCode) {
    if (!store || !store->m_funcGetCodeByPledgeCode) return std::string();
    return store->m_funcGetCodeByPledgeCode(market, pledgeCode);
}

// There are just two names, so a market that isSzMarket does not accept gets the Shanghai one,
// even if it is empty.
std::string standardBondName(const std::string& market) {
    return isSzMarket(market) ? kShenzhenStandardBond : kShanghaiStandardBond;
}

// Makes a table that belongs to no account yet. The counters must start at zero because the move
// functions add to and subtract from the value they find.
boost::shared_ptr<CPositionTradeTable> newTradeTable(const std::string& key, bool mainCode) {
    boost::shared_ptr<CPositionTradeTable> table = boost::make_shared<CPositionTradeTable>();
    table->m_strKey = key;
    table->m_bIsMainCode = mainCode;
    table->m_nInitCanUseVolume = table->m_nTypeOFrozenVolume = table->m_nExtraVolume = 0;
    table->m_nBuyOrderVolume = table->m_nSellFrozenVolume = table->m_nSplitFrozenVolume = 0;
    table->m_nMergeFrozenVolume = table->m_nBuyVolume = table->m_nSellVolume = 0;
    table->m_nSplitVolume = table->m_nMergeVolume = 0;
    return table;
}

double cancelledOf(const COrderDetail& order) { return amountOf(order.m_dCancelVolume); }

// The part of an order still able to trade or already traded: an order for 1000 with 200 cancelled
// freezes 800.
int freezeOf(const COrderDetail& order) {
    return cut(static_cast<double>(countOf(order.m_nVolumeTotalOriginal)) - cancelledOf(order));
}

// Shifts volume between usable and frozen, so their sum stays the same for whole volumes in range.
// From 1000 usable and 0 frozen, an order for 300 gives 700 and 300. If 100 of it is then
// cancelled, the release gives 800 and 200; the traded 200 stays frozen here.
void moveHoldingVolumes(CPositionDetail& holding, const COrderDetail& order, bool release) {
    const int canUse = countOf(holding.m_nCanUseVolume);
    const int frozen = countOf(holding.m_nFrozenVolume);
    if (release) {
        const double c = cancelledOf(order);
        holding.m_nCanUseVolume = cut(canUse + c);
        holding.m_nFrozenVolume = cut(frozen - c);
    } else {
        const int n = freezeOf(order);
        holding.m_nCanUseVolume = canUse - n;
        holding.m_nFrozenVolume = frozen + n;
    }
}

// Does for one table counter what moveHoldingVolumes does for the frozen volume: 500 becomes 800
// on a freeze of 300, and 700 after a release with 100 cancelled. The flag mainMerge has no effect
// on a release.
void moveCounter(int& counter, const COrderDetail& order, bool release, bool mainMerge) {
    const int value = countOf(counter);
    const double c = cancelledOf(order);
    if (release)
        counter = value - cut(c);
    else if (mainMerge)
        counter = value + countOf(order.m_nVolumeTotalOriginal) - cut(c);
    else
        counter = value + freezeOf(order);
}

// Scales the order by the son's ratio. With 0.5, an order for 1000 adds 500, and a release with
// 400 cancelled takes off 200, leaving 300. A freeze converts the scaled step to a whole number, a
// release the remaining total.
void moveSonCounter(int& counter, const COrderDetail& order, bool release, double ratio) {
    const int value = countOf(counter);
    const double c = cancelledOf(order);
    if (release)
        counter = cut(value - cut(c) * ratio);
    else
        counter = value + cut((static_cast<double>(countOf(order.m_nVolumeTotalOriginal)) - c) * ratio);
}

namespace {
bool isCancelState(int status) {
    return status == ENTRUST_STATUS_3 || status == ENTRUST_STATUS_4 || status == ENTRUST_STATUS_CANCELED_5 ||
           status == ENTRUST_STATUS_CANCELED_6;
}
}  // namespace

// Collects the holdings a stock deal may need: those of its own code, the standard bond's for
// pledge and repo deals, and the underlying bond's for a pledge-out. The result can therefore mix
// codes, and a reader must filter by instrument.
RecordSnapshot stockDealHoldings(CAccountData& account, const boost::shared_ptr<CAccountData>& store,
                                 const CDealDetail& deal) {
    const std::string& market = deal.m_strExchangeID;
    RecordSnapshot own = instrumentHoldingsByKey(account, market, deal.m_strInstrumentID);
    const bool pledge = deal.m_nOffsetFlag == OFFSET_PLEDGE_IN || deal.m_nOffsetFlag == OFFSET_PLEDGE_OUT;
    std::vector<std::string> others;
    if (pledge || DataHelper::isIpwanPos(market, deal.m_strInstrumentID, -1)) {
        // Pledge deals use platform 0 whatever their account says; repo deals use the account's
        // platform, or 0 without account details.
        const int platform = pledge ? 0 : (deal.m_accountInfo ? deal.m_accountInfo->m_nPlatformId : 0);
        others.push_back(DataHelper::getPledgeLoanRepurchaseImpawnCode(market, platform));
    }
    if (deal.m_nOffsetFlag == OFFSET_PLEDGE_OUT)
        others.push_back(DataHelper::getCodeByPledgeCode(market, deal.m_strInstrumentID, store));
    boost::shared_ptr<RecordSnapshot::RecordMap> held;
    for (const std::string& code : others) {
        // An empty code means the lookup found nothing, and the deal's own code is already in the
        // snapshot.
        if (code.empty() || code == deal.m_strInstrumentID) continue;
        const RecordSnapshot more = instrumentHoldingsByKey(account, market, code);
        if (more.empty()) continue;
        // The map is copied only once a further code has holdings, so the usual deal returns its
        // own snapshot without a copy.
        if (!held) held = boost::make_shared<RecordSnapshot::RecordMap>(own.map());
        held->insert(more.begin(), more.end());
    }
    if (!held) return own;
    return RecordSnapshot(held);
}

// Only a stock option sale can leave the long side: it is covered if the order is marked so,
// otherwise short. Other account types get long for buys and sales alike.
int orderSideFlag(const COrderDetail& order) {
    if (brokerTypeOf(order.m_accountInfo) != BROKER_TYPE_STOCK_OPTION || order.m_nDirection == ENTRUST_BUY)
        return SIDE_LONG;
    return order.m_eCoveredFlag == COVERED_YES ? SIDE_COVERED : SIDE_SHORT;
}

// Adds what changed between the previous state of an order and this one, so repeated reports are
// not counted twice. A null previous means the order is seen for the first time; order itself must
// not be null.
void applyOrderFigures(const boost::shared_ptr<CAccountData>& account, CPositionStatics& statics,
                       const boost::shared_ptr<COrderDetail>& order, const boost::shared_ptr<COrderDetail>& previous) {
    double margin = 0.0;
    double commission = 0.0;
    int volume = 0;
    COrderDetailHelper::getOrderFrozenDiff(account, order, previous, margin, commission, volume);
    statics.m_dFrozenMargin = amountOf(statics.m_dFrozenMargin) + margin;
    statics.m_dFrozenCommission = amountOf(statics.m_dFrozenCommission) + commission;
    // Counts the step into a cancelled state, not the state itself: a second report of a cancelled
    // order adds nothing.
    if (isCancelState(order->m_nOrderStatus) && (!previous || !isCancelState(previous->m_nOrderStatus)))
        statics.m_nCancelTimes = countOf(statics.m_nCancelTimes) + 1;
    if (order->m_nOffsetFlag == OFFSET_OPEN) {
        if (!previous) statics.m_nOpenTimes = countOf(statics.m_nOpenTimes) + 1;
    } else if (countOf(statics.m_nPosition) > 0) {
        // With 500 closable and a volume change of 200, 300 remain; a change of 600 stops at 0.
        // Without a position the value is reset to 0.
        statics.m_nCanCloseVolume = std::max(countOf(statics.m_nCanCloseVolume) - volume, 0);
    } else {
        statics.m_nCanCloseVolume = 0;
    }
}

// Copies from the first holding of the code, without adding up several. For futures accounts, or
// when there is no holding, the statistics keep their old values. The account must not be null.
void copyHoldingVolumes(const boost::shared_ptr<CAccountData>& account, CPositionStatics& statics,
                        const std::string& market, const std::string& code, bool fundVolumes) {
    if (brokerTypeOf(account->getAccountInfo()) == BROKER_TYPE_FUTURE) return;
    boost::shared_ptr<CPositionDetail> holding = firstHolding(account, market, code);
    if (!holding) return;
    statics.m_nFrozenVolume = holding->m_nFrozenVolume;
    statics.m_nCanUseVolume = holding->m_nCanUseVolume;
    if (!fundVolumes) return;
    statics.m_nStructFundVolume = holding->m_nStructFundVolume;
    statics.m_nStructFundVolume2 = holding->m_nStructFundVolume2;
}

}  // namespace positions
}  // namespace zavodurez
