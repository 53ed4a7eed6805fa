#include "Dealcore/base/plugin/TypedStock.h"

#include <cstdio>
#include <initializer_list>

#include "Dealcore/base/data/center/CoreAccess.h"
#include "Dealcore/base/data/center/IPrimitive.h"
#include "Dealcore/base/data/rules/MarketPredicates.h"
#include "recstore/records/CInstrumentDetail.h"
#include "toolbox/DateTime.h"
#include "toolbox/LogCenter.h"

namespace zavodurez {

namespace {

// Listing-days value of an instrument that is not listed yet.
const int DAYS_FROM_IPO_UNLISTED = -1;
// Listing days up to which a share counts as newly listed.
const int NEWLY_LISTED_DAYS = 10;
const int SUSPENDED = 1;

bool beginsAny(const std::string& code, std::initializer_list<const char*> prefixes) {
    for (const char* prefix : prefixes)
        if (codeBeginsText(code, prefix)) return true;
    return false;
}

std::string dateText(int date) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", date);
    return text;
}

// One question: the instrument and the gateway's dates are fetched only when a rule reads them.
class TypedQuery {
public:
    TypedQuery(const std::string& market, const std::string& code, const std::string& name,
               const boost::shared_ptr<IPrimitive>& gateway)
        : m(market), c(code), n(name), m_gateway(gateway) {}

    bool belongs(int id);

private:
    const CInstrumentDetailPtr& instrument() {
        if (!m_bLookedUp) {
            m_bLookedUp = true;
            if (boost::shared_ptr<DataCenter> dataCenter = coreDataCenter()) m_instrument = dataCenter->getInstrument(m, c);
        }
        return m_instrument;
    }
    // Today as YYYYMMDD from the gateway's time, in full 64 bits.
    int today() {
        if (m_nToday < 0) {
            int time = 0;
            utils::d8_secondToDateTime(m_gateway->getCurrentTime(), m_nToday, time);
        }
        return m_nToday;
    }
    // Plain sums compared as texts: a month ahead of 31 January is "0231".
    std::string yearAhead() { return dateText(today() + 10000); }
    std::string monthAhead() { return dateText(today() % 10000 / 100 < 12 ? today() + 100 : today() + 8900); }

    bool sh(std::initializer_list<const char*> prefixes) const { return isShMarket(m) && beginsAny(c, prefixes); }
    bool sz(std::initializer_list<const char*> prefixes) const { return isSzMarket(m) && beginsAny(c, prefixes); }
    bool sz100To109() const { return isSzMarket(m) && codeBeginsThenIn(c, "10", '0', '9'); }
    bool sz100To107() const { return isSzMarket(m) && isCodePrefix100To107(c); }
    bool nameBegins(const char* prefix) const { return codeBeginsText(n, prefix); }

    bool szStockWithIpoDaysUnset() {
        return isSzMarket(m) && isStockCode(m, c) && instrument() &&
               instrument()->m_nDayCountFromIPO == DAYS_FROM_IPO_UNLISTED;
    }
    bool szBondWithIpoDaysUnset() {
        return isSzMarket(m) && isSzBondCode(c) && instrument() &&
               instrument()->m_nDayCountFromIPO == DAYS_FROM_IPO_UNLISTED;
    }
    bool notUnsetStock() { return !szStockWithIpoDaysUnset(); }
    bool notUnsetBond() { return !szBondWithIpoDaysUnset(); }

    bool fixedIncome() const {
        if (!isShOrSzMarket(m)) return false;
        return sh({"010", "019", "020", "140", "130", "120", "129", "100", "110", "112", "113", "126"}) ||
               sz100To109() || sz({"111", "115", "117", "118"}) || (isSzMarket(m) && isCodePrefix12Digit(c)) ||
               isGovernmentLoanRepurchaseCode(c) || isStandardBondCode(m, c) || isShSzCode5118Or1590Group(m, c) ||
               isShCode511(m, c);
    }
    bool expiresWithinAYear() { return instrument() && instrument()->m_strExpireDate < yearAhead(); }
    bool shShortBond() const { return sh({"010", "019", "020", "140", "130"}); }
    bool mainContract(int kind) {
        return instrument() && instrument()->m_nMainContract == kind && isFutureExchangeName(m);
    }
    bool spread(const char* exchange, const char* prefix) const {
        return m == exchange && codeBeginsText(c, prefix) && c.find('&') != std::string::npos;
    }
    bool shFundFamily() {
        return isShEtfMarketCode(m, c) || (isShMarket(m) && isShSzCode5118Or1590Group(m, c)) || sh({"501"}) ||
               isShCode502(m, c);
    }
    bool szFundFamily() {
        return isSzEtfMarketCode(m, c) || (isSzMarket(m) && isShSzCode5118Or1590Group(m, c)) || isSzCode16(m, c) ||
               isSzCode150Or151(m, c);
    }

