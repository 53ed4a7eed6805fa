#pragma once
// Broker text codes of exchange-traded stock-option orders: pure mappings between the broker
// interface's short texts and the order enumerations, record keys and operation names, and
// which of two order answers is newer. Where a text is examined only its first character
// counts. Static members only; no state, any thread.
#include <string>

#include <boost/shared_ptr.hpp>

#include "Dealcore/DealcoreExport.h"
#include "recstore/RecordEnums.h"

namespace zavodurez {

class CAccountInfo;
class StockOptionQueryOrderResp;

class DEALCORE_EXPORT CStockOptionDataHelper {
public:
    // "买入开仓" and kin, "认购行权"/"认沽行权", "锁定", "解锁"; "" for other entrust types.
    static std::string getExOptName(EEntrustBS direction, EOffset_Flag_Type offset, EEntrustTypes entrustType,
                                    const boost::shared_ptr<CAccountInfo>& account);
    // Market of the exchange type, "_" and the code.
    static std::string getStockOptionKey(const std::string& exchangeType, const std::string& code);
    // "1" open, "2" close, any other text -1 (whole texts compared).
    static EOffset_Flag_Type getOptByEntrustBS(const std::string& entrustBS, const std::string& unused);
    // '2' for an empty text or one below "1", else its first character + 3; not the inverse
    // of getEntrustProp.
    static EBrokerPriceType getPriceTypeByEntrustProp(const std::string& entrustProp);
    // Whether answer `a` describes a later state of the order than `b`.
    static bool isNewer(const boost::shared_ptr<StockOptionQueryOrderResp>& a,
                        const boost::shared_ptr<StockOptionQueryOrderResp>& b);
    // '1' "SHO" and "SH", '2' "SZ", the number 0 for any other market.
    static int getExchangeTypeByMarket(const std::string& market);
    // '1' "SHO", '2' "SZ"; "" for any other.
    static std::string getMarketByExchangeType(const std::string& exchangeType);
    // '1' "SH", '2' "SZ"; "" for any other.
    static std::string getMarketByExchType4Stock(const std::string& exchangeType);
    // "1" for a sell, "0" for anything else.
    static std::string getEntrustBS(EEntrustBS direction);
    static EEntrustBS getZwBSFlag(const std::string& entrustBS);
    // "1" for a close ('1'), "0" for anything else.
    static std::string getOffsetFlag(EOffset_Flag_Type offset);
    static EOffset_Flag_Type getZwOffsetFlag(const std::string& offsetFlag);
    static char getCoveredFlag(ECoveredFlag covered);
    // 'Y' "1", 'U' "2", 'X' "3", 'W' "4", anything else "0".
    static std::string getEntrustProp(EBrokerPriceType priceType);
    // Exercise (38, 39) '1', lock (40) '2', unlock (41) '3', any other operation '0'.
    static char getEntrustTypeByOperationType(EOperationType operation);
    // "1" exercise, "2" lock, "3" unlock, anything else a plain order.
    static EEntrustTypes getZwEntrustType(const std::string& entrustType);
};

}  // namespace zavodurez
