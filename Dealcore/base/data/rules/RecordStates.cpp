#include "Dealcore/base/data/rules/RecordStates.h"

#include "Dealcore/base/data/rules/DoubleCompare.h"
#include "recstore/RecordCodes.h"
#include "recstore/RecordEnums.h"
#include "recstore/records/CAccountInfo.h"
#include "recstore/records/COrderDetail.h"
#include "recstore/records/COrderInfo.h"
#include "recstore/records/CStkCompacts.h"

namespace zavodurez {

namespace {

// Secondary (submit) states above this one are final for futures-like accounts.
const int SECONDARY_STATUS_FINAL_ABOVE = '3';

bool isStockLikeType(int t) { return t == BROKER_TYPE_STOCK || t == BROKER_TYPE_CREDIT || t == BROKER_TYPE_NEEQ; }

}  // namespace

bool isFinalOrderStatus(int s) {
    return s == ENTRUST_STATUS_CANCELED_5 || s == ENTRUST_STATUS_CANCELED_6 || s == ENTRUST_STATUS_FINAL_8 ||
           s == ENTRUST_STATUS_REJECTED;
}

bool isCancelledOrderStatus(int s) { return s == ENTRUST_STATUS_CANCELED_5 || s == ENTRUST_STATUS_CANCELED_6; }

bool orderCompleted(const COrderInfo& info) { return info.m_dCompleteTime > PRICE_TOLERANCE; }

bool orderCompleted(const COrderDetail& order) {
    if (!order.m_accountInfo) return false;
    const int type = order.m_accountInfo->m_nBrokerType;
    const int status = order.m_nOrderStatus;
    if (isStockLikeType(type)) return isFinalOrderStatus(status);
    if (type == BROKER_TYPE_HGT) return isFinalOrderStatus(status);
    if (order.m_nSecondaryStatus > SECONDARY_STATUS_FINAL_ABOVE) return true;
    if (status == ENTRUST_STATUS_FINAL_8 || status == ENTRUST_STATUS_CANCELED_6 || status == ENTRUST_STATUS_CANCELED_5)
        return true;
    if (order.m_nVolumeTraded == order.m_nVolumeTotalOriginal) return true;
    return isFinalOrderStatus(status);
}

bool isClosedCompact(boost::shared_ptr<CStkCompacts> compact) {
    return compact &&
           (compact->m_eCompactStatus == COMPACT_STATUS_CLOSED || compact->m_eCompactStatus == COMPACT_STATUS_CLOSED_BROKER);
}

}  // namespace zavodurez
