#pragma once
// Membership of an instrument in a built-in instrument category. Any thread; reads the data
// centre's instrument table under its own lock.
#include <string>

#include "Dealcore/DealcoreExport.h"

namespace zavodurez {

// Built-in category of new-share subscription codes: SH codes beginning "730", "732" or
// "780", and SZ share codes whose instrument has no listing days yet (-1).
const int CATEGORY_NEW_SHARE_SUBSCRIPTION = 1062;
// Built-in category of new-bond subscription codes: SH codes beginning "733" or "783", and SZ
// bond codes whose instrument has no listing days yet.
const int CATEGORY_NEW_BOND_SUBSCRIPTION = 1068;

// Whether (market, code, name) belongs to the built-in category. Only the new-share
// subscription category is answered so far; every other id gives false.
DEALCORE_EXPORT bool isTypedStock(int categoryId, const std::string& market, const std::string& code,
                                  const std::string& name);

}  // namespace zavodurez
