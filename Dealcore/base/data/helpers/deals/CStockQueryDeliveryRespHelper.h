#pragma once
// Log text of stock delivery query answers. Static members only; no state, no lock, any thread.
#include <string>

#include <boost/shared_ptr.hpp>

#include "Dealcore/DealcoreExport.h"

namespace zavodurez {

class StockQueryDeliveryResp;

class DEALCORE_EXPORT CStockQueryDeliveryRespHelper {
public:
    // "[ exchangeName=..., ..., accountName=... ]"; "[]" for none.
    static std::string getLogString(const boost::shared_ptr<StockQueryDeliveryResp>& resp);
};

}  // namespace zavodurez
