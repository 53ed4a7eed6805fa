#pragma once
// Log texts of quotes. Static members only; no state, any thread.
#include <string>

#include <boost/shared_ptr.hpp>

#include "Dealcore/DealcoreExport.h"

namespace zavodurez {

class CPriceData;

class DEALCORE_EXPORT CPriceDataHelper {
public:
    // One line naming platform, instrument, times and last and previous close; "" for no quote.
    static std::string getLogString(const boost::shared_ptr<CPriceData>& price);
};

}  // namespace zavodurez
