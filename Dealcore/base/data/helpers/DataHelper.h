#pragma once
// Record helpers of general use: platform-id ranges, market-name translation, value markers,
// combination codes, trade ids and the terminal-information text. Static members only; no
// state. Members that read an account store take its lock themselves.
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "Dealcore/DealcoreExport.h"
#include "Dealcore/base/data/store/FundsSums.h"
#include "recstore/IData.h"
#include "toolbox/Bson.h"
#include "recstore/RecordEnums.h"

namespace zavodurez {

class CAccountInfo;
class CAccountData;
class CDealDetail;
class COrderUserParam;
class CValueRange;
class CInstrumentDetail;
class CPositionDetail;
class CExchangeDetail;
class COrderCommand;
class StockQueryDeliveryResp;

// What a data-server list load throws when a phase runs out of tries: this plain character
// string (a `const char*`, not an exception class), the type the hosting program catches.
extern DEALCORE_EXPORT const char* const DATA_SERVER_LIST_FAILED;  // "fatal error"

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
    // address facts are those of the interface that reaches `address`, read at each call; the
    // machine's own facts are read once per process. Never fails; callable from any thread.
    static std::string genLocalInfo(const std::string& first, const std::string& address);

    // A real (parent) account, not a sub-account. The pointer must not be null.
    static bool isSuperAccount(const boost::shared_ptr<CAccountInfo>& account);

    // Expiry date (YYYYMMDD) of a reverse-repo deal: its trade date plus the repo's term and
    // `days`, in calendar days. "" for no deal, a code without a term or an unreadable date.
    static std::string getRepurchaseExpireDate(const boost::shared_ptr<CDealDetail>& deal, int days);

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

    // --- futures account sums (DataHelperMargin.cpp); the caller holds the account's lock ---
    // Margin held by positions and frozen by live orders and order records. On platform 20001
    // the exchanges' relief rules pool them (larger side per product or instrument, larger
    // leg of combinations and hedge instructions, configured product pairs); elsewhere every
    // amount counts in full. Unset (DBL_MAX) amounts are never added. The frozen margin of a
    // spread order that has none is computed and stored in the order. Records of another type
    // and empty pointers are skipped; both totals are 0.0 for an empty account.
    static void calcSingleMargin(const std::vector<IDataPtr>& positions, const std::vector<IDataPtr>& orders,
                                 const std::vector<IDataPtr>& orderInfos, double& totalFrozenMargin,
                                 double& totalCurrentMargin, int platform,
                                 const boost::shared_ptr<CAccountData>& account);
    // Commission frozen by live orders; a spread order closing positions outside "SHFE" is
    // priced leg by leg against today's positions (close-today rate for today's part, the
    // close-yesterday rate for the rest). The third vector is not read.
    static void calcFrozenCommission(const boost::shared_ptr<CAccountData>& account,
                                     const std::vector<IDataPtr>& positions, const std::vector<IDataPtr>& orders,
                                     const std::vector<IDataPtr>& unused, double& out);
    // The futures funds figures of calcSingleMargin (without order records),
    // calcFrozenCommission and calcSubscribFee, in one walk over the positions and one over the
    // orders: the same sums to the bit. `holdings` is the positions' part of an earlier call
    // (null for none): the caller hands it back only while no position's shape has moved since
    // (FundsSums::currentShapes), and it serves while the fee records leave the same instruments
    // out of the larger-side rule; otherwise the positions are walked. It gets the part to keep
    // (null when the positions' part read other records: combination legs).
    struct FuturesFunds {
        double frozenMargin = 0.0, currentMargin = 0.0, frozenCommission = 0.0, subscribFee = 0.0;
    };
    static void calcFuturesFunds(const boost::shared_ptr<CAccountData>& account,
                                 const std::vector<IDataPtr>& positions, const std::vector<IDataPtr>& orders,
                                 int platform, std::shared_ptr<const FundsSums::Kept>& holdings,
                                 FuturesFunds& out);
    // Sum of the positions' floating losses; a combination pair counts its joint loss once.
    static void calcProfitLoss(const boost::shared_ptr<CAccountData>& account, const std::vector<IDataPtr>& positions,
                               double unused, double& out);
    // Configured subscription fee of every order that reached the exchange, twice for an
    // order in status '6'.
    static void calcSubscribFee(const boost::shared_ptr<CAccountData>& account, const std::vector<IDataPtr>& orders,
                                double& out);

