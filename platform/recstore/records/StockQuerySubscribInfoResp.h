#pragma once
// StockQuerySubscribInfoResp: the subscription quota of an account for a market (empty code) or
// one code; applied only when above 0. Plain record; callers sharing one hold IData::Lock.
// Key: parent account key (each of its five parts followed by ____) ____ market ____ code.
#include <string>

#include "recstore/Record.h"
#include "recstore/records/CAccountInfo.h"

namespace zavodurez {

#define ZW_StockQuerySubscribInfoResp_FIELDS(F) \
    F(CAccountInfoPtr, m_accountInfo)           \
    F(std::string, m_strExchangeID)             \
    F(std::string, m_strInstrumentID)           \
    F(int, m_nSubscribeQuota)

class StockQuerySubscribInfoResp : public IData {
    ZW_RECORD(StockQuerySubscribInfoResp, IData, 16770, -1, ZW_StockQuerySubscribInfoResp_FIELDS)
public:
    std::string getKey() const override;
    static std::string genKey(const CAccountInfoPtr& account, const std::string& exchangeId,
                              const std::string& instrumentId);
    // The account's first five key parts, each followed by ____ ("" for no account).
    static std::string parentAccountKey(const CAccountInfoPtr& account);
};
typedef boost::shared_ptr<StockQuerySubscribInfoResp> StockQuerySubscribInfoRespPtr;

}  // namespace zavodurez
