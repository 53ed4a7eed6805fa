#pragma once
// Record helpers of general use: platform-id ranges, market-name translation and value
// markers. Static members only; no state, no logging.
#include <string>

#include "Dealcore/DealcoreExport.h"

namespace zavodurez {

class DEALCORE_EXPORT DataHelper {
public:
    static bool isStockPlatform(const int& platformId) { return platformId / 10000 == 1; }
    static bool isFuturePlatform(const int& platformId) {
        return platformId >= 20000 && platformId <= 29998;
    }
    static bool isGoldPlatform(const int& platformId) {
        return platformId >= 30000 && platformId <= 39999;
    }
    static bool isHGTPlatform(const int& platformId) {
        return platformId >= 51001 && platformId <= 59998;
    }
    static bool isStockOptionPlatform(const int& platformId) { return platformId / 10000 == 6; }
    static bool isNew3BoardPlatform(const int& platformId) { return platformId / 10000 == 10; }

    static bool isExistBizNo(int bizNo) { return bizNo != 10001; }

    // Translates the second naming scheme of markets ("SSE", "SZSE", "SC", ...).
    static std::string switchMarketName(const std::string& market);

    // True for values beyond +-1e300, the marker of a value never set.
    static bool isInvalidNetValue(double v);
};

}  // namespace zavodurez
