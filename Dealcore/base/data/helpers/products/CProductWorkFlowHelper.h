#pragma once
// Log texts of product approval work flows. Static members only; no state, no lock, any thread.
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "Dealcore/DealcoreExport.h"

namespace zavodurez {

class CProductWorkFlow;

class DEALCORE_EXPORT CProductWorkFlowHelper {
public:
    // Id, name, nodes and accounts of an approval work flow; "" for none.
    static std::string getLogString(const boost::shared_ptr<CProductWorkFlow>& flow);
};

}  // namespace zavodurez
