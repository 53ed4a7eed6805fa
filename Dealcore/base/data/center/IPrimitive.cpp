/*
 * Supplies the default bodies of a gateway's quote, session and clock operations, plus the
 * non-virtual subQuote. subQuote goes through the virtual subscribeQuote, so a derived gateway
 * that overrides the latter changes both.
 */
#include "Dealcore/base/data/center/IPrimitive.h"

#include <boost/make_shared.hpp>

#include "Dealcore/Dealcore.h"
#include "Dealcore/base/data/center/CoreAccess.h"
#include "Dealcore/base/data/helpers/DataHelper.h"
#include "Dealcore/base/data/store/QuoteRequest.h"
#include "recstore/records/CAccountInfo.h"
#include "recstore/records/CPriceData.h"
#include "toolbox/Clock.h"

namespace zavodurez {

namespace {
const int64_t INVALID_SUBSCRIPTION_ID = -1;
}

int64_t IPrimitive::subscribeQuote(int, std::string, std::string, const QuoteCallback&) {
    return INVALID_SUBSCRIPTION_ID;
}

void IPrimitive::unSubscribeQuote(int, std::string, std::string, int64_t) {}

boost::shared_ptr<CPriceData> IPrimitive::queryQuote(int, std::string, std::string) {
    return boost::shared_ptr<CPriceData>();
}

std::string IPrimitive::getSessionTag(boost::shared_ptr<CAccountInfo>) { return std::string(); }

int64_t IPrimitive::getRequestId(boost::shared_ptr<CAccountInfo>) { return 0; }

int64_t IPrimitive::getCurrentTime() const { return utils::currentSeconds(); }

std::string IPrimitive::getOrderAddr() const { return std::string(); }

// Asks the gateway installed in the root object, which need not be this one, for the address. With
// none installed the address stays empty and the text is still built. The pair passed in is not
// used.
std::string IPrimitive::getTaskLocalInfo(std::pair<int, int>) const {
    std::string address;
    if (IPrimitivePtr gateway = coreGateway()) address = gateway->getOrderAddr();
    return DataHelper::genLocalInfo(std::string(), address);
}

boost::shared_ptr<CQuoteRequest> IPrimitive::subQuote(int platformId, std::string market, std::string code,
                                                      const QuoteCallback& callback) {
    int64_t id = subscribeQuote(platformId, market, code, callback);
    // The handle keeps platform, market and code beside the id, the same four values that
    // unSubscribeQuote takes.
    return boost::make_shared<CQuoteRequest>(id, platformId, market, code);
}

}  // namespace zavodurez
