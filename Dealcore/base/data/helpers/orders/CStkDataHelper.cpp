/*
 * Translates between the text codes of broker order interfaces and the program's own enums,
 * markets and display names, in both directions, and picks the newer of two order query answers.
 * The conversions keep no state and depend only on their arguments. Codes that are not recognised
 * mostly end in a default, such as an empty string or a buy, instead of an error, so callers
 * cannot always tell them from real values.
 */
#include "Dealcore/base/data/helpers/orders/CStkDataHelper.h"

#include "Dealcore/base/data/rules/MarketPredicates.h"
#include "Dealcore/base/data/helpers/orders/OrderAnswerOrder.h"
#include "recstore/RecordCodes.h"
#include "recstore/records/CAccountInfo.h"
#include "recstore/records/HGTQueryOrderResp.h"
#include "recstore/records/StockQueryOrderResp.h"

namespace zavodurez {

namespace {

// An empty text becomes '\0', which matches no case and so takes the default branch of the
// switches below.
char firstChar(const std::string& text) { return text.empty() ? '\0' : text[0]; }

// Entrust properties from '1' stand for the price types three above them.
const int ENTRUST_PROP_SHIFT = 3;

}  // namespace

std::string CStkDataHelper::getBrokerPriceTypeName(EBrokerPriceType priceType) {
    switch (static_cast<int>(priceType)) {
        case 'v': return "两网及退市交易做市限价";
        case 'w': return "协议定价";
        case 'x': return "协议成交确认";
        case 'y': return "协议互报成交确认";
        case 'z': return "做市限价";
        default: return "";
    }
}

std::string CStkDataHelper::getExOptName(EOffset_Flag_Type offset, EEntrustTypes entrustType,
                                         const boost::shared_ptr<CAccountInfo>& /*account*/) {
    // The offset serves as the trading direction here: open is the buying side and close the
    // selling side, even for short sales.
    const int o = offset;
    switch (static_cast<int>(entrustType)) {
        // Only this type names the pledge operations; under ENTRUST_CREDIT_NORMAL they give an
        // empty name.
        case ENTRUST_BUY_SELL:
            if (o == OFFSET_PLEDGE_IN) return "质押入库";
            if (o == OFFSET_PLEDGE_OUT) return "质押出库";
            [[fallthrough]];  // the plain names of buy and sell
        case ENTRUST_CREDIT_NORMAL:
            if (o == OFFSET_OPEN) return "买入";
            if (o == OFFSET_CLOSE) return "卖出";
            return "";
        case ENTRUST_FINANCING:
            if (o == OFFSET_OPEN) return "融资买入";
            if (o == OFFSET_CLOSE) return "卖券还款";
            return "";
        case ENTRUST_SLO:
            // In securities lending, buying returns borrowed shares and selling opens the short
            // position.
            if (o == OFFSET_OPEN) return "买券还券";
            if (o == OFFSET_CLOSE) return "融券卖出";
            return "";
        default: return "";
    }
}

int CStkDataHelper::getExchangeTypeByMarketAndCode(const std::string& market, const std::string& code) {
    // The code tests must precede the plain market tests: a Shanghai code starting with 90 would
    // otherwise be answered as BROKER_EXCHANGE_SH instead of BROKER_EXCHANGE_D.
    if (isShCode60(market, code)) return BROKER_EXCHANGE_SH;
    if (isShCode90(market, code)) return BROKER_EXCHANGE_D;
    if (isSzCode00Or30(market, code)) return BROKER_EXCHANGE_SZ;
    if (isSzCode20(market, code)) return BROKER_EXCHANGE_H;
    if (isShMarket(market)) return BROKER_EXCHANGE_SH;
    if (isSzMarket(market)) return BROKER_EXCHANGE_SZ;
    if (isNeeqMarket(market)) return BROKER_EXCHANGE_NEEQ;
    return BROKER_EXCHANGE_OTHER;
}

std::string CStkDataHelper::getMarketByExchangeType(const std::string& exchangeType) {
    // Only the first character counts. Several exchange types share a market, so the original type
    // cannot be recovered from the result.
    switch (firstChar(exchangeType)) {
        case BROKER_EXCHANGE_SH:
        case BROKER_EXCHANGE_D: return MARKET_SH;
        case BROKER_EXCHANGE_SZ:
        case BROKER_EXCHANGE_H:
        case BROKER_EXCHANGE_8: return MARKET_SZ;
        case BROKER_EXCHANGE_NEEQ:
        case BROKER_EXCHANGE_NEEQ_A: return MARKET_NEEQ;
        case BROKER_EXCHANGE_HGT: return MARKET_HGT;
        default: return "";
    }
}

std::string CStkDataHelper::getStkKey(const std::string& exchangeType, const std::string& code) {
    // An unknown exchange type leaves the market part empty, giving a key such as "_600000".
    return getMarketByExchangeType(exchangeType) + "_" + code;
}

std::string CStkDataHelper::getEntrustBS(EOffset_Flag_Type offset) {
    switch (static_cast<int>(offset)) {
        case OFFSET_CLOSE: return "2";
        case OFFSET_PLEDGE_OUT: return "C";
        case OFFSET_PLEDGE_IN: return "R";
        // Every offset other than the three above is sent as a buy.
        default: return "1";
    }
}

// Compares the whole text and answers -1 for anything but "1" and "2", pledge codes included. Use
// getZwOffsetFlagByEntrustBS where "R" and "C" matter.
EOffset_Flag_Type CStkDataHelper::getOptByEntrustBS(const std::string& entrustBS, const std::string& /*unused*/) {
    if (entrustBS == "1") return OFFSET_OPEN;
    if (entrustBS == "2") return OFFSET_CLOSE;
    return static_cast<EOffset_Flag_Type>(-1);
}

EBrokerPriceType CStkDataHelper::getPriceTypeByEntrustProp(const std::string& entrustProp) {
    if (entrustProp.empty()) return BROKER_PRICE_LIMIT;
    // As a signed char, a byte from 0x80 up is negative and falls under the limit-price test
    // below.
    const signed char c = static_cast<signed char>(entrustProp[0]);
    // These letters stand for themselves and must be caught before the shift is applied.
    if (c >= 'v' && c <= 'z') return static_cast<EBrokerPriceType>(c);
    if (c < '1') return BROKER_PRICE_LIMIT;
    // '1' becomes '4' and 'A' becomes 'D'.
    return static_cast<EBrokerPriceType>(c + ENTRUST_PROP_SHIFT);
}

std::string CStkDataHelper::getEntrustProp(EBrokerPriceType priceType) {
    const int t = static_cast<int>(priceType);
    // Only the listed types are shifted back, '4' to '1' or 'D' to 'A'. The round trip is
    // therefore not complete: "G" is read as 'J', but 'J' is written as "0".
    const bool shifted = (t >= '4' && t <= '<') || (t >= 'D' && t <= 'I') || t == 'K' || (t >= 'M' && t <= 'Q') ||
                         (t >= 'S' && t <= 'Z') || t == '\\';
    if (shifted) return std::string(1, static_cast<char>(t - ENTRUST_PROP_SHIFT));
    if (t >= 'v' && t <= 'z') return std::string(1, static_cast<char>(t));
    return "0";
}

bool CStkDataHelper::isNewer(const boost::shared_ptr<StockQueryOrderResp>& a,
                             const boost::shared_ptr<StockQueryOrderResp>& b) {
    // An existing answer is newer than a missing one; with both missing the result is false.
    if (!a || !b) return a && !b;
    return isNewerAnswer(a->m_strEntrustStatus, a->m_dBusinessAmount, b->m_strEntrustStatus, b->m_dBusinessAmount);
}

bool CStkDataHelper::isNewer(const boost::shared_ptr<HGTQueryOrderResp>& a,
                             const boost::shared_ptr<HGTQueryOrderResp>& b) {
    if (!a || !b) return a && !b;
    return isNewerAnswer(a->m_strEntrustStatus, a->m_nBusinessAmount, b->m_strEntrustStatus, b->m_nBusinessAmount);
}

std::string CStkDataHelper::getSecuAccount(const boost::shared_ptr<CAccountInfo>& account, const std::string& market) {
    if (!account) return std::string();
    if (isShMarket(market)) return account->m_strShSecuAccount;
    if (isSzMarket(market)) return account->m_strSzSecuAccount;
    if (isNeeqMarket(market)) return account->m_strNeeqSecuAccount;
    if (isHgtMarket(market)) return account->m_strHgtSecuAccount;
    // A market outside the four above has no securities account and gives an empty text.
    return std::string();
}

EEntrustBS CStkDataHelper::getZwDirectionByEntrustBS(const std::string& /*unused*/) { return ENTRUST_BUY; }

// Reverses getEntrustBS by the first character; empty or unknown text counts as a buy.
EOffset_Flag_Type CStkDataHelper::getZwOffsetFlagByEntrustBS(const std::string& entrustBS) {
    switch (firstChar(entrustBS)) {
        case '2': return OFFSET_CLOSE;
        case 'R': return OFFSET_PLEDGE_IN;
        case 'C': return OFFSET_PLEDGE_OUT;
        default: return OFFSET_OPEN;
    }
}

EEntrustTypes CStkDataHelper::getZwEntrustTypeByEntrustType(const std::string& entrustType) {
    // The character code is taken as the enum value without a check, so an unknown one passes
    // through and getExOptName later returns an empty name for it.
    return entrustType.empty() ? ENTRUST_BUY_SELL : static_cast<EEntrustTypes>(entrustType[0]);
}

}  // namespace zavodurez
