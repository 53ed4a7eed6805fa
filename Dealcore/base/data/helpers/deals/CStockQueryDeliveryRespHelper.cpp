#include "Dealcore/base/data/helpers/deals/CStockQueryDeliveryRespHelper.h"

#include "Dealcore/base/data/helpers/LogTextFormat.h"
#include "Dealcore/base/data/rules/ZwAccountHelper.h"
#include "recstore/records/CAccountInfo.h"
#include "recstore/records/StockQueryDeliveryResp.h"

namespace zavodurez {

std::string CStockQueryDeliveryRespHelper::getLogString(const boost::shared_ptr<StockQueryDeliveryResp>& r) {
    if (!r) return "[]";
    return logtext::fill(
        "[ exchangeName=%1%, stockAccount=%2%, stockCode=%3%, stockName=%4%, bizAmount=%5%, bizPrice=%6%, "
        "bizBalance=%7%, bizNo=%8%, entrustNo=%9%, m_accountInfo=%10%, accountName=%11% ]",
        r->exchangeName, r->stockAccount, r->stockCode, r->stockName, r->bizAmount, r->bizPrice, r->bizBalance,
        r->bizNo, r->entrustNo, accountDisplayID(r->m_accountInfo),
        r->m_accountInfo ? r->m_accountInfo->m_strAccountName : std::string());
}

}  // namespace zavodurez