    const std::string& m;
    const std::string& c;
    const std::string& n;
    boost::shared_ptr<IPrimitive> m_gateway;
    bool m_bLookedUp = false;
    CInstrumentDetailPtr m_instrument;
    int m_nToday = -1;
};

bool TypedQuery::belongs(int id) {
    switch (id) {
        case 1: return true;
        case 1001: return isShOrSzMarket(m);
        case 1002: return isShCode60OrSzCode00Or30(m, c) && notUnsetStock();
        case 1003: return isShCode60(m, c);
        case 1004: return isSzCode00Or30(m, c) && notUnsetStock();
        case 1005: return sz({"000", "001"}) && notUnsetStock();
        case 1006: return sz({"002", "003", "004"}) && notUnsetStock();
        case 1007: return sz({"30"}) && notUnsetStock();
        case 1008: return isShCode90OrSzCode20(m, c) && notUnsetStock();
        case 1009: return isShCode90(m, c);
        case 1010: return isSzCode20(m, c) && notUnsetStock();
        case 1011: return isStockCode(m, c) && nameBegins("ST");
        case 1012: return isStockCode(m, c) && nameBegins("*ST");
        case 1013:
            return isStockCode(m, c) && nameBegins("S") && (n.size() == 1 || (n[1] != '*' && n[1] != 'S' && n[1] != 'T'));
        case 1014: return isStockCode(m, c) && nameBegins("SST");
        case 1015: return isStockCode(m, c) && nameBegins("S*ST");
        case 1016: return sh({"010", "019"}) || (sz100To107() && notUnsetBond());
        case 1017: return sh({"010", "019"});
        case 1018: return sz100To107() && notUnsetBond();
        case 1019: return sh({"020"}) || (sz({"108"}) && notUnsetBond());
        case 1020: return sh({"020"});
        case 1021: return sz({"108"}) && notUnsetBond();
        case 1022: return isStandardBondCode(m, c);
        case 1023: return isShStandardBondCode(m, c);
        case 1024: return isSzStandardBondCode(m, c);
        case 1025: return isShCode140Or130(m, c) || (isSzCode109(m, c) && notUnsetBond());
        case 1026: return isShCode140Or130(m, c);
        case 1027: return isSzCode109(m, c) && notUnsetBond();
        case 1028: return sh({"120", "129"}) || (sz({"111"}) && notUnsetBond());
        case 1029: return sh({"120", "129"});
        case 1030: return sz({"111"}) && notUnsetBond();
        case 1031:
            return (isShMarket(m) && isCodePrefix122Group(c)) ||
                   (isSzMarket(m) && isCodePrefix112Or12Digit(c) && notUnsetBond());
        case 1032: return isShMarket(m) && isCodePrefix122Group(c);
        case 1033: return isSzMarket(m) && isCodePrefix112Or12Digit(c) && notUnsetBond();
        case 1034: return sh({"125"}) || (sz({"118", "117"}) && notUnsetBond());
        case 1035:
            return (isShMarket(m) && isCodePrefix100Group(c)) ||
                   (isSzMarket(m) && isCodePrefix12Digit(c) && notUnsetBond());
        case 1036: return isShMarket(m) && isCodePrefix100Group(c);
        case 1037: return isSzMarket(m) && isCodePrefix12Digit(c) && notUnsetBond();
        case 1038: return sh({"126"}) || (sz({"115"}) && notUnsetBond());
        case 1039: return sh({"126"});
        case 1040: return sz({"115"}) && notUnsetBond();
        case 1041: return isGovernmentLoanRepurchaseCode(c);
        case 1042: return isCodePrefix201To204(c);
        case 1043: return isSzReverseRepoCode(c);
        case 1044: return expiresWithinAYear() && (shShortBond() || (sz100To109() && notUnsetBond()));
        case 1045: return expiresWithinAYear() && shShortBond();
        case 1046: return expiresWithinAYear() && sz100To109() && notUnsetBond();
        case 1047: return sh({"500", "5058"}) || sz({"184"});
        case 1048: return sh({"500", "5058"});
        case 1049: return sz({"184"});
        case 1050: return isShEtfMarketCode(m, c) || isSzEtfMarketCode(m, c);
        case 1051: return isShEtfMarketCode(m, c);
        case 1052: return isSzEtfMarketCode(m, c);
        case 1053: return sh({"501"}) || isSzCode16(m, c);
        case 1054: return isShCode502OrSzCode150Or151(m, c);
        case 1055: return fixedIncome();
        case 1056: return isShOrSzMarket(m) && !fixedIncome();
        case 1057: return isShSzCode5118Or1590Group(m, c);
        case 1058: return (isShCode60OrSzCode00Or30(m, c) || isShCode90OrSzCode20(m, c)) && isNamePrefixN(n);
        case 1059: return shFundFamily() || szFundFamily();
        case 1060: return shFundFamily();
        case 1061: return szFundFamily();
        case 1062: return isShCode730Or732Or780(m, c) || szStockWithIpoDaysUnset();
        case 1063: return isShSzCode5198Or1590(m, c);
        case 1064: return isShCode5118Group(m, c);
        case 1065:
            return isListedFundCode(m, c) || isOfMarket(m) || sh({"500", "5058"}) || sz({"184"}) || isEtfCode(m, c) ||
                   isSzCode16(m, c) || isSzCode150Or151(m, c) || isShSzCode5118Or1590Group(m, c);
        case 1066: return isBondCode(m, c) && notUnsetBond();
        case 1067: {
            if (!isBondCode(m, c) || !instrument()) return false;
            boost::shared_ptr<DataCenter> dataCenter = coreDataCenter();
            return dataCenter && instrument()->m_strOpenDate == dataCenter->getMaxTradeDay();
        }
        case 1068: return isShCode733Or783(m, c) || szBondWithIpoDaysUnset();
        case 1069: return isShCode58OrSzCode03(m, c);
        case 1070: return isShCode58(m, c);
        case 1071: return isSzCode03(m, c);
        case 1072:
        case 1073: return beginsAny(c, {"018", "028", "038"});
        case 1075: return isBondCode(m, c) && nameBegins("ST");
        case 1076: return isCode513030GroupOr159920(m, c);
        case 1077: return isShCode513030Group(m, c);
        case 1078: return isSzCode159920(m, c);
        case 1079: return isShSzCode160125Group(m, c);
        case 1081: return isSzCode160125Group(m, c);
        case 1082:
        case 1083: return sh({"128", "132"});
        case 1085: return isShCode60(m, c) || (sz({"000", "001"}) && notUnsetStock());
        case 1086: return isShCode700Or760Or742(m, c);
        case 1087: return isShCode704Or764Or753(m, c);
        case 1088: return sh({"741", "791", "736"});
        case 1089: return sh({"747", "797"});
        case 1090: return sh({"744", "794", "756"});
        case 1091:
        case 1094: return sh({"740", "790", "734"});
        case 1092:
        case 1095: return sh({"743", "793", "755"});
        case 1093: return sh({"741", "791", "736", "747", "797", "744", "794", "756"});
        case 1096: return szStockWithIpoDaysUnset();
        case 1097: return szBondWithIpoDaysUnset();
        case 1098: return isShCode502(m, c) || isSzCode150Or151(m, c);
        case 1099: return isShCode502(m, c);
        case 1100: return isSzCode150Or151(m, c);
        case 1101: return isStockCode(m, c);
        case 1102: return instrument() && isStockCode(m, c) && instrument()->m_nSuspendedType == SUSPENDED;
        case 1103: return codeBegins(c, "SHXGED");
        case 1104: return codeBegins(c, "SZXGED");
        case 1105: return codeBegins(c, "SHXGED") || codeBegins(c, "SZXGED");
        case 1106: return isShSzCode518Or159934(m, c);
        case 1107: return isShMarket(m) && (c == "511010" || c == "511020");
        case 1501: return isShoMarket(m);
        case 1601: return isNeeqMarket(m);
        case 1701: return isHgtMarket(m);
        case 2001: return isFutureExchangeName(m);
        case 2002: return m == EXCHANGE_CFFEX && beginsAny(c, {"IF", "IC", "IH"});
        case 2003: return m == EXCHANGE_CFFEX && codeBegins(c, "T");
        case 2004: return isCommodityExchangeName(m);
        case 2005: return m == EXCHANGE_CFFEX;
        case 2006: return m == EXCHANGE_SHFE;
        case 2007: return m == EXCHANGE_DCE;
        case 2008: return m == EXCHANGE_CZCE;
        case 2009: return mainContract(1);
        case 2010: return mainContract(2);
        case 2011: return mainContract(3);
        case 2014:
            return instrument() && !instrument()->m_strExpireDate.empty() &&
                   instrument()->m_strExpireDate < monthAhead() && isCommodityExchangeName(m);
        case 2015:
            return instrument() && !instrument()->m_strExpireDate.empty() &&
                   instrument()->m_strExpireDate.substr(0, 6) == dateText(today()).substr(0, 6) &&
                   isCommodityExchangeName(m);
        case 2301: return spread(EXCHANGE_DCE, "SP ");
        case 2302: return spread(EXCHANGE_DCE, "SPC");
        case 2303: return spread(EXCHANGE_CZCE, "SPD");
        case 10001:
            return (isShCode60OrSzCode00Or30(m, c) || isShCode90OrSzCode20(m, c)) &&
                   ((instrument() && instrument()->m_nDayCountFromIPO <= NEWLY_LISTED_DAYS) || isNamePrefixN(n));
        default: return false;  // 1074, 1080, 1084, 2012, 2013 and unknown ids
    }
}

}  // namespace

bool isTypedStock(int categoryId, const std::string& market, const std::string& code, const std::string& name) {
    boost::shared_ptr<IPrimitive> gateway = coreGateway();
    if (!gateway) {
        YV_LOG_WARN(boost::format("Dealcore::instance()->getPrimitive() is NULL!"));
        return false;
    }
    return TypedQuery(market, code, name, gateway).belongs(categoryId);
}

}  // namespace zavodurez
