#include "Dealcore/base/data/helpers/orders/COrderDetailHelper.h"

#include <map>
#include <set>

#include "Dealcore/ZwConstants.h"
#include "Dealcore/base/data/rules/DoubleCompare.h"
#include "Dealcore/base/data/store/AccountData.h"
#include "Dealcore/base/data/helpers/LogTextFormat.h"
#include "Dealcore/base/data/rules/ZwAccountHelper.h"
#include "Dealcore/base/data/rules/MarketPredicates.h"
#include "Dealcore/base/data/rules/RecordStates.h"
#include "recstore/RecordEnums.h"
#include "recstore/records/CAccountInfo.h"
#include "recstore/records/CAccountOrderStaticsData.h"
#include "recstore/records/COrderDetail.h"
#include "recstore/records/COrderInfo.h"
#include "recstore/records/CZwOrderTag.h"
#include "recstore/records/OrderResp.h"

namespace zavodurez {

namespace {

std::set<std::string> tagKeys(const std::vector<CZwOrderTagPtr>& tags) {
    std::set<std::string> keys;
    for (size_t i = 0; i < tags.size(); ++i)
        if (tags[i]) keys.insert(tags[i]->getKey());
    return keys;
}

}  // namespace

std::string COrderDetailHelper::key(const CAccountInfoPtr& account, int first, int second, const std::string& third) {
    return account->getKey() + KEY_SPLITTER + std::to_string(first) + KEY_SPLITTER + std::to_string(second) +
           KEY_SPLITTER + third;
}

bool COrderDetailHelper::isStkComplete(EEntrustStatus status) { return isFinalOrderStatus(status); }

bool COrderDetailHelper::isStkComplete(const std::string& status) {
    return !status.empty() && isFinalOrderStatus(static_cast<unsigned char>(status[0]));
}

bool COrderDetailHelper::isHGTComplete(EEntrustStatus status) { return isFinalOrderStatus(status); }

bool COrderDetailHelper::isHGTComplete(const std::string& status) { return isStkComplete(status); }

int COrderDetailHelper::getDeclaration(const COrderDetailPtr& order) {
    if (!order || order->m_nOrderStatus == ENTRUST_STATUS_REJECTED) return 0;
    return isCancelledOrderStatus(order->m_nOrderStatus) ? 2 : 1;
}

bool COrderDetailHelper::isOpen(const COrderDetailPtr& order) { return order && order->m_nOffsetFlag == OFFSET_OPEN; }

bool COrderDetailHelper::isMayCauseWithDraw(const COrderDetailPtr& order) {
    return order && order->m_nOrderStatus != ENTRUST_STATUS_FINAL_8 && order->m_nOrderStatus != ENTRUST_STATUS_REJECTED;
}

void COrderDetailHelper::transHedgeType(int hedgeSet, std::vector<EHedge_Flag_Type>& flags) {
    if (hedgeSet & 1) flags.push_back(HEDGE_SPECULATION);
    if (hedgeSet & 2) flags.push_back(HEDGE_ARBITRAGE);
    if (hedgeSet & 4) flags.push_back(HEDGE_HEDGE);
}

COrderDetailPtr COrderDetailHelper::getOrderDetailByZwTag(const CAccountDataPtr& accountData,
                                                          const CZwOrderTagPtr& tag) {
    return accountData ? accountData->getOrderByZwTag(tag) : COrderDetailPtr();
}

void COrderDetailHelper::getOrderDetailsByZwTags(const CAccountDataPtr& accountData, std::vector<CZwOrderTagPtr>& tags,
                                                 std::vector<COrderDetailPtr>& out) {
    if (!accountData) return;
    const std::set<std::string> keys = tagKeys(tags);
    out.reserve(out.size() + tags.size());
    CAccountData::Lock lock(accountData);
    CAccountData::RecordsView orders = accountData->viewMapData(COrderDetail::TYPE_ID);
    for (CAccountData::RecordMap::const_iterator it = orders.begin(); it != orders.end(); ++it) {
        COrderDetailPtr order = boost::dynamic_pointer_cast<COrderDetail>(it->second);
        if (order && order->m_orderTag && keys.count(order->m_orderTag->getKey())) out.push_back(order);
    }
}

void COrderDetailHelper::getOrderDetailsByZwTags1(const CAccountDataPtr& accountData,
                                                  std::vector<CZwOrderTagPtr>& tags,
                                                  std::vector<COrderDetailPtr>& out) {
    if (!accountData) return;
    CAccountData::Lock lock(accountData);
    std::map<std::string, COrderDetailPtr> byTag;
    CAccountData::RecordsView orders = accountData->viewMapData(COrderDetail::TYPE_ID);
    for (CAccountData::RecordMap::const_iterator it = orders.begin(); it != orders.end(); ++it) {
        COrderDetailPtr order = boost::dynamic_pointer_cast<COrderDetail>(it->second);
        if (order && order->m_orderTag) byTag[order->m_orderTag->getKey()] = order;
    }
    out.reserve(out.size() + tags.size());
    for (size_t i = 0; i < tags.size(); ++i) {
        if (!tags[i]) continue;
        std::map<std::string, COrderDetailPtr>::const_iterator found = byTag.find(tags[i]->getKey());
        if (found != byTag.end()) out.push_back(found->second);
    }
}

void COrderDetailHelper::calcSumOrderStat(const boost::shared_ptr<CAccountOrderStaticsData>& stat,
                                          const COrderDetailPtr& newOrder, const COrderDetailPtr& oldOrder) {
    if (!stat || !newOrder) return;
    const bool repo = isReverseRepoCode(newOrder->m_strExchangeID, newOrder->m_strInstrumentID);
    if (!oldOrder) {
        stat->m_nOrderCount += 1;
        if (!repo) stat->m_nOrderVolume += newOrder->m_nVolumeTotalOriginal;
    }
    if (!repo) {
        if (oldOrder) stat->m_nTradedVolume -= oldOrder->m_nVolumeTraded;
        stat->m_nTradedVolume += newOrder->m_nVolumeTraded;
    }
    const int status = newOrder->m_nOrderStatus;
    if (isCancelledOrderStatus(status)) {
        if (!(oldOrder && isCancelledOrderStatus(oldOrder->m_nOrderStatus))) stat->m_nCancelCount += 1;
    } else if (status == ENTRUST_STATUS_REJECTED) {
        if (!(oldOrder && oldOrder->m_nOrderStatus == ENTRUST_STATUS_REJECTED)) stat->m_nRejectCount += 1;
    }
}

std::string COrderDetailHelper::getLogString(const COrderInfoPtr& o) {
    if (!o || !o->m_accountInfo) return std::string();
    return logtext::fill(
        "[ account: %1%, m_strExchangeId: %2%, m_strProductId: %3%, m_strInstrumentId: %4%, m_nDirection: %5%, "
        "m_nOffsetFlag: %6%, m_nHedgeFlag: %7%, m_nOrderNum: %8%, m_nBusinessNum: %9%, m_dCompleteTime: %10%, "
        "m_strErrorMsg: %11%, m_dPrice: %12%, m_nCommandID: %13%, m_strOrderRef: %14%, m_strLocalInfo: %15% ]",
        accountDisplayID(o->m_accountInfo), o->m_strExchangeId, o->m_strProductId, o->m_strInstrumentId,
        o->m_nDirection, o->m_nOffsetFlag, o->m_nHedgeFlag, o->m_nOrderNum, o->m_nBusinessNum, o->m_dCompleteTime,
        o->m_strErrorMsg, o->m_dPrice, logtext::tagCommandId(o->m_zwTag),
        o->m_orderResp ? o->m_orderResp->m_strOrderRef : std::string(), logtext::tagLocalInfo(o->m_zwTag));
}

std::string COrderDetailHelper::getLogString(const COrderDetailPtr& o) {
    if (!o || !o->m_accountInfo) return std::string();
    return logtext::fill(
        "[ account: %1%, m_strExchangeID: %2%, m_strProductId: %3%, m_strInstrumentID: %4%, m_nDirection: %5%, "
        "m_nOffsetFlag: %6%, m_nHedgeFlag: %7%, m_nVolumeTotal: %8%, m_nVolumeTraded: %9%, m_strDate: %10%, "
        "m_nOrderStatus: %11%, m_nSessionID: %12%, m_strOrderSysID: %13%, m_dLimitPrice: %14%, "
        "m_nCommandID: %15%, m_strOrderRef: %16% ]",
        accountDisplayID(o->m_accountInfo), o->m_strExchangeID, o->m_strProductId, o->m_strInstrumentID,
        o->m_nDirection, o->m_nOffsetFlag, o->m_nHedgeFlag, o->m_nVolumeTotal, o->m_nVolumeTraded,
        logtext::tagDate(o->m_orderTag), o->m_nOrderStatus, o->m_nSessionID, o->m_strOrderSysID, o->m_dLimitPrice,
        logtext::tagCommandId(o->m_orderTag), o->m_strOrderRef);
}

}  // namespace zavodurez
