#include "Dealcore/base/data/CStkDataHelper.h"

#include "Dealcore/base/plugin/SecurityCodeRules.h"
#include "recstore/records/CAccountInfo.h"

namespace zavodurez {

int CStkDataHelper::getExchangeTypeByMarketAndCode(const std::string& market, const std::string& code) {
    if (isShCode60(market, code)) return '1';
    if (isShCode90(market, code)) return 'D';
    if (isSzCode00Or30(market, code)) return '2';
    if (isSzCode20(market, code)) return 'H';
    if (market == "SH") return '1';
    if (market == "SZ") return '2';
    if (market == "NEEQ") return '9';
    return '0';
}

std::string CStkDataHelper::getEntrustBS(EOffset_Flag_Type offset) {
    switch (static_cast<int>(offset)) {
        case '1': return "2";
        case 'B': return "C";
        case 'Q': return "R";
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
    if (market == "SH") return account->m_strShSecuAccount;
    if (market == "SZ") return account->m_strSzSecuAccount;
    if (market == "NEEQ") return account->m_strNeeqSecuAccount;
    if (market == "HGT") return account->m_strHgtSecuAccount;
    return std::string();
}

}  // namespace zavodurez
