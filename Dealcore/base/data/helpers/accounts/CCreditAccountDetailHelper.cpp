#include "Dealcore/base/data/helpers/accounts/CCreditAccountDetailHelper.h"

#include <sstream>

#include "Dealcore/base/data/rules/ZwAccountHelper.h"
#include "recstore/records/CAccountInfo.h"
#include "recstore/records/CCreditAccountDetail.h"

namespace zavodurez {

std::string CCreditAccountDetailHelper::getLogString(const boost::shared_ptr<CCreditAccountDetail>& d) {
    if (!d || !d->m_accountInfo) return "[]";
    // The labels are the log's own, blanks included.
    const std::pair<const char*, double> values[] = {
        {"m_dAvailable=", d->m_dAvailable},
        {"m_dAssureAsset=", d->m_dAssureAsset},
        {"m_dEntrustAsset=", d->m_dEntrustAsset},
        {"m_dAssureEnbuyBalance=", d->m_dAssureEnbuyBalance},
        {"m_dFinEnbuyBalance=", d->m_dFinEnbuyBalance},
        {"m_dSloEnrepaidBalance=", d->m_dSloEnrepaidBalance},
        {"m_dFinEnrepaidBalance=", d->m_dFinEnrepaidBalance},
        {"m_dFinMaxQuota=", d->m_dFinMaxQuota},
        {"m_dFinEnableQuota=", d->m_dFinEnableQuota},
        {"m_dFinUsedQuota=", d->m_dFinUsedQuota},
        {"m_dFinUsedBail=", d->m_dFinUsedBail},
        {"m_dFinCompactBalance=", d->m_dFinCompactBalance},
        {"m_dFinMarketValue=", d->m_dFinMarketValue},
        {"m_dSloMaxQuota= ", d->m_dSloMaxQuota},
        {"m_dSloEnableQuota = ", d->m_dSloEnableQuota},
        {"m_dSloUsedQuota = ", d->m_dSloUsedQuota},
        {"m_dSloUsedBail = ", d->m_dSloUsedBail},
        {"m_dSloCompactBalance = ", d->m_dSloCompactBalance},
        {"m_dSloMarketValue = ", d->m_dSloMarketValue},
    };
    std::ostringstream out;
    out << "[ " << "account=" << accountDisplayID(d->m_accountInfo);
    for (const auto& v : values) out << ", " << v.first << v.second;
    out << ", " << "]";
    return out.str();
}

}  // namespace zavodurez
