// After a deal of the parent: children that together hold more of the deal's position than the
// parent give up the excess, child by child, each closed by its own copy of the parent's deal.
// Locks: the parent for the whole call, then one child at a time.
#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <boost/pointer_cast.hpp>

#include "Dealcore/base/calculator/Calculator.h"
#include "Dealcore/base/calculator/positions/PositionCalculator.h"
#include "Dealcore/base/calculator/positions/PositionRules.h"
#include "Dealcore/base/data/center/CoreAccess.h"
#include "Dealcore/base/data/center/DataCenter.h"
#include "Dealcore/base/data/store/AccountData.h"
#include "Dealcore/base/data/subaccount/SubAccount.h"
#include "Dealcore/base/data/subaccount/SubAccountRouter.h"
#include "recstore/RecordEnums.h"
#include "recstore/records/CDealDetail.h"

namespace zavodurez {

namespace {

// The sub-account the host registered over the child's store, if any.
boost::shared_ptr<SubAccount> subAccountOf(const std::string& parentKey, const PositionCalculator::AccountPtr& child) {
    const boost::shared_ptr<DataCenter> center = coreDataCenter();
    const boost::shared_ptr<SubAccountRouter> router = center ? center->getSubAccountRouter() : boost::shared_ptr<SubAccountRouter>();
    if (!router) return boost::shared_ptr<SubAccount>();
    for (const boost::shared_ptr<SubAccount>& sub : router->getSubAccounts(parentKey))
        if (sub && sub->getData() == child) return sub;
    return boost::shared_ptr<SubAccount>();
}

int positionOf(Calculator& calculator, const PositionCalculator::AccountPtr& account, const CDealDetail& deal) {
    const int64_t volume = calculator.getPosition(account, deal.m_strExchangeID, deal.m_strInstrumentID,
                                                  deal.m_nDirection, deal.m_nHedgeFlag, deal.m_nOffsetFlag, nullptr);
    if (volume > INT32_MAX) return INT32_MAX;
    if (volume < INT32_MIN) return INT32_MIN;
    return static_cast<int>(volume);
}

}  // namespace

int PositionCalculator::checkClosePosition(AccountPtr parent, const std::vector<AccountPtr>& children, DealPtr deal,
                                           std::map<AccountPtr, int>& result) {
    // An opening deal cannot leave the children above the parent's closable volume.
    if (!parent || !deal || deal->m_nOffsetFlag == OFFSET_OPEN) return 0;
    const boost::shared_ptr<Calculator> calculator = coreCalculator();
    if (!calculator) return 0;
    CAccountData::Lock parentLock(parent);
    const CAccountInfoPtr parentInfo = parent->getAccountInfo();
    const std::string parentKey = parentInfo ? parentInfo->getKey() : std::string();
    const int parentVolume = positionOf(*calculator, parent, *deal);
    int64_t childVolume = 0;
    for (const AccountPtr& child : children) {
        if (!child) continue;
        CAccountData::Lock childLock(child);
        childVolume += positionOf(*calculator, child, *deal);
    }
    const int64_t excess = childVolume - parentVolume;
    int closed = 0;
    for (const AccountPtr& child : children) {
        if (excess <= closed) break;
        if (!child) continue;
        CAccountData::Lock childLock(child);
        const int rest = static_cast<int>(std::min<int64_t>(excess - closed, INT32_MAX));
        // The child gets its own record of the deal: the parent's must not land in its store.
        DealPtr own = boost::dynamic_pointer_cast<CDealDetail>(deal->copy());
        if (!own) continue;
        own->m_accountInfo = child->getAccountInfo();
        positions::takeShareOfDeal(*own, *deal, rest);
        const int r = adjustPositionByForceClose(child, own, rest);
        if (r > 0) {
            result.emplace(child, r);
            closed += r;
            // A sub-account's calculation starts from what it saved: an unsaved close would
            // be undone by the parent's next push.
            if (const boost::shared_ptr<SubAccount> sub = subAccountOf(parentKey, child)) sub->save();
        }
    }
    return closed;
}

int PositionCalculator::adjustPositionByForceClose(AccountPtr account, DealPtr deal, int volume) {
    return calcPositionByDeal(account, deal, volume);
}

}  // namespace zavodurez
