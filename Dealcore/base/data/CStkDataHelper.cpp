#include "Dealcore/base/data/CStkDataHelper.h"

#include "Dealcore/base/data/MarketPredicates.h"
#include "recstore/RecordCodes.h"
#include "recstore/records/CAccountInfo.h"

namespace zavodurez {

int CStkDataHelper::getExchangeTypeByMarketAndCode(const std::string& market, const std::string& code) {
    if (isShCode60(market, code)) return BROKER_EXCHANGE_SH;
    if (isShCode90(market, code)) return BROKER_EXCHANGE_D;
    if (isSzCode00Or30(market, code)) return BROKER_EXCHANGE_SZ;
    if (isSzCode20(market, code)) return BROKER_EXCHANGE_H;
    if (isShMarket(market)) return BROKER_EXCHANGE_SH;
    if (isSzMarket(market)) return BROKER_EXCHANGE_SZ;
    if (isNeeqMarket(market)) return BROKER_EXCHANGE_NEEQ;
    return BROKER_EXCHANGE_OTHER;
}

std::string CStkDataHelper::getEntrustBS(EOffset_Flag_Type offset) {
    switch (static_cast<int>(offset)) {
        case OFFSET_CLOSE: return "2";
        case OFFSET_PLEDGE_OUT: return "C";
        case OFFSET_PLEDGE_IN: return "R";
        default: return "1";
    }
}

std::string CStkDataHelper::getEntrustProp(EBrokerPriceType priceType) {
    const int t = static_cast<int>(priceType);
    const bool shifted = (t >= '4' && t <= '<') || (t >= 'D' && t <= 'I') || t == 'K' || (t >= 'M' && t <= 'Q') ||
                         (t >= 'S' && t <= 'Z') || t == '\\';
    if (shifted) return std::string(1, static_cast<char>(t - 3));
    if (t >= 'v' && t <= 'z') return std::string(1, static_cast<char>(t));
    return "0";
}

std::string CStkDataHelper::getSecuAccount(const boost::shared_ptr<CAccountInfo>& account, const std::string& market) {
    if (!account) return std::string();
    if (isShMarket(market)) return account->m_strShSecuAccount;
    if (isSzMarket(market)) return account->m_strSzSecuAccount;
    if (isNeeqMarket(market)) return account->m_strNeeqSecuAccount;
    if (isHgtMarket(market)) return account->m_strHgtSecuAccount;
    return std::string();
}

}  // namespace zavodurez
