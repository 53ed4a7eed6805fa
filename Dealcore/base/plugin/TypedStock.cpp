#include "Dealcore/base/plugin/TypedStock.h"

#include "Dealcore/base/data/CoreAccess.h"
#include "Dealcore/base/plugin/SecurityCodeRules.h"
#include "recstore/records/CInstrumentDetail.h"

namespace zavodurez {

namespace {

// Listing-days value of an instrument that is not listed yet.
const int DAYS_FROM_IPO_UNLISTED = -1;

bool isSzStockWithIpoDaysUnset(const std::string& market, const std::string& code) {
    if (!isSzMarket(market) || !isStockCode(market, code)) return false;
    boost::shared_ptr<DataCenter> dataCenter = coreDataCenter();
    CInstrumentDetailPtr instrument = dataCenter ? dataCenter->getInstrument(market, code) : CInstrumentDetailPtr();
    return instrument && instrument->m_nDayCountFromIPO == DAYS_FROM_IPO_UNLISTED;
}

}  // namespace

bool isTypedStock(int categoryId, const std::string& market, const std::string& code, const std::string& /*name*/) {
    if (categoryId == CATEGORY_NEW_SHARE_SUBSCRIPTION)
        return isShCode730Or732Or780(market, code) || isSzStockWithIpoDaysUnset(market, code);
    return false;
}

}  // namespace zavodurez
