#pragma once
// Log text of credit-account funds records. Static members only; no state, no lock, any thread.
#include <string>

#include <boost/shared_ptr.hpp>

#include "Dealcore/DealcoreExport.h"

namespace zavodurez {

class CCreditAccountDetail;

class DEALCORE_EXPORT CCreditAccountDetailHelper {
public:
    // "[ account=..., m_dAvailable=..., ..., ]"; "[]" for none or a record without account.
    static std::string getLogString(const boost::shared_ptr<CCreditAccountDetail>& detail);
};

}  // namespace zavodurez
