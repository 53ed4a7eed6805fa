#pragma once
// Helpers of deal records (fills): their log texts. Static members only; no state, any
// thread; callers holding records of a store hold its lock.
#include <string>

#include <boost/shared_ptr.hpp>

#include "Dealcore/DealcoreExport.h"

namespace zavodurez {

class CDealDetail;

class DEALCORE_EXPORT CDealDetailHelper {
public:
    // One line of the deal's account, instrument, flags, volume, price and tag; "" for no
    // deal or a deal without an account.
    static std::string getLogString(const boost::shared_ptr<CDealDetail>& deal);
};

}  // namespace zavodurez
