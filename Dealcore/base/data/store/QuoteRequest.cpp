/*
 * Ties a quote subscription to the lifetime of an object, ending it in the destructor.
 */
#include "Dealcore/base/data/store/QuoteRequest.h"

#include "Dealcore/base/data/store/StoreHost.h"

namespace zavodurez {

CQuoteRequest::CQuoteRequest(int64_t subscriptionId, int platformId, std::string market, std::string code)
    : m_nSubscriptionId(subscriptionId), m_nPlatformId(platformId), m_strMarket(market), m_strCode(code) {}

CQuoteRequest::~CQuoteRequest() {
    // Fetched at release and not stored, so the handle itself keeps no host alive.
    boost::shared_ptr<StoreHost> host = storeHost();
    if (!host) return;
    host->unsubscribeQuote(m_nPlatformId, m_strMarket, m_strCode, m_nSubscriptionId);
}

}  // namespace zavodurez
