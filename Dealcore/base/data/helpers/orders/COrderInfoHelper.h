#pragma once
// Parts of order-information keys. Static members only; no state, no lock, any thread.
#include <string>

#include "Dealcore/DealcoreExport.h"

namespace zavodurez {

class DEALCORE_EXPORT COrderInfoHelper {
public:
    // Of "first____a____b____last" (runs of "_" one separator): first and last as decimal
    // integers (0 when not a number) and head "first____a____b". A key of any other number
    // of pieces leaves the outputs unchanged.
    static void getKeyInfos(const std::string& key, int& first, int& last, std::string& head);
};

}  // namespace zavodurez
