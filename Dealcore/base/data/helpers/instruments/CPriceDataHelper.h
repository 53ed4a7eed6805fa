#pragma once
// Quote helpers: the quote's key and log text, the order price of a price type from the
// ladders (with fallbacks and the limit check), last prices, traded volume in shares and the
// quote's time. Static members only; no state, any thread. Price types are the EPriceType
// numbers (0-4 ask 5..1, 5 last, 6-10 bid 1..5, 11 fixed, 12 limit, 13 own side, 14 opposite
// side); operations the EOperationType numbers.
#include <string>

#include <boost/shared_ptr.hpp>

#include "Dealcore/DealcoreExport.h"

namespace zavodurez {

class CPriceData;

class DEALCORE_EXPORT CPriceDataHelper {
public:
    // One line naming platform, instrument, times and last and previous close; "" for no quote.
    static std::string getLogString(const boost::shared_ptr<CPriceData>& price);

    // platformId ____ market ____ code.
    static std::string genKey(int platformId, const std::string& market, const std::string& code);
    // The first usable rung of the type's ladder, else the last price, else the previous close;
    // DBL_MAX for no quote or nothing set. A price outside the limits is logged, not changed.
    static double getPrice(const boost::shared_ptr<CPriceData>& price, int priceType, int operation);
    // The raw rung of the type, no fallback: DBL_MAX for types 11, 12, unknown types, no quote.
    static double getOriginPrice(const boost::shared_ptr<CPriceData>& price, int priceType, int operation);
    // fixPrice for the fixed type 11, else getPrice.
    static double getPriceAndFix(const boost::shared_ptr<CPriceData>& price, int priceType, int operation,
                                 double fixPrice);
    // Traded volume in shares (bond and repo lots of 10, share lots of 100, Stock Connect by
    // the instrument's multiple); 0 for no quote.
    static int toRealVolume(const boost::shared_ptr<CPriceData>& price);
    // The gateway's last price with its fallbacks to previous closes; 0.0 when none is known.
    static double getLastPrice(int platformId, const std::string& market, const std::string& code);
    // Seconds of the quote's trading day and update time; 0 for no quote. Throws the number
    // conversion error when the texts hold other characters than digits and separators.
    static int toUpdateSecond(const boost::shared_ptr<CPriceData>& price);
    // Night quotes (18:00 and later) count on the calendar day before their trading day.
    static bool isNewPriceSecond(int lastSecond, int newSecond);
};

}  // namespace zavodurez
