// A child's positions set from its parent: today's futures moves hand the child copies of the
// parent's deals that no child holds yet; overnight and stock-kind moves, and what free deals
// cannot cover, move holdings directly. Locks: the parent for the whole call, then each child.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <boost/pointer_cast.hpp>

#include "Dealcore/base/calculator/positions/PositionCalculator.h"
#include "Dealcore/base/calculator/positions/PositionRules.h"
#include "Dealcore/base/data/rules/ZwAccountHelper.h"
#include "Dealcore/base/data/store/AccountData.h"
#include "Dealcore/base/data/subaccount/SubAccount.h"
#include "recstore/RecordCodes.h"
#include "recstore/records/CDealDetail.h"
#include "toolbox/LogCenter.h"

namespace zavodurez {

namespace {

typedef std::map<std::string, std::pair<PositionCalculator::DealPtr, int> > FreeDeals;

// The parent's deals with what no child holds of them yet; fully handed-out ones leave.
FreeDeals freeDealsOf(const PositionCalculator::AccountPtr& parent,
                      const std::vector<PositionCalculator::AccountPtr>& children) {
    FreeDeals free;
    for (const IDataPtr& record : parent->getRecordSequence(CDealDetail::TYPE_ID))
        if (PositionCalculator::DealPtr d = boost::dynamic_pointer_cast<CDealDetail>(record))
            free.emplace(d->getKey(), std::make_pair(d, d->m_nVolume));
    const CAccountInfoPtr parentInfo = parent->getAccountInfo();
    for (const PositionCalculator::AccountPtr& child : children) {
        if (!child) continue;
        CAccountData::Lock lock(child);
        for (const IDataPtr& record : child->getRecordSequence(CDealDetail::TYPE_ID)) {
            const CDealDetail* d = dynamic_cast<const CDealDetail*>(record.get());
            if (!d) continue;
            FreeDeals::iterator it = free.find(CDealDetail::genKey(parentInfo, d->m_strExchangeID, d->m_strInstrumentID,
                                                                   d->m_strTradeID, d->m_strTradeSubID,
                                                                   d->m_strOrderSysID, d->m_nDirection));
            if (it == free.end()) continue;
            it->second.second -= d->m_nVolume;
            if (it->second.second == 0) free.erase(it);
        }
    }
    return free;
}

bool qualifies(const CDealDetail& d, int remaining, const PositionAdjustItem& item, int volume) {
    if (remaining <= 0 || item.m_eSideFlag != SIDE_LONG) return false;
    if (d.m_strExchangeID != item.m_strExchangeID || d.m_strInstrumentID != item.m_strInstrumentID ||
        d.m_nDirection != item.m_nDirection || d.m_nHedgeFlag != item.m_nHedgeFlag)
        return false;
    return volume >= 0 ? d.m_nOffsetFlag == OFFSET_OPEN
                       : (d.m_nOffsetFlag == OFFSET_CLOSE_TODAY || d.m_nOffsetFlag == OFFSET_CLOSE);
}

}  // namespace

bool PositionCalculator::adjustPositionOfChildByParent(AccountPtr parent, const std::vector<AccountPtr>& children,
                                                       boost::shared_ptr<SubAccount> subAccount,
                                                       const std::vector<PositionAdjustItem>& items) {
    const AccountPtr child = subAccount ? subAccount->getData() : AccountPtr();
    if (!parent || !child) return false;
    CAccountData::Lock lock(parent);
    if (!isCanAdjustPosition(parent, children, child, items)) return false;
    const CAccountInfoPtr parentInfo = parent->getAccountInfo();
    const std::string parentKey = parentInfo ? parentInfo->getKey() : std::string();
    const int parentType = brokerTypeOf(parentInfo);
    const CAccountInfoPtr subInfo = subAccount->getAccountInfo();

    bool result = true;
    std::vector<PositionAdjustItem> direct;
    FreeDeals free;
    if (parentType == BROKER_TYPE_FUTURE) free = freeDealsOf(parent, children);

    for (const PositionAdjustItem& item : items) {
        if (positions::isStockKindBroker(parentType) || !item.m_bIsToday) {
            YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_INFO, "证券和信用隔夜仓调整, 不调整成交, accountKey: %s",
                      parentKey.c_str());
            result = false;
            direct.push_back(item);
            continue;
        }
        int v = item.m_nVolume;
        // Nothing to hand over: settled as it stands.
        bool settled = v == 0;
        for (FreeDeals::iterator it = free.begin(); !settled && it != free.end(); ++it) {
            const DealPtr& d = it->second.first;
            int& remaining = it->second.second;
            if (!qualifies(*d, remaining, item, v)) continue;
            DealPtr c = boost::dynamic_pointer_cast<CDealDetail>(d->copy());
            if (!c || d->m_nVolume <= 0) continue;
            c->m_accountInfo = subInfo;
            // The sub-account applies a deal once: a second share of one it took would only
            // file its record again with the new volume. What is left moves directly.
            if (subAccount->deals().count(c->getKey())) continue;
            const int want = v >= 0 ? v : -v;
            c->m_nVolume = remaining >= want ? want : remaining;
            const double ratio = static_cast<double>(c->m_nVolume) / d->m_nVolume;
            if (c->m_dComssion != INVALID_DOUBLE) c->m_dComssion *= ratio;
            if (c->m_dTradeAmount != INVALID_DOUBLE) c->m_dTradeAmount *= ratio;
            const int got = subAccount->onDeal(c, true);
            // What this child took is no longer free for the next item.
            if (got > 0) remaining -= got;
            if (v >= 0) {
                v -= got;
                settled = v <= 0;
            } else if (got >= -v) {
                settled = true;
            } else {
                v += got;
            }
        }
        if (!settled) {
            result = false;
            PositionAdjustItem rest = item;
            rest.m_nVolume = v;
            direct.push_back(rest);
        }
    }
    if (!result) {
        YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_INFO, "直接调整仓位, accountKey: %s", parentKey.c_str());
        result = adjustPosition(parent, child, direct);
        subAccount->save();
    }
    for (const PositionAdjustItem& item : items)
        updatePositionStatics(child, item.m_strExchangeID, item.m_strInstrumentID, true);
    return result;
}

}  // namespace zavodurez
