#pragma once
// Membership of an instrument in a built-in instrument category (ids 1, 1001-1107, 1501, 1601,
// 1701, 2001-2015, 2301-2303, 10001). Any thread; reads the data centre's instrument table
// under its own lock and the gateway's current time; changes nothing.
#include <string>

#include "Dealcore/DealcoreExport.h"

namespace zavodurez {

// Built-in category of new-share subscription codes: SH codes beginning "730", "732" or
// "780", and SZ share codes whose instrument has no listing days yet (-1).
const int CATEGORY_NEW_SHARE_SUBSCRIPTION = 1062;
// Built-in category of new-bond subscription codes: SH codes beginning "733" or "783", and SZ
// bond codes whose instrument has no listing days yet.
const int CATEGORY_NEW_BOND_SUBSCRIPTION = 1068;

// Whether (market, code, name) belongs to the built-in category. The market is the records'
// market text, or the exchange name for futures. Without a gateway (no current date) the
// answer is false for every id, with a warning; an id outside the table gives false.
DEALCORE_EXPORT bool isTypedStock(int categoryId, const std::string& market, const std::string& code,
                                  const std::string& name);

}  // namespace zavodurez
