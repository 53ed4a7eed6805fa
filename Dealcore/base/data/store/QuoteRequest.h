#pragma once
// CQuoteRequest: the handle of one quote subscription (id, platform, market, code). Held
// through shared pointers by account stores and tasks; releasing the last owner ends the
// subscription through the gateway installed in the root object at that moment. Takes no lock.
#include <stdint.h>

#include <string>

#include <boost/shared_ptr.hpp>

#include "Dealcore/DealcoreExport.h"

namespace zavodurez {

class DEALCORE_EXPORT CQuoteRequest {
public:
    CQuoteRequest(int64_t subscriptionId, int platformId, std::string market, std::string code);
    // Unsubscribes with the handle's id through the current gateway. Without a root object
    // (process exit) or without a gateway nothing is left to tell, and nothing is done.
    ~CQuoteRequest();

    int64_t getSubscriptionId() const { return m_nSubscriptionId; }
    int getPlatformId() const { return m_nPlatformId; }
    const std::string& getMarket() const { return m_strMarket; }
    const std::string& getCode() const { return m_strCode; }

private:
    int64_t m_nSubscriptionId;
    int m_nPlatformId;
    std::string m_strMarket;
    std::string m_strCode;
};

typedef boost::shared_ptr<CQuoteRequest> CQuoteRequestPtr;

}  // namespace zavodurez
