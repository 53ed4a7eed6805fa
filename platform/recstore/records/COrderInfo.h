#pragma once
// COrderInfo: a task's view of one order it placed (request, broker reply, progress, errors,
// cancel bookkeeping). Plain record; the task holds it under its lock.
// Key: m_zwTag's m_nTaskId ____ m_strDate ____ m_strSessionTag ____ m_nRequestID ("" without
// a tag). Settled names: the task tag is m_zwTag, the broker tag (reply identity) m_orderTag;
// m_accountInfo, m_nErrorID, m_nDealNum, m_dDealAmount, m_bUnfilledHandled; the exchange
// order id is m_orderTag's m_strOrderSysID.
#include <string>

#include "recstore/Record.h"
#include "recstore/records/CAccountInfo.h"
#include "recstore/records/CCodeOrderParam.h"
#include "recstore/records/COrderTag.h"
#include "recstore/records/CZwOrderTag.h"
#include "recstore/records/OrderResp.h"

namespace zavodurez {

#define ZW_COrderInfo_FIELDS(F)                  \
    F(CAccountInfoPtr, m_accountInfo)            \
    F(OrderRespPtr, m_orderResp)                 \
    F(std::string, m_strExchangeId)              \
    F(std::string, m_strProductId)               \
    F(std::string, m_strInstrumentId)            \
    F(std::string, m_strInstrumentName)          \
    F(COrderTagPtr, m_orderTag)                  \
    F(int, m_eBrokerPriceType)                   \
    F(int, m_eOperationType)                     \
    F(double, m_dPrice)                          \
    F(int, m_nDirection)                         \
    F(int, m_nOffsetFlag)                        \
    F(int, m_nHedgeFlag)                         \
    F(int, m_nOrderNum)                          \
    F(int, m_nBusinessNum)                       \
    F(double, m_dCompleteTime)                   \
    F(std::string, m_strErrorMsg)                \
    F(double, m_dOrderTime)                      \
    F(int, m_eCoveredFlag)                       \
    F(CZwOrderTagPtr, m_zwTag)                   \
    F(double, m_dFrozenMargin)                   \
    F(double, m_dDealAmount)                     \
    F(int, m_nDealNum)                           \
    F(double, m_dResponseTime)                   \
    F(double, m_dCancelInterval)                 \
    F(double, m_dCancelTime)                     \
    F(int, m_nCancelCount)                       \
    F(int, m_nErrorID)                           \
    F(std::string, m_strOrderExtra)              \
    F(bool, m_bUnfilledHandled)                  \
    F(int, m_eEntrustType)                       \
    ZW_ORDER_CARRIED_FIELDS(F)

class COrderInfo : public IData {
    ZW_RECORD(COrderInfo, IData, 539, -1, ZW_COrderInfo_FIELDS)
public:
    std::string getKey() const override;
    static std::string genKey(int taskId, const std::string& date, const std::string& sessionTag, int requestId);
};
typedef boost::shared_ptr<COrderInfo> COrderInfoPtr;
typedef std::vector<COrderInfoPtr> COrderInfoVec;

}  // namespace zavodurez
