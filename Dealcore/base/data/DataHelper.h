#pragma once
// Record helpers of general use: platform-id ranges, market-name translation, value markers,
// combination codes, trade ids and the terminal-information text. Static members only; no
// state. Members that read an account store take its lock themselves.
#include <string>

#include <boost/shared_ptr.hpp>

#include "Dealcore/DealcoreExport.h"

namespace zavodurez {

class CAccountInfo;
class CAccountData;
class CDealDetail;
class CValueRange;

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

    // A combination (spread) code holds "&".
    static bool isArbitrage(const std::string& code);
    // Splits "PREFIX leg1&leg2". Without a space and an "&" past the first character, false
    // with prefix "" and both legs the whole code. The market takes no part.
    static bool isArbitrage(const std::string& market, const std::string& code, std::string& leg1,
                            std::string& leg2, std::string& prefix);
    // Two legs of one product in different months: up to the first digit of leg1 both legs
    // agree, and leg2 has a digit there too. An empty leg1 counts as a calendar spread.
    static bool isPeriodArbitrage(const std::string& leg1, const std::string& leg2);

    // The id with "_0" appended when it has no "_", else its counter after the first "_"
    // raised by one ("x_4" -> "x_5"; a counter that does not begin with digits counts as 0).
    static std::string getNextTradeId(const std::string& id);

    // Eleven machine facts joined with "|": the first field, the MAC address, the GUID, four
    // cleaned hardware ids, the CPU id, the user, the disk information and the local IP;
    // address facts are those of the interface that reaches `address`. Never fails.
    static std::string genLocalInfo(const std::string& first, const std::string& address);

    // A real (parent) account, not a sub-account. The pointer must not be null.
    static bool isSuperAccount(const boost::shared_ptr<CAccountInfo>& account);

    // Expiry date (YYYYMMDD) of a reverse-repo deal: its trade date plus the repo's term and
    // `days`, in calendar days. "" for no deal, a code without a term or an unreadable date.
    static std::string getRepurchaseExpireDate(const boost::shared_ptr<CDealDetail>& deal, int days);

    // The platform is listed under "varovi" in the configuration's "setting" section.
    static bool isVaroviIpwanPos(int platformId);

    // Under the store's lock: one of its exchange-status records is in continuous trading.
    // False for an empty store pointer.
    static bool isFutureTrading(const boost::shared_ptr<CAccountData>& accountData);
    // Whether the value lies in the range (tolerance 1e-5): comparison 4 of the first bound is
    // equality alone; otherwise both bounds hold, 3 inclusive, any other code strict, -1 none.
    static bool isValueInRange(double value, CValueRange range);
};

}  // namespace zavodurez
