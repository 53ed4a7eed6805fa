#pragma once
// Record helpers of general use: platform-id ranges, market-name translation, value markers,
// combination codes, trade ids and the terminal-information text. Static members only; no
// state. Members that read an account store take its lock themselves.
#include <string>

#include <boost/shared_ptr.hpp>

#include "Dealcore/DealcoreExport.h"
#include "recstore/RecordEnums.h"

namespace zavodurez {

class CAccountInfo;
class CAccountData;
class CDealDetail;
class COrderUserParam;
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

    // Under the store's lock: one of its exchange-status records is in continuous trading.
    // False for an empty store pointer.
    static bool isFutureTrading(const boost::shared_ptr<CAccountData>& accountData);

    // ---- operation, status, range and unit rules (DataHelperRules.cpp) ----
    // Opening, buying and long-side operation types; false for a value outside 0..49.
    static bool isOpen(const EOperationType& operation);
    static bool isBuy(EOperationType operation);
    static bool isLong(EOperationType operation);
    // Rejected, completed, cancelled or risk-rejected.
    static bool isCommandCompleted(EOrderCommandStatus status);
    // Text of a login refusal code; "未知错误" for an unknown one.
    static std::string getLoginMsg(int code);
    // Stop-loss types 3 to 6 are the system's own.
    static bool isSystemStopLoss(int stopLossType);
    // Futures orders are refused before the open, without trading and after the close.
    static bool canFutureOrder(const EExchangeStatus& status);
    // Side of a stock-option position (broker type 6) opened or closed by the order; '0' for
    // every other broker type.
    static ESideFlag getSideFlag(int brokerType, EEntrustBS direction, ECoveredFlag covered,
                                 EOffset_Flag_Type offset);
    // Within 1e-5: comparison 4 of the first bound is equality; otherwise both bounds hold,
    // 3 inclusively, any other code strictly, -1 unbounded.
    static bool isValueInRange(double value, const CValueRange& range);
    // Same second comparison and same (or both unset) values; first comparisons are not compared.
    static bool isSameRange(const CValueRange& a, const CValueRange& b);
    // Stock Connect fee floor of 100.0.
    static double isGreaterThanhgtFee(double fee);

    // ---- broker-kind rules (DataHelperRules.cpp) ----
    // Platform listed under the key of the configuration's "setting" section.
    static bool isKingDomIpwanPos(int platformId);  // "kcxp"
    static bool isVaroviIpwanPos(int platformId);   // "varovi"
    static bool isCTPStock(int platformId);         // "ctp"
    static bool isSPXIpwanPos(int platformId);      // "spx"
    static bool isHundsunIpwanPos(int platformId);  // "hundsun"
    static bool isAPEXIpwanPos(int platformId);     // "apex"
    static bool isFusdkPts(int platformId);         // "fusdk"
    static bool isV8TPts(int platformId);           // "v8t"
    static bool isNeedIpwanPos(int platformId);
    static bool isNeedCheckRepurchasePos(int platformId);
    // Fixed platform ids.
    static bool isHistoryAllowNega(int platformId);
    static bool isNeedCalcAssetVarovi(int platformId);

    // ---- terminal information (DataHelperRules.cpp) ----
    // The record's facts in the order of the machine form, joined with "|", uncleaned.
    static std::string genLocalInfo(const COrderUserParam& param);
    // An empty first field (or an empty text) gets `first`; every other field stays.
    static void fixLocalInfo(std::string& localInfo, const std::string& first);
};

// ---- operation, login and unit texts (DataHelperRules.cpp) ----
// Chinese display text of an operation type; "" outside 0..49.
DEALCORE_EXPORT std::string operationValueToString(int operation);
DEALCORE_EXPORT bool isLoginStatusReady(EBROKER_LOGIN_STATUS status);
// Chinese display text of a login state; "" for 5 and unknown states.
DEALCORE_EXPORT std::string loginStatusToString(int status);
// Display unit: "份" funds, "张" bonds, repos and options, "手" futures, "股" otherwise.
DEALCORE_EXPORT std::string getStockUnit(const std::string& market, const std::string& code);
// Trading unit: 100 for Shanghai and Shenzhen securities other than bonds and repos, else 1.
DEALCORE_EXPORT int getStockTradeUnit(const std::string& market, const std::string& code);

}  // namespace zavodurez
