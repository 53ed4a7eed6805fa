#pragma once
// Deal-statistics helpers: the statistics key of a deal and the reset of a statistics
// record. Static members only; no state, no lock.
#include <string>

#include "Dealcore/DealcoreExport.h"

namespace zavodurez {

class CDealDetail;
class CDealStatics;

class DEALCORE_EXPORT CDealStaticsHelper {
public:
    // code ____ direction ____ offset flag, the codes in decimal.
    static std::string keyFromDetail(const CDealDetail& deal);
    // Average price, dealt volume and dealt amount to 0.
    static void clear(CDealStatics& statics);
};

}  // namespace zavodurez