    // --- reverse repos and pledges (DataHelperRepurchase.cpp) ---
    // The market's standard-bond code for the platform, as getStandBandCode.
    static std::string getPledgeLoanRepurchaseImpawnCode(std::string market, int platformId);
    // Pledge code of a security through the store's translation; the code itself on "SZ", ""
    // without a store or translation.
    static std::string getPledgeCode(std::string market, std::string code, boost::shared_ptr<CAccountData> account);
    // The security behind a pledge code, by the same rule.
    static std::string getCodeByPledgeCode(std::string market, std::string code,
                                           boost::shared_ptr<CAccountData> account);
    // Code of the position a pledge order affects: the security, or the standard bond when
    // pledging out; "" without a store.
    static std::string getPledgeOrderPosCode(std::string market, std::string code,
                                             boost::shared_ptr<CAccountData> account, EOffset_Flag_Type offset);
    // A reverse-repo or standard-bond code of its market; the platform is not consulted.
    static bool isIpwanPos(const std::string& market, const std::string& code, int platformId);
    // Term in days of the instrument's repo code, or -1.
    static int getRepurchaseExpireDays(boost::shared_ptr<CInstrumentDetail> instrument);
    // Interest of a repo deal: rate (yearly percent) x amount x term / 36500, cut to the cent.
    // 0.0 for no deal or a code without a term.
    static double getRepurchasePrice(boost::shared_ptr<CDealDetail> deal);
    // Queues the repurchase record of a repo position ("repurchase-<account>-<position>") with
    // the deal's volume, expiry, code and market and the interest accrued so far. False, and
    // nothing written, for a missing position, deal or account, or (with an error line) a repo
    // deal whose trading day is no date.
    static bool saveRepurchase(boost::shared_ptr<CPositionDetail> position, boost::shared_ptr<CDealDetail> deal);
    // Day change: clears the positions of repos expired by `date`, credits the interest of
    // matured records to the account detail's pre-balance (not for a super account) and
    // removes those records. Only the account's own records are touched. The caller holds
    // the account's lock.
    static void repurchaseDataChange(boost::shared_ptr<CAccountData> account, std::string date);
    // Queues the pledge-debt record of a pledge deal; false as saveRepurchase.
    static bool savePledgeDebtbyDeal(boost::shared_ptr<CDealDetail> deal);
    // Day change: removes the account's pledge-debt records that expire by `date`.
    static bool removePledgeDebtbyDateChange(boost::shared_ptr<CAccountData> account, std::string date);

    // --- record lists in persistence (DataHelperRecordLists.cpp) ---
    // Queues the records as pages of 5000 in table "ZwTradeData": the head
    // <keyPrefix>____size {"size": pages} and pages <keyPrefix>0, <keyPrefix>1, ... each
    // {"tradeDate", "details": [records]}, all in one request. False when not queued.
    static bool asyncWriteVector(std::string dateText, std::string keyPrefix, const std::vector<IDataPtr>& records);
    // Queues the records as the items of the list `key`, `perItem` records ({"data": [...]})
    // per item (at least 1). False when not queued.
    static bool asyncWriteRedisList(int perItem, std::string key, const std::vector<IDataPtr>& records);
    // Appends the records of every item of the list `key` to out, in order. A missing list
    // adds nothing and is no failure; an unreadable list, or an item without "data", is.
    static bool readRedisList(std::string key, std::vector<IDataPtr>& out);

    // --- deal statistics (DataHelperDealStatics.cpp) ---
    // Folds the deal into the statistics record of its account, instrument, direction, offset
    // and hedge flag (made from the first deal, whose price is the average); a futures
    // account's average divides by the instrument's volume multiple too. With a store, the
    // record is filed there (not published).
    static void transDealDetailtoDealStatic(std::map<std::string, IDataPtr>& statics,
                                            boost::shared_ptr<CDealDetail> deal,
                                            boost::shared_ptr<CAccountData> account);
    // Rebuilds every statistics record of the store from its deals, under its lock.
    static void tryDealDetailtoDealStatic(boost::shared_ptr<CAccountData> account);
    // Folds one record into the store's statistics when it is a deal, under its lock.
    static void tryDealDetailtoDealStatic(IDataPtr record, boost::shared_ptr<CAccountData> account);
    // Folds every deal of the list into the map; no store, no lock.
    static void tryDealDetailtoDealStatic(std::map<std::string, IDataPtr>& statics, const std::vector<IDataPtr>& records);
    // Empties the store's records of the type under its lock; subscribers are not told.
    static void clearMetaData(boost::shared_ptr<CAccountData> account, int typeId);

