#pragma once
// CClosePositionRequest: a request to close what an opening deal left, sent when its stop-profit
// (stop type 1) or stop-loss (2) fires on a quote. Plain record; callers sharing one hold
// IData::Lock.
// Key: account ____ m_strExchangeID ____ m_strInstrumentID ____ m_strTradeID (one request per
// opening deal).
#include <string>

#include "recstore/Record.h"
#include "recstore/records/CAccountInfo.h"
#include "recstore/records/CPriceData.h"

namespace zavodurez {

#define ZW_CClosePositionRequest_FIELDS(F) \
    F(CAccountInfoPtr, m_accountInfo)      \
    F(CPriceDataPtr, m_priceData)          \
    F(int, m_eOperationType)               \
    F(std::string, m_strExchangeID)        \
    F(std::string, m_strInstrumentID)      \
    F(std::string, m_strProductID)         \
    F(int, m_nVolume)                      \
    F(std::string, m_strRemark)            \
    F(std::string, m_strTradeID)           \
    F(int, m_nStopType)

class CClosePositionRequest : public IData {
    ZW_RECORD(CClosePositionRequest, IData, 20011, -1, ZW_CClosePositionRequest_FIELDS)
public:
    std::string getKey() const override;
    static std::string genKey(const CAccountInfoPtr& account, const std::string& exchangeId,
                              const std::string& instrumentId, const std::string& tradeId);
};
typedef boost::shared_ptr<CClosePositionRequest> CClosePositionRequestPtr;

}  // namespace zavodurez
