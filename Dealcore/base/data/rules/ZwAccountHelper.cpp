#include "Dealcore/base/data/rules/ZwAccountHelper.h"

#include <cmath>
#include <cstdlib>

#include "Dealcore/ZwConstants.h"
#include "Dealcore/base/data/rules/DoubleCompare.h"
#include "Dealcore/base/data/rules/MarketPredicates.h"
#include "recstore/records/CAccountDetail.h"
#include "recstore/records/CAccountInfo.h"
#include "toolbox/NumberFormat.h"
#include "toolbox/StringUtil.h"

namespace zavodurez {

namespace {

// A funds value within this relative distance of the reference asset value is plausible.
const double TRUSTABLE_RELATIVE_GAP = 0.03;

bool isBalanceValuedType(int t) { return t == 1 || t == 4 || t == 5 || t == 6; }

// |(v - e) / e| below the plausibility gap.
bool isCloseTo(double v, double e) { return isLessThan(std::fabs((v - e) / e), TRUSTABLE_RELATIVE_GAP); }

}  // namespace

std::string instrumentFeeKey(const CAccountInfoPtr& account, const std::string& market, const std::string& code) {
    // Asked on every deal and order: the text is built in one buffer.
    const std::string accountKey = account ? account->getKey() : std::string();
    std::string key;
    key.reserve(market.size() + code.size() + accountKey.size() + 2 * KEY_SPLITTER.size());
    key += market;
    key += KEY_SPLITTER;
    key += code;
    key += KEY_SPLITTER;
    key += accountKey;
    return key;
}

std::string genAccountKey(const CAccountInfo& account) { return account.getKey(); }

std::string genAccountKey(const CAccountInfoPtr& account) { return account ? genAccountKey(*account) : std::string(); }

std::string genParentAccountKey(const CAccountInfo& a) {
    return std::to_string(a.m_nBrokerType) + KEY_SPLITTER + std::to_string(a.m_nPlatformId) + KEY_SPLITTER +
           a.m_strBrokerId + KEY_SPLITTER + std::to_string(a.m_nAccountType) + KEY_SPLITTER + a.m_strAccountId +
           KEY_SPLITTER;
}

std::string genParentAccountKey(const CAccountInfoPtr& account) { return genParentAccountKey(*account); }

CAccountInfoPtr keyToAccountInfo(const std::string& key) {
    CAccountInfoPtr account(new CAccountInfo());
    const std::vector<std::string> parts = utils::splitString(key, KEY_SPLITTER);
    if (parts.size() >= 5) {
        account->m_nBrokerType = std::atoi(parts[0].c_str());
        account->m_nPlatformId = std::atoi(parts[1].c_str());
        account->m_strBrokerId = parts[2];
        account->m_nAccountType = std::atoi(parts[3].c_str());
        account->m_strAccountId = parts[4];
        if (parts.size() > 5) account->m_strSubAccountId = parts[5];
    }
    return account;
}

std::string accountDisplayID(const CAccountInfo& account) {
    return account.m_strSubAccountId.empty() ? account.m_strAccountId : account.m_strSubAccountId;
}

std::string accountDisplayID(const CAccountInfoPtr& account) {
    return account ? accountDisplayID(*account) : std::string();
}

std::string accountLogDisplayID(const CAccountInfo& account) {
    return TypeManager::instance()->getEnumItemName("zavodurez::EZWBrokerType", account.m_nBrokerType, 1) +
           accountDisplayID(account);
}

std::string accountLogDisplayID(const CAccountInfoPtr& account) {
    return account ? accountLogDisplayID(*account) : std::string();
}

bool isAccountDetailTrustable(const CAccountDetailPtr& detail, int strict) {
    if (!detail || !detail->m_accountInfo) return false;
    const double b = detail->m_dBalance;
    const double a = detail->m_dAssureAsset;
    const double e = detail->m_dEntrustAsset;
    const int t = detail->m_accountInfo->m_nBrokerType;
    const bool isStrict = strict != 0;
    if (isBalanceValuedType(t) && !isUnsetValue(b)) {
        if (isZero(e)) return isZero(b);
        if (isUnsetValue(e)) return true;
        return isCloseTo(b, e);
    }
    if (isStockLikeBroker(t) && !isUnsetValue(a) && !isLessThanZero(a)) {
        if (isStrict && (isZero(e) || isZero(a))) return false;
        if (isZero(e)) return isZero(a);
        if (isUnsetValue(e)) return true;
        return isCloseTo(a, e);
    }
    if ((t == 2 || t == 3 || t == 10) && !detail->m_accountInfo->m_strSubAccountId.empty()) {
        if (isStrict && isZero(e)) return false;
        if (isUnsetValue(e)) return false;
        return !isLessThanZero(e);
    }
    return false;
}

double getAccountNavValue(const CAccountDetailPtr& detail, std::string* tagOut) {
    if (!detail || !detail->m_accountInfo) return 0.0;
    const int t = detail->m_accountInfo->m_nBrokerType;
    double value = 0.0;
    const char* tag = nullptr;
    if (isStockLikeBroker(t)) {
        const bool useEntrust =
            !detail->m_accountInfo->m_strSubAccountId.empty() && !isUnsetValue(detail->m_dEntrustAsset);
        value = useEntrust ? detail->m_dEntrustAsset : detail->m_dAssureAsset;
        tag = useEntrust ? "[E]" : "[A]";
    } else if (isBalanceValuedType(t)) {
        value = detail->m_dBalance;
        tag = "[B]";
    } else {
        return 0.0;
    }
    if (tagOut) *tagOut = tag + utils::formatDoubleNumber(value, utils::FORMAT_NUMBER_COMPACT);
    return value;
}

int brokerTypeOf(const boost::shared_ptr<CAccountInfo>& account) { return account ? account->m_nBrokerType : 0; }

bool isBrokerTypeMatchExchange(int brokerType, const std::string& market) {
    switch (brokerType) {
        case BROKER_TYPE_FUTURE: return isFutureMarket(market);
        case BROKER_TYPE_STOCK:
        case BROKER_TYPE_CREDIT: return isShOrSzMarket(market);
        case BROKER_TYPE_STOCK_OPTION: return isShoMarket(market);
        case BROKER_TYPE_HGT: return isHgtMarket(market);
        case BROKER_TYPE_NEEQ: return isNeeqMarket(market);
        default: return false;
    }
}

void getMarketsByBrokerType(std::vector<std::string>& markets, EZWBrokerType brokerType) {
    switch (brokerType) {
        case BROKER_TYPE_FUTURE:
            for (const char* m : {MARKET_CFFEX, MARKET_SHFE, MARKET_DCE, MARKET_CZCE, EXCHANGE_CFFEX, EXCHANGE_SHFE,
                                  EXCHANGE_DCE, EXCHANGE_CZCE})
                markets.push_back(m);
            return;
        case BROKER_TYPE_GOLD: markets.push_back(MARKET_GOLD); return;
        case BROKER_TYPE_STOCK_OPTION: markets.push_back(MARKET_SH_OPTION); return;
        case BROKER_TYPE_HGT: markets.push_back(MARKET_HGT); return;
        case BROKER_TYPE_NEEQ: markets.push_back(MARKET_NEEQ); return;
        default:  // stock, credit and any other type
            markets.push_back(MARKET_SH);
            markets.push_back(MARKET_SZ);
            return;
    }
}

bool isDistinguishDay(const std::string& market) { return isShfeMarket(market); }

EEntrustBS revertClose(EEntrustBS direction, EOffset_Flag_Type offset) {
    if (offset == OFFSET_OPEN) return direction;
    return direction == ENTRUST_BUY ? ENTRUST_SELL : ENTRUST_BUY;
}

std::string exchangeStatusToString(int status) {
    switch (status) {
        case '0': return "开盘前";
        case '1': return "非交易";
        case '2': return "连续交易";
        case '3': return "集合竞价报单";
        case '4': return "集合竞价价格平衡";
        case '5': return "集合竞价撮合";
        case '6': return "收盘";
        default: return "";
    }
}

}  // namespace zavodurez
