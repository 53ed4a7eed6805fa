#include "Dealcore/base/data/helpers/accounts/CAccountDetailHelper.h"

#include <cmath>

#include "Dealcore/base/data/center/CoreAccess.h"
#include "Dealcore/base/data/rules/DoubleCompare.h"
#include "Dealcore/base/data/helpers/LogTextFormat.h"
#include "Dealcore/base/data/rules/ZwAccountHelper.h"
#include "recstore/records/CAccountDetail.h"
#include "recstore/records/CAccountInfo.h"
#include "recstore/records/CExchangeRateInfo.h"
#include "toolbox/LogCenter.h"

namespace zavodurez {

namespace {

// A change of the available funds by this fraction or more is logged.
const double AVAILABLE_JUMP_RATIO = 0.5;

bool availableJumped(double o, double n) {
    const bool oldSet = !isUnsetValue(o), newSet = !isUnsetValue(n);
    if (oldSet && newSet) {
        if (isZero(o)) return !isZero(n);
        return isGreaterOrEqual(std::fabs(n - o) / o, AVAILABLE_JUMP_RATIO);
    }
    return oldSet != newSet;
}

}  // namespace

double CAccountDetailHelper::getAccountRate(const CAccountInfoPtr& account, EOffset_Flag_Type offset, bool withFloat) {
    boost::shared_ptr<CExchangeRateInfo> r;
    if (account->m_nBrokerType == BROKER_TYPE_HGT) r = firstExchangeRate(account);
    if (r) {
        if (offset == OFFSET_OPEN) return withFloat ? r->m_dBuyRate * (r->m_dBuyFloatRatio + 1.0) : r->m_dBuyRate;
        return withFloat ? r->m_dSellRate * (r->m_dSellFloatRatio + 1.0) : r->m_dSellRate;
    }
    YV_LOG_ERROR(boost::format("[%1%] return error exchangeRate 0.0, account:%2%, type:%3%") %
                 "zavodurez::CAccountDetailHelper::getAccountRate" % accountDisplayID(account) %
                 static_cast<int>(offset));
    return 0.0;
}

void CAccountDetailHelper::testLogAccountDetail(const std::string& tag, const CAccountDetailPtr& oldDetail,
                                                const CAccountDetailPtr& newDetail) {
    if (!oldDetail || !newDetail) return;
    if (!availableJumped(oldDetail->m_dAvailable, newDetail->m_dAvailable)) return;
    YV_LOG_INFO(boost::format("[%1%] [%2%] old : %3% new : %4%") %
                "zavodurez::CAccountDetailHelper::testLogAccountDetail" % tag % getLogString(oldDetail) %
                getLogString(newDetail));
}

std::string CAccountDetailHelper::getLogString(const CAccountDetailPtr& d) {
    if (!d || !d->m_accountInfo) return std::string();
    return logtext::fill(
        "[ account: %1%, m_dBalance: %2%, m_dPreBalance: %3%, m_dAvailable: %4%, m_dAssureAsset: %5%, "
        "m_dEntrustAsset: %6% ]",
        accountDisplayID(d->m_accountInfo), d->m_dBalance, d->m_dPreBalance, d->m_dAvailable, d->m_dAssureAsset,
        d->m_dEntrustAsset);
}

}  // namespace zavodurez
