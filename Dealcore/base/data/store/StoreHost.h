#pragma once
// StoreHost: what an account store asks of the process around it, so that the store sits below
// the data centre and includes nothing above it: whether it is the registered store of its
// account, the pushes of its records to the host, and the quote subscriptions of its
// instruments. The data centre implements it; storeHost() finds the root object's one.
#include <stdint.h>

#include <string>
#include <vector>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "Dealcore/DealcoreExport.h"
#include "recstore/IData.h"

namespace zavodurez {

class CAccountData;
class CAccountInfo;
class CPriceData;
class CQuoteRequest;

class DEALCORE_EXPORT StoreHost {
public:
    typedef boost::function<void(boost::shared_ptr<CPriceData>)> QuoteCallback;

    virtual ~StoreHost() = default;

    // Whether the store is the one registered under the account key.
    virtual bool isRegisteredAs(const std::string& accountKey, const CAccountData* store) const = 0;
    // Whether anyone hears single pushes: without, a store skips the work of one.
    virtual bool hearsPushes() const = 0;
    virtual void pushData(const boost::shared_ptr<CAccountInfo>& account, const IDataPtr& data) = 0;
    virtual void pushDatas(const boost::shared_ptr<CAccountInfo>& account, const std::vector<IDataPtr>& batch) = 0;
    // A handle that ends the subscription when released; empty without a broker gateway.
    virtual boost::shared_ptr<CQuoteRequest> subscribeQuote(int platformId, const std::string& market,
                                                            const std::string& code,
                                                            const QuoteCallback& callback) = 0;
    virtual void unsubscribeQuote(int platformId, const std::string& market, const std::string& code,
                                  int64_t subscriptionId) = 0;
};

// The root object's host, or empty (no root object late at exit). Any thread.
DEALCORE_EXPORT boost::shared_ptr<StoreHost> storeHost();

}  // namespace zavodurez
