#pragma once
// The families of the 50 operation types (EOperationType, values 0 to 49) and the plain
// operations a composite futures operation is carried out as. Pure functions, any thread.
#include <vector>

#include "Dealcore/DealcoreExport.h"

namespace zavodurez {

enum EOperationFamily {
    OPERATION_FAMILY_NONE = -1,
    OPERATION_FAMILY_FUTURES = 0,       // 0 to 17: futures-like positions, direction, offset and hedge flag
    OPERATION_FAMILY_SECURITIES = 1,    // 18, 19: cash accounts
    OPERATION_FAMILY_CREDIT = 2,        // 20 to 25: margin financing, securities lending, their contracts
    OPERATION_FAMILY_FUND = 3,          // 26 to 29: listed and structured funds
    OPERATION_FAMILY_PLEDGE = 4,        // 30, 31: bonds pledged for repurchase
    OPERATION_FAMILY_STOCK_OPTION = 5,  // 32 to 41: option positions and their covered stock
    OPERATION_FAMILY_NEEQ = 6,          // 42 to 49: transfers, only on the market "NEEQ"
};

DEALCORE_EXPORT bool isValidOperation(int operation);
// OPERATION_FAMILY_NONE outside 0 to 49.
DEALCORE_EXPORT EOperationFamily operationFamily(int operation);

// The legs of a composite futures operation (6 to 13) in the order they are served, e.g.
// 12 (open long closing today's short first): 5, 4, 0. Empty for every other operation.
DEALCORE_EXPORT const std::vector<int>& compositeOperationLegs(int operation);

}  // namespace zavodurez
