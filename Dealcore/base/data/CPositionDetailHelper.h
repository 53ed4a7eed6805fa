#pragma once
// Helpers of position entries: their log texts. Static members only; no state, any thread;
// callers holding records of a store hold its lock.
#include <map>
#include <string>

#include <boost/shared_ptr.hpp>

#include "Dealcore/DealcoreExport.h"

namespace zavodurez {

class CPositionDetail;

class DEALCORE_EXPORT CPositionDetailHelper {
public:
    // One line of the entry; "" for no entry or an entry without an account.
    static std::string getLogString(const boost::shared_ptr<CPositionDetail>& position);
    // Short texts of the entries in key order, separated by one blank; unset entries are
    // skipped. Futures entries show direction and hedge flag, others the usable volume.
    static std::string getLogString(const std::map<std::string, boost::shared_ptr<CPositionDetail>>& positions);
};

}  // namespace zavodurez
