/*
 * Translates between the broker's one-character texts for option orders and the order
 * enumerations, in both directions. Decoding mostly goes through firstChar into a switch or
 * comparison with a fallback, so an empty or unknown text yields a default value instead of an
 * error. Record keys build on getMarketByExchangeType. Parsing of open and close texts is handed
 * to CStkDataHelper and the choice of the newer answer to isNewerAnswer, so a change in either
 * place also changes option orders.
 */
#include "Dealcore/base/data/helpers/orders/CStockOptionDataHelper.h"

#include "Dealcore/base/data/helpers/orders/CStkDataHelper.h"
#include "Dealcore/base/data/rules/MarketPredicates.h"
#include "Dealcore/base/data/helpers/orders/OrderAnswerOrder.h"
#include "recstore/records/StockOptionQueryOrderResp.h"

namespace zavodurez {

namespace {

// The '\0' for an empty text equals none of the characters tested below, so empty and unknown
// texts share one fallback.
char firstChar(const std::string& text) { return text.empty() ? '\0' : text[0]; }

}  // namespace

std::string CStockOptionDataHelper::getExOptName(EEntrustBS direction, EOffset_Flag_Type offset,
                                                 EEntrustTypes entrustType,
                                                 const boost::shared_ptr<CAccountInfo>& /*account*/) {
    switch (static_cast<int>(entrustType)) {
        case ENTRUST_BUY_SELL:
            // Any direction but buy reads as a sell and any offset but open as a close. The
            // std::string is needed because two literals cannot be joined with +.
            return std::string(direction == ENTRUST_BUY ? "买入" : "卖出") + (offset == OFFSET_OPEN ? "开仓" : "平仓");
        // Here the direction tells call from put, and the offset is ignored.
        case ENTRUST_EXERCISE: return direction == ENTRUST_BUY ? "认购行权" : "认沽行权";
        case ENTRUST_LOCK: return "锁定";
        case ENTRUST_UNLOCK: return "解锁";
        default: return "";
    }
}

std::string CStockOptionDataHelper::getStockOptionKey(const std::string& exchangeType, const std::string& code) {
    // Type "1" with code "10001234" gives "SHO_10001234"; an unknown type still gives "_10001234",
    // not an empty key.
    return getMarketByExchangeType(exchangeType) + "_" + code;
}

EOffset_Flag_Type CStockOptionDataHelper::getOptByEntrustBS(const std::string& entrustBS, const std::string& unused) {
    return CStkDataHelper::getOptByEntrustBS(entrustBS, unused);
}

EBrokerPriceType CStockOptionDataHelper::getPriceTypeByEntrustProp(const std::string& entrustProp) {
    // Compared as signed char, bytes from 0x80 up are negative and also give the limit type. Text
    // "1" passes and becomes '1' + 3 = '4'.
    if (entrustProp.empty() || static_cast<signed char>(entrustProp[0]) < '1') return BROKER_PRICE_LIMIT;
    return static_cast<EBrokerPriceType>(static_cast<signed char>(entrustProp[0]) + 3);
}

bool CStockOptionDataHelper::isNewer(const boost::shared_ptr<StockOptionQueryOrderResp>& a,
                                     const boost::shared_ptr<StockOptionQueryOrderResp>& b) {
    // An existing answer is newer than a missing one; with a missing, or both, the result is
    // false.
    if (!a || !b) return a && !b;
    return isNewerAnswer(a->m_strEntrustStatus, a->m_nBusinessAmount, b->m_strEntrustStatus, b->m_nBusinessAmount);
}

int CStockOptionDataHelper::getExchangeTypeByMarket(const std::string& market) {
    // Both Shanghai markets share '1', so going back through getMarketByExchangeType turns "SH"
    // into "SHO".
    if (isShoMarket(market) || isShMarket(market)) return '1';
    if (isSzMarket(market)) return '2';
    return 0;
}

std::string CStockOptionDataHelper::getMarketByExchangeType(const std::string& exchangeType) {
    switch (firstChar(exchangeType)) {
        case '1': return MARKET_SH_OPTION;
        case '2': return MARKET_SZ;
        default: return "";
    }
}

std::string CStockOptionDataHelper::getMarketByExchType4Stock(const std::string& exchangeType) {
    switch (firstChar(exchangeType)) {
        case '1': return MARKET_SH;
        case '2': return MARKET_SZ;
        default: return "";
    }
}

std::string CStockOptionDataHelper::getEntrustBS(EEntrustBS direction) {
    return static_cast<int>(direction) == ENTRUST_SELL ? "1" : "0";
}

// Inverse of getEntrustBS for buy and sell; an empty or unknown text reads as a buy.
EEntrustBS CStockOptionDataHelper::getZwBSFlag(const std::string& entrustBS) {
    return firstChar(entrustBS) == '1' ? ENTRUST_SELL : ENTRUST_BUY;
}

std::string CStockOptionDataHelper::getOffsetFlag(EOffset_Flag_Type offset) {
    return static_cast<int>(offset) == OFFSET_CLOSE ? "1" : "0";
}

EOffset_Flag_Type CStockOptionDataHelper::getZwOffsetFlag(const std::string& offsetFlag) {
    return firstChar(offsetFlag) == '1' ? OFFSET_CLOSE : OFFSET_OPEN;
}

char CStockOptionDataHelper::getCoveredFlag(ECoveredFlag covered) {
    return static_cast<int>(covered) == COVERED_YES ? '1' : '0';
}

std::string CStockOptionDataHelper::getEntrustProp(EBrokerPriceType priceType) {
    switch (static_cast<int>(priceType)) {
        case 'Y': return "1";
        case 'U': return "2";
        case 'X': return "3";
        case 'W': return "4";
        default: return "0";  // '2' included
    }
}

// Call and put exercise share '1', so getZwEntrustType restores the exercise but not which of the
// two it was.
char CStockOptionDataHelper::getEntrustTypeByOperationType(EOperationType operation) {
    switch (static_cast<int>(operation)) {
        case OPT_OPTION_CALL_EXERCISE:
        case OPT_OPTION_PUT_EXERCISE: return '1';
        case OPT_OPTION_SECU_LOCK: return '2';
        case OPT_OPTION_SECU_UNLOCK: return '3';
        default: return '0';
    }
}

EEntrustTypes CStockOptionDataHelper::getZwEntrustType(const std::string& entrustType) {
    switch (firstChar(entrustType)) {
        case '1': return ENTRUST_EXERCISE;
        case '2': return ENTRUST_LOCK;
        case '3': return ENTRUST_UNLOCK;
        default: return ENTRUST_BUY_SELL;
    }
}

}  // namespace zavodurez
