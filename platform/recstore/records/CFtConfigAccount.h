#pragma once
// CFtConfigAccount: an account's configuration: its risk rules (speculation, product, asset,
// stock, frequency and daily caps) and the sub-account settings (enabled flag, initial funds,
// quotas, configured text). Held by value by the sub-account that owns it; copied there. Plain
// record; callers sharing one hold IData::Lock.
#include <string>
#include <vector>

#include "recstore/Record.h"
#include "recstore/records/CAccountInfo.h"
#include "recstore/records/CFtAccountCompliance.h"
#include "recstore/records/CFtProductCompliance.h"
#include "recstore/records/CAssetsRC.h"
#include "recstore/records/CStkProductCompliance.h"
#include "recstore/records/CAccountFreqCompliance.h"

namespace zavodurez {

#define ZW_CFtConfigAccount_FIELDS(F)                               \
    F(CAccountInfoPtr, m_accountInfo)                               \
    F(CFtAccountCompliancePtr, m_ftAccountCompliance)               \
    F(std::vector<CFtProductCompliancePtr>, m_vecProductCompliance) \
    F(std::vector<CAssetsRCPtr>, m_vecAssetsRC)                     \
    F(CStkProductCompliancePtr, m_stkProductCompliance)             \
    F(double, m_dDailyNetBuyCap)                                    \
    F(bool, m_bDailyNetBuyCapOn)                                    \
    F(bool, m_bDailyOrderCountCapOn)                                \
    F(int, m_nDailyOrderCountCap)                                   \
    F(CAccountFreqCompliancePtr, m_freqCompliance)                  \
    F(bool, m_bEnable)                                              \
    F(double, m_dInitialFunds)                                      \
    F(double, m_dFinMaxQuota)                                       \
    F(double, m_dSloMaxQuota)                                       \
    F(std::string, m_strConfigText)                                 \
    F(double, m_dLoggedAmount)

class CFtConfigAccount : public IData {
    ZW_RECORD(CFtConfigAccount, IData, 20027, -1, ZW_CFtConfigAccount_FIELDS)
};
typedef boost::shared_ptr<CFtConfigAccount> CFtConfigAccountPtr;

}  // namespace zavodurez
