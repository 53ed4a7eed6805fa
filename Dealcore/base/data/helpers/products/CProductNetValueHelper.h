#pragma once
// Log texts of product net values. Static members only; no state, no lock, any thread.
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "Dealcore/DealcoreExport.h"

namespace zavodurez {

class CProductNetValue;

class DEALCORE_EXPORT CProductNetValueHelper {
public:
    // "[id=net value,total asset]" with four decimals; "" for no record.
    static std::string getLogString(const boost::shared_ptr<CProductNetValue>& netValue);
};

}  // namespace zavodurez
