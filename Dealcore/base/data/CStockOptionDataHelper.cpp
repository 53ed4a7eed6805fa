#include "Dealcore/base/data/CStockOptionDataHelper.h"

#include "recstore/RecordEnums.h"

namespace zavodurez {

std::string CStockOptionDataHelper::getEntrustBS(EEntrustBS direction) {
    return direction == ENTRUST_SELL ? "1" : "0";
}

std::string CStockOptionDataHelper::getOffsetFlag(EOffset_Flag_Type offset) {
    return offset == OFFSET_CLOSE ? "1" : "0";
}

std::string CStockOptionDataHelper::getEntrustProp(EBrokerPriceType priceType) {
    switch (static_cast<int>(priceType)) {
        case 'U': return "2";
        case 'W': return "4";
        case 'X': return "3";
        case 'Y': return "1";
        default: return "0";  // '2' included
    }
}

char CStockOptionDataHelper::getEntrustTypeByOperationType(EOperationType operation) {
    switch (static_cast<int>(operation)) {
        case 38:
        case 39: return '1';
        case 40: return '2';
        case 41: return '3';
        default: return '0';
    }
}

}  // namespace zavodurez
