// Moving volume up from a parent account into one of its children: the parent's holdings are
// only read; the child gets carved copies, added into a holding it already has for the position
// or filed as new holdings. The caller holds the locks, parent before child.
#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <boost/pointer_cast.hpp>

#include "Dealcore/base/calculator/Calculator.h"
#include "Dealcore/base/calculator/positions/PositionCalculator.h"
#include "Dealcore/base/calculator/positions/PositionRules.h"
#include "Dealcore/base/data/center/CoreAccess.h"
#include "Dealcore/base/data/helpers/accounts/CAccountDetailHelper.h"
#include "Dealcore/base/data/helpers/positions/CPositionDetailHelper.h"
#include "Dealcore/base/data/helpers/orders/CStkDataHelper.h"
#include "Dealcore/base/data/rules/DoubleCompare.h"
#include "Dealcore/base/data/rules/MarketPredicates.h"
#include "Dealcore/base/data/rules/ZwAccountHelper.h"
#include "Dealcore/base/data/store/AccountData.h"
#include "recstore/RecordCodes.h"
#include "recstore/records/CAccountDetail.h"
#include "recstore/records/CCombinePositionDetail.h"
#include "toolbox/LogCenter.h"

namespace zavodurez {

namespace {

// Carves volume out of matching parent holdings and hands it to the child. adjustAddPosition first
// lets getAdjustPositionDetail build the copies and touches the child only when they cover the
// whole requested volume. Each copy then merges into the holding targetOf finds or is filed
// itself, and the child's deposit, combined position and account detail follow. The receiver's
// broker type decides how a copy is valued, the parent's type how its target is found. An amount
// equal to INVALID_DOUBLE is unset and is neither scaled nor added.
bool isSet(double v) { return v != INVALID_DOUBLE; }
// Gives a copy its share of an amount: 900 held for a volume of 90 becomes 300 when 30 are taken.
// The product comes first and in double, so the ratio is not cut to an integer.
void scale(double& v, int take, int whole) {
    if (isSet(v)) v = v * take / whole;
}

// Whether the holding has volume of the item's kind to hand out.
bool availableFor(const CPositionDetail& h, const PositionAdjustItem& item) {
    // On these markets one holding carries both kinds of volume, so the item's day flag picks the
    // counter to look at instead of being compared with the holding's flag.
    if (isOnRoadStockMarket(item.m_strExchangeID))
        return item.m_bIsToday ? h.m_nOnRoadVolume > 0 : h.m_nCanUseVolume > 0;
    if (isHgtMarket(item.m_strExchangeID)) return h.m_nCanUseVolume > 0;
    // Elsewhere a holding is either today's or older as a whole, and the flags must agree.
    return h.m_bIsToday == item.m_bIsToday;
}

// HGT is not among these kinds: its amounts also need an exchange rate, so it has branches of its
// own below.
bool isStockValued(int brokerType) {
    return brokerType == BROKER_TYPE_STOCK || brokerType == BROKER_TYPE_CREDIT ||
           brokerType == BROKER_TYPE_STOCK_OPTION || brokerType == BROKER_TYPE_NEEQ;
}

// The child's holding a carved copy goes into, or empty for a new holding.
PositionCalculator::HoldingPtr targetOf(CAccountData& child, int parentType, const CPositionDetail& p,
                                        const PositionAdjustItem& item) {
    // For other kinds of parent nothing is merged; each carved copy becomes a holding of its own.
    if (parentType != BROKER_TYPE_FUTURE && !positions::isStockKindBroker(parentType))
        return PositionCalculator::HoldingPtr();
    for (const auto& entry : positions::instrumentHoldingRange(child, item.m_strExchangeID, item.m_strInstrumentID)) {
        const CPositionDetail& h = *entry.second;
        if (!positions::matchesItem(h, item)) continue;
        // Futures merge only within the same trade, which keeps lots opened by different trades
        // apart. Stock kinds merge by position, and a holding sold down to 0 today still counts
        // while it has yesterday's volume.
        if (parentType == BROKER_TYPE_FUTURE ? (h.m_nVolume > 0 && h.m_strTradeID == p.m_strTradeID)
                                             : (h.m_nVolume > 0 || h.m_nYesterdayVolume > 0))
            return entry.second;
    }
    return PositionCalculator::HoldingPtr();
}

}  // namespace

// Fills result with copies that belong to the receiving account, taking from the holdings in map
// order until the item's volume is covered. The source holdings are not changed. On false, result
// may already contain copies for part of the volume, so the caller must not use them.
bool PositionCalculator::getAdjustPositionDetail(AccountPtr account, std::map<std::string, HoldingPtr> holdings,
                                                 const PositionAdjustItem& item, std::vector<HoldingPtr>& result) {
    if (!account) return false;
    const CAccountInfoPtr receiver = account->getAccountInfo();
    const int receiverType = brokerTypeOf(receiver);
    const std::string tradeDate = account->getTradeDate();
    // The sign of the item's volume is dropped; only its size counts here. A volume of 0 succeeds
    // with no copies.
    int remaining = std::abs(item.m_nVolume);
    if (remaining == 0) return true;
    for (const auto& entry : holdings) {
        const HoldingPtr& source = entry.second;
        if (!source || !positions::matchesItem(*source, item) || source->m_nVolume <= 0) continue;
        if (!availableFor(*source, item)) continue;
        const int whole = source->m_nVolume;
        // For 150 wanted from holdings of 100 and 80, the first gives 100 and the second 50.
        const int take = std::min(remaining, whole);
        remaining -= take;

        HoldingPtr p = boost::dynamic_pointer_cast<CPositionDetail>(source->copy());
        if (!p) continue;
        // Must come before the receiver is set: until then the copy still names the source's
        // account, and the securities account is looked up for that one.
        if (isStockLikeBroker(brokerTypeOf(p->m_accountInfo)))
            p->m_strSecuAccount = CStkDataHelper::getSecuAccount(p->m_accountInfo, p->m_strExchangeID);
        p->m_accountInfo = receiver;
        p->m_nVolume = take;
        p->m_strTradingDay = tradeDate;
        // What the source has closed stays with the source; the copy starts without closed volume
        // or profit.
        p->m_dCloseProfit = 0.0;
        p->m_nCloseVolume = 0;
        p->m_dCloseAmount = 0.0;
        scale(p->m_dMargin, take, whole);
        scale(p->m_dMarketValue, take, whole);
        scale(p->m_dInstrumentValue, take, whole);

        // The receiver takes stock over at the last price, not at the parent's cost: 100 at 10.5
        // gives an open cost of 1050 and an open price of 10.5. The profit is then the scaled
        // instrument value less that new cost.
        if (isStockValued(receiverType)) {
            if (isSet(p->m_dLastPrice)) {
                p->m_dOpenCost = take * p->m_dLastPrice;
                p->m_dPositionCost = p->m_dOpenCost;
                p->m_dOpenPrice = p->m_dLastPrice;
            }
            p->m_dFloatProfit = p->m_dInstrumentValue - p->m_dOpenCost;
            p->m_dPositionProfit = p->m_dFloatProfit;
        } else if (receiverType == BROKER_TYPE_HGT) {
            // The account is already the receiver here, so this is the receiver's rate. Cost and
            // open price are converted with it: 100 at 20 with a rate of 0.9 costs 1800, at an
            // open price of 18. The value is converted with the holding's own exchange rate
            // instead.
            const double rate = CAccountDetailHelper::getAccountRate(p->m_accountInfo, OFFSET_OPEN, true);
            CPositionDetailHelper::getPositionRate(*p);
            if (isSet(p->m_dLastPrice)) {
                p->m_dOpenCost = take * p->m_dLastPrice * rate;
                p->m_dPositionCost = p->m_dOpenCost;
                p->m_dOpenPrice = p->m_dLastPrice * rate;
            }
            p->m_dFloatProfit = p->m_dInstrumentValue * p->m_dExchangeRate - p->m_dOpenCost;
            p->m_dPositionProfit = p->m_dFloatProfit;
        } else {
            // The remaining kinds keep the parent's open price, so cost and profit are simply
            // split in proportion.
            scale(p->m_dOpenCost, take, whole);
            scale(p->m_dFloatProfit, take, whole);
            scale(p->m_dPositionCost, take, whole);
            scale(p->m_dPositionProfit, take, whole);
        }

        // The copy's counters are rebuilt from the item's day flag: today's volume is on the road
        // and not yet usable, older volume is yesterday's and usable at once.
        if (isStockValued(receiverType)) {
            p->m_nFrozenVolume = 0;
            p->m_nYesterdayVolume = item.m_bIsToday ? 0 : take;
            p->m_nOnRoadVolume = item.m_bIsToday ? take : 0;
            p->m_nCanUseVolume = item.m_bIsToday ? 0 : take;
        } else if (receiverType == BROKER_TYPE_HGT) {
            p->m_nYesterdayVolume = p->m_nOnRoadVolume = p->m_nFrozenVolume = 0;
            p->m_nCanUseVolume = take;
        }
        result.push_back(p);
        if (remaining == 0) return true;
    }
    return false;
}

// Adds b into a and leaves b as it is. Without an account on a nothing is added, because the
// broker type decides which counters and prices apply.
void PositionCalculator::mergePositionBtoPositionA(HoldingPtr a, HoldingPtr b) {
    if (!a || !b || !a->m_accountInfo) return;
    a->m_nVolume += b->m_nVolume;
    const auto add = [](double& to, double from) {
        if (isSet(from)) to += from;
    };
    add(a->m_dMargin, b->m_dMargin);
    add(a->m_dOpenCost, b->m_dOpenCost);
    add(a->m_dFloatProfit, b->m_dFloatProfit);
    add(a->m_dMarketValue, b->m_dMarketValue);
    add(a->m_dPositionCost, b->m_dPositionCost);
    add(a->m_dPositionProfit, b->m_dPositionProfit);
    add(a->m_dInstrumentValue, b->m_dInstrumentValue);
    const int type = brokerTypeOf(a->m_accountInfo);
    if (isStockValued(type)) {
        const auto addCount = [](int& to, int from) {
            if (from != INVALID_INT) to += from;
        };
        addCount(a->m_nCanUseVolume, b->m_nCanUseVolume);
        addCount(a->m_nOnRoadVolume, b->m_nOnRoadVolume);
        addCount(a->m_nYesterdayVolume, b->m_nYesterdayVolume);
    }
    // The open price becomes the average over both parts, so the cost must have been added before:
    // 100 costing 1000 plus 50 costing 600 gives 1600 / 150, about 10.67. Other kinds keep a's
    // open price.
    if ((isStockValued(type) || type == BROKER_TYPE_HGT) && !isZero(a->m_nVolume))
        a->m_dOpenPrice = a->m_dOpenCost / a->m_nVolume;
}

bool PositionCalculator::adjustAddPosition(AccountPtr parent, AccountPtr child, const PositionAdjustItem& item) {
    if (!parent || !child) return false;
    parent->assertHeld();
    child->assertHeld();
    const CAccountInfoPtr childInfo = child->getAccountInfo();
    const std::string childKey = childInfo ? childInfo->getKey() : std::string();
    // Only the item's instrument can match: the rest of the parent is not read.
    std::vector<HoldingPtr> picked;
    // A shortfall ends the adjustment here, before anything in the child has changed.
    if (!getAdjustPositionDetail(child, positions::instrumentHoldings(*parent, item.m_strExchangeID,
                                                                      item.m_strInstrumentID),
                                 item, picked)) {
        YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_ERROR, "adjustAddPosition, 母账户可调持仓不足, accountKey: %s",
                  childKey.c_str());
        return false;
    }
    const int parentType = brokerTypeOf(parent->getAccountInfo());
    const boost::shared_ptr<Calculator> calculator = coreCalculator();
    for (const HoldingPtr& p : picked) {
        // Looked up again for every copy, after the earlier ones were filed, so that the search
        // sees the child's current holdings.
        HoldingPtr target = targetOf(*child, parentType, *p, item);
        if (boost::shared_ptr<CAccountDetail> detail = child->getAccountDetail()) {
            // A holding without a last price brings no amount (an unset price would swamp the sum).
            if (isSet(p->m_dLastPrice)) detail->m_dDeposit += p->m_nVolume * p->m_dLastPrice;
        }
        if (target)
            mergePositionBtoPositionA(target, p);
        else
            target = p;
        YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_INFO, "[position adjustPosition]: up pos %s",
                  target->toString().c_str());
        child->updateData(target, false);
        // The combined record must show the same total as the holding it belongs to, so it takes
        // the target's volume after the merge, not the copy's. The change is made on a copy of the
        // record, which is then filed.
        if (p->m_eFutureTradeType == FUTURE_TRADE_COMBINATION) {
            boost::shared_ptr<CCombinePositionDetail> combined;
            child->getTypedData(CPositionDetailHelper::getCombinePositionKey(*p), combined);
            if (combined) {
                boost::shared_ptr<CCombinePositionDetail> next =
                    boost::dynamic_pointer_cast<CCombinePositionDetail>(combined->copy());
                next->m_accountInfo = target->m_accountInfo;
                next->m_nVolume = target->m_nVolume;
                child->updateData(next, false);
            }
        }
        // The account detail is filed last, after the deposit change and the calculator's run.
        if (calculator) calculator->calcAccountDetail(child);
        if (boost::shared_ptr<CAccountDetail> detail = child->getAccountDetail()) child->updateData(detail, false);
    }
    return true;
}

}  // namespace zavodurez
