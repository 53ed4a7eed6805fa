#pragma once
// Minimum price step of a security from its market and code alone, without an instrument
// record. Futures take the service's market codes ("IF", "SF", "DF", "ZF"), not exchange names.
// Pure function, any thread.
#include <string>

#include "Dealcore/DealcoreExport.h"

namespace zavodurez {

DEALCORE_EXPORT double getPriceTick(const std::string& market, const std::string& code);

}  // namespace zavodurez
