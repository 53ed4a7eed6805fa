#pragma once
// Log texts of products. Static members only; no state, no lock, any thread.
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "Dealcore/DealcoreExport.h"

namespace zavodurez {

class CProduct;

class DEALCORE_EXPORT CProductHelper {
public:
    // Id, name, work flows and the closer, observer and trader lists; "" for none.
    static std::string getLogString(const boost::shared_ptr<CProduct>& product);
};

}  // namespace zavodurez
