#pragma once
// Broker text codes of exchange-traded stock-option orders: pure mappings between the broker
// interface's short texts and the order enumerations. Static members only; no state.
#include <string>

#include "Dealcore/DealcoreExport.h"
#include "recstore/RecordEnums.h"

namespace zavodurez {

class DEALCORE_EXPORT CStockOptionDataHelper {
public:
    // "1" for a sell, "0" for anything else.
    static std::string getEntrustBS(EEntrustBS direction);
    // "1" for a close ('1'), "0" for anything else.
    static std::string getOffsetFlag(EOffset_Flag_Type offset);
    // '2' "0", 'U' "2", 'W' "4", 'X' "3", 'Y' "1", anything else "0".
    static std::string getEntrustProp(EBrokerPriceType priceType);
    // Exercise (38, 39) '1', lock (40) '2', unlock (41) '3', any other operation '0'.
    static char getEntrustTypeByOperationType(EOperationType operation);
};

}  // namespace zavodurez
