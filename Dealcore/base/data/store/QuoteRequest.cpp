#include "Dealcore/base/data/store/QuoteRequest.h"

#include "Dealcore/Dealcore.h"
#include "Dealcore/base/data/center/CoreAccess.h"
#include "Dealcore/base/data/center/IPrimitive.h"

namespace zavodurez {

CQuoteRequest::CQuoteRequest(int64_t subscriptionId, int platformId, std::string market, std::string code)
    : m_nSubscriptionId(subscriptionId), m_nPlatformId(platformId), m_strMarket(market), m_strCode(code) {}

CQuoteRequest::~CQuoteRequest() {
    IPrimitivePtr gateway = coreGateway();
    if (!gateway) return;
    gateway->unSubscribeQuote(m_nPlatformId, m_strMarket, m_strCode, m_nSubscriptionId);
}

}  // namespace zavodurez