    // --- trading calendars and instrument lists from the data server (DataHelperNetLists.cpp) ---
    // A request document in, the reply out, on the caller's thread; an empty reply says nothing.
    typedef std::function<bson::BSONObj(const bson::BSONObj&)> NetRequest;
    typedef std::function<void(int, const std::string&, const std::string&)> NetProgress;
    // The calendar of the first of "SHFE", "CFFEX", "DCE", "CZCE", "SH", "SZ" that answers;
    // days unchanged when none does. Never throws.
    static void getTradeDateListFromNet(std::vector<int64_t>& days, const NetRequest& request);
    // Per market its five newest trading days, newest first (0 where there are fewer). Stops
    // quietly at the first failure.
    static void getTradeDateListBymarketFromNet(std::map<std::string, std::vector<int64_t> >& days,
                                                const NetRequest& request, std::vector<std::string> markets);
    // Exchange records of the markets (or their futures aliases) with their current trading
    // day, and every instrument of them. Each phase is tried at most a bounded number of times
    // with a delay between tries; a repeated list phase replaces what its failed try appended.
    // Throws DATA_SERVER_LIST_FAILED (a const char*) when a phase runs out of tries; what was
    // filled stays.
    static void getStockListFromNet(std::set<std::string> markets,
                                    std::vector<boost::shared_ptr<CExchangeDetail> >& exchanges,
                                    std::vector<boost::shared_ptr<CInstrumentDetail> >& instruments,
                                    const NetRequest& dateRequest, const NetRequest& listRequest,
                                    NetProgress& callback);
    // Stores the price steps of a "|"-separated table (six heading pieces, then price, step,
    // ignored) in the data centre; a piece that is no number throws and stores nothing.
    static void ParseMinPriceDiff(std::string market, std::string table);
    // Wait between tries of the data-server loops (1 s by default; tests shorten it).
    static void setNetRetryDelay(double seconds);

    // --- fake commands of hedge instructions (DataHelperHedge.cpp) ---
    // A copy of the instruction with the futures orders its hedge needs; empty for an empty
    // argument. Futures commands of pair hedge types 2 and 3 take the rule-pair path, every
    // other command the basket path. The argument is never changed.
    static boost::shared_ptr<COrderCommand> createFakeCmd(const boost::shared_ptr<COrderCommand>& command);
    // Basket instruction (trade type 4) with enabled hedge parameters: appends one futures
    // order sized by ratio of basket value, value per contract or a fixed count.
    static boost::shared_ptr<COrderCommand> createFakeCmdForHedge(const boost::shared_ptr<COrderCommand>& command);
    // Futures pair hedge: the order list becomes the two legs of the first rule, and for
    // type 2 with the second rule enabled its two legs as well.
    static boost::shared_ptr<COrderCommand> createFakeCmdForFtHedge(const boost::shared_ptr<COrderCommand>& command);

    // --- position opening order (DataHelperPositionOrder.cpp) ---
    typedef std::function<bool(IDataPtr, IDataPtr)> IDataCompare;
    // Sorts v[left..right] in place with a strict order; (0, -1) for an empty vector.
    static void QuickSort(std::vector<IDataPtr>& v, int left, int right, const IDataCompare& comp);
    // Earlier open date first, then the opening deal id; false when either is no position.
    static bool compPos(IDataPtr a, IDataPtr b);

    // --- account utilities (DataHelperAccountUtils.cpp) ---
    // A new answer with the source's fields (the same account information) except
    // exchangeName, which keeps the new record's value. The source must not be empty.
    static boost::shared_ptr<StockQueryDeliveryResp> copyStockQueryDeliveryResp(
        const boost::shared_ptr<StockQueryDeliveryResp>& source);
    // '1', 'D' "SH"; '2', 'H', '8' "SZ"; "" otherwise (first character only).
    static std::string getMarketByExchangeType(const std::string& exchangeType);
    // 24001 for stock-option platform ids (60000 to 69999), else 10000.
    static int getPlatFormId(int platformId);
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


// Records of the array field `name` (dotted names reach into embedded documents), one place
// per element (empty where an element does not parse). False, out unchanged, when the field
// is absent; a field that is no array leaves out unchanged.
DEALCORE_EXPORT bool bsonArrayFieldToIDatas(bson::BSONObj object, const char* name, std::vector<IDataPtr>& out);

// The market's standard-bond code: "888880" / "131990" ("900000" on platforms 10019 and
// 11019), on "spx" platforms other than 10010 and 11010 "SHRQ88" / "SZRQ88"; "" elsewhere.
DEALCORE_EXPORT std::string getStandBandCode(std::string market, int platformId);
// Code of the position a deal affects: the standard bond for a repo code of its own market.
DEALCORE_EXPORT std::string getGovernmentLoanRepurchasePositionCode(std::string market, std::string code,
                                                                    int platformId);
// Display name of that position, or "".
DEALCORE_EXPORT std::string getGovernmentLoanRepurchasePositionName(std::string market, std::string code,
                                                                    int platformId);

}  // namespace zavodurez
