#pragma once
// Log texts of order tags. Static members only; no state, any thread.
#include <string>

#include <boost/shared_ptr.hpp>

#include "Dealcore/DealcoreExport.h"

namespace zavodurez {

class CZwOrderTag;

class DEALCORE_EXPORT CZwOrderTagHelper {
public:
    // One line of the tag's user, ids, date, types and session; "" for no tag.
    static std::string getLogString(const boost::shared_ptr<CZwOrderTag>& tag);
};

}  // namespace zavodurez
