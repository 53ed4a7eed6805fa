#pragma once
// Helpers of credit contracts (margin financing and securities lending). Free functions; no
// state, any thread.
#include <boost/shared_ptr.hpp>

#include "Dealcore/DealcoreExport.h"

namespace zavodurez {

class CStkCompacts;

// The contract is closed (status '3' or '4'); false for an empty pointer.
DEALCORE_EXPORT bool isClosedCompact(boost::shared_ptr<CStkCompacts> compact);

}  // namespace zavodurez
