#pragma once
// Log texts of user-information replies. Static members only; no state, no lock, any thread.
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "Dealcore/DealcoreExport.h"

namespace zavodurez {

class CGetUserInfoResp;

class DEALCORE_EXPORT CGetUserInfoRespHelper {
public:
    // The products (id:name), the accounts' display ids and the order-server counts; a
    // missing response prints the frame with empty lists.
    static std::string getLogString(const boost::shared_ptr<CGetUserInfoResp>& resp);
};

}  // namespace zavodurez
