#pragma once
// StockQueryPledgeResp: a bond in pledge of an account (the broker's answer and the account's own
// record): market, stockholder account, bond and standard-bond code, pledged volume (may go below
// 0). Members other than the account are named like the broker's keys. Plain record; callers
// sharing one hold IData::Lock.
// Key: account ____ exchangeID ____ stockCode.
#include <string>

#include "recstore/Record.h"
#include "recstore/records/CAccountInfo.h"

namespace zavodurez {

#define ZW_StockQueryPledgeResp_FIELDS(F) \
    F(double, pledgeVolume)               \
    F(CAccountInfoPtr, m_accountInfo)     \
    F(std::string, exchangeID)            \
    F(std::string, stockAccount)          \
    F(std::string, stockCode)             \
    F(std::string, standardCode)

class StockQueryPledgeResp : public IData {
    ZW_RECORD(StockQueryPledgeResp, IData, 16768, -1, ZW_StockQueryPledgeResp_FIELDS)
public:
    std::string getKey() const override;
    static std::string genKey(const CAccountInfoPtr& account, const std::string& exchangeId,
                              const std::string& stockCode);
    // The pledged volume under the funds calculation's name for it.
    double getPledgeVolume() const { return pledgeVolume; }
};
typedef boost::shared_ptr<StockQueryPledgeResp> StockQueryPledgeRespPtr;

}  // namespace zavodurez
