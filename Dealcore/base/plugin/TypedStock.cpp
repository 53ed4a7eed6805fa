/*
 * Answers whether an instrument is in a built-in category with one switch over the category id.
 * isTypedStock obtains the gateway, refuses without one, and builds a short-lived TypedQuery whose
 * belongs() picks the rule. Many rules need only the market, code or name; the others pull in the
 * instrument record or today's date through helpers that fetch once and remember the result for
 * that query. Nothing is kept between questions, so each call sees the current record and date.
 */
#include "Dealcore/base/plugin/TypedStock.h"

#include <cstdio>
#include <initializer_list>

#include "Dealcore/base/data/center/CoreAccess.h"
#include "Dealcore/base/data/center/IPrimitive.h"
#include "Dealcore/base/data/rules/MarketPredicates.h"
#include "Dealcore/base/plugin/CategoryClassifiers.h"
#include "recstore/records/CInstrumentDetail.h"
#include "toolbox/DateTime.h"
#include "toolbox/LogCenter.h"

namespace zavodurez {

namespace {

// Listing-days value of an instrument that is not listed yet.
const int DAYS_FROM_IPO_UNLISTED = -1;
// Listing days up to which a share counts as newly listed.
const int NEWLY_LISTED_DAYS = 10;
// Compared for equality in category 1102, so any other m_nSuspendedType leaves the stock out.
const int SUSPENDED = 1;

// Stops at the first prefix that matches; an empty list gives false.
bool beginsAny(const std::string& code, std::initializer_list<const char*> prefixes) {
    for (const char* prefix : prefixes)
        if (codeBeginsText(code, prefix)) return true;
    return false;
}

// Dates become plain digits so that they can be compared with the record's date texts. Sixteen
// characters hold any 32-bit int with its sign and terminator.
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
    // The flag is set before the lookup, so a miss is remembered as well and is not repeated. The
    // result is null when there is no data centre or no record, and callers must test it before
    // reading a field.
    const CInstrumentDetailPtr& instrument() {
        if (!m_bLookedUp) {
            m_bLookedUp = true;
            if (boost::shared_ptr<DataCenter> dataCenter = coreDataCenter()) m_instrument = dataCenter->getInstrument(m, c);
        }
        return m_instrument;
    }
    // Today as YYYYMMDD from the gateway's time, in full 64 bits.
    int today() {
        // -1 means not fetched yet. One query keeps one date, even if midnight passes between two
        // reads. The gateway is used without a null test because isTypedStock has already refused
        // a null one.
        if (m_nToday < 0) {
            int time = 0;
            utils::d8_secondToDateTime(m_gateway->getCurrentTime(), m_nToday, time);
        }
        return m_nToday;
    }
    // Plain sums compared as texts: a month ahead of 31 January is "0231".
    std::string yearAhead() { return dateText(today() + 10000); }
    // today() % 10000 / 100 is the month. From 20240315 it is 3, and adding 100 gives 20240415;
    // from 20241215 it is 12, and adding 8900 gives 20250115, which moves to January of the next
    // year.
    std::string monthAhead() { return dateText(today() % 10000 / 100 < 12 ? today() + 100 : today() + 8900); }


    // True only when a record exists and its day count is exactly -1; a missing record gives
    // false.
    bool szStockWithIpoDaysUnset() {
        return isSzMarket(m) && isStockCode(m, c) && instrument() &&
               instrument()->m_nDayCountFromIPO == DAYS_FROM_IPO_UNLISTED;
    }
    bool szBondWithIpoDaysUnset() {
        return isSzMarket(m) && isSzBondCode(c) && instrument() &&
               instrument()->m_nDayCountFromIPO == DAYS_FROM_IPO_UNLISTED;
    }
    // A plain negation, so it is also true for Shanghai codes and for codes without a record. A
    // rule using it therefore falls back on the code alone when the instrument is unknown.
    // notUnsetBond works the same way.
    bool notUnsetStock() { return !szStockWithIpoDaysUnset(); }
    bool notUnsetBond() { return !szBondWithIpoDaysUnset(); }

    // Text order equals date order as long as both sides are written YYYYMMDD. On 20240315 the
    // limit is 20250315, and the comparison is strict, so an expiry on that very day does not
    // pass.
    bool expiresWithinAYear() { return instrument() && instrument()->m_strExpireDate < yearAhead(); }
    // Categories 2009, 2010 and 2011 pass kinds 1, 2 and 3. The market must be an exchange name,
    // and without a record the answer is false.
    bool mainContract(int kind) {
        return instrument() && instrument()->m_nMainContract == kind && isFutureExchangeName(m);
    }
    // The 5118/1590 group spans both exchanges, so the extra market test keeps its Shenzhen codes
    // out of this half. szFundFamily does the reverse, and category 1059 joins the two.
    bool shFundFamily() {
        return isShEtfMarketCode(m, c) || (isShMarket(m) && isShSzCode5118Or1590Group(m, c)) || isShCode501(m, c) ||
               isShCode502(m, c);
    }
    bool szFundFamily() {
        return isSzEtfMarketCode(m, c) || (isSzMarket(m) && isShSzCode5118Or1590Group(m, c)) || isSzCode16(m, c) ||
               isSzCode150Or151(m, c);
    }

    // These three are references to the caller's strings, not copies, so a query must not outlive
    // the arguments it was built from.
    const std::string& m;
    const std::string& c;
    const std::string& n;
    boost::shared_ptr<IPrimitive> m_gateway;
    bool m_bLookedUp = false;
    // instrument() returns a reference to this member, so it stays valid for as long as the query
    // does.
    CInstrumentDetailPtr m_instrument;
    int m_nToday = -1;
};

// Rules are evaluated left to right, and their order decides whether a record is fetched at all.
// Where several labels share one return, as with 1091 and 1094, those ids always give the same
// answer.
bool TypedQuery::belongs(int id) {
    switch (id) {
        case 1: return true;
        case 1001: return isShOrSzMarket(m);
        // The code test comes first, so the record is looked up only for a matching code. A
        // Shenzhen share with day count -1 drops out here and is found in 1062 and 1096 instead.
        case 1002: return isShCode60OrSzCode00Or30(m, c) && notUnsetStock();
        case 1003: return isShCode60(m, c);
        case 1004: return isSzCode00Or30(m, c) && notUnsetStock();
        case 1005: return isSzCode000Or001(m, c) && notUnsetStock();
        case 1006: return isSzCode002To004(m, c) && notUnsetStock();
        case 1007: return isSzCode30(m, c) && notUnsetStock();
        case 1008: return isShCode90OrSzCode20(m, c) && notUnsetStock();
        case 1009: return isShCode90(m, c);
        case 1010: return isSzCode20(m, c) && notUnsetStock();
        case 1011: return isStockCode(m, c) && isNameST(n);
        case 1012: return isStockCode(m, c) && isNameStarST(n);
        case 1013: return isStockCode(m, c) && isNameSOnly(n);
        case 1014: return isStockCode(m, c) && isNameSST(n);
        case 1015: return isStockCode(m, c) && isNameSStarST(n);
        // Here the first id joins both exchanges, the next is Shanghai and the third Shenzhen;
        // several later groups follow the same pattern. The unlisted test applies to the Shenzhen
        // side alone, so a change to one half has to be made in the joint id too.
        case 1016: return isShCode010Or019(m, c) || (isSzCode100To107(m, c) && notUnsetBond());
        case 1017: return isShCode010Or019(m, c);
        case 1018: return isSzCode100To107(m, c) && notUnsetBond();
        case 1019: return isShCode020(m, c) || (isSzCode108(m, c) && notUnsetBond());
        case 1020: return isShCode020(m, c);
        case 1021: return isSzCode108(m, c) && notUnsetBond();
        case 1022: return isStandardBondCode(m, c);
        case 1023: return isShStandardBondCode(m, c);
        case 1024: return isSzStandardBondCode(m, c);
        case 1025: return isShCode140Or130(m, c) || (isSzCode109(m, c) && notUnsetBond());
        case 1026: return isShCode140Or130(m, c);
        case 1027: return isSzCode109(m, c) && notUnsetBond();
        case 1028: return isShCode120Or129(m, c) || (isSzCode111(m, c) && notUnsetBond());
        case 1029: return isShCode120Or129(m, c);
        case 1030: return isSzCode111(m, c) && notUnsetBond();
        case 1031: return isShCode122Group(m, c) || (isSzCode112Or12x(m, c) && notUnsetBond());
        case 1032: return isShCode122Group(m, c);
        case 1033: return isSzCode112Or12x(m, c) && notUnsetBond();
        case 1034: return isShCode125(m, c) || (isSzCode117Or118(m, c) && notUnsetBond());
        case 1035: return isShCode100Group(m, c) || (isSzCode12x(m, c) && notUnsetBond());
        case 1036: return isShCode100Group(m, c);
        case 1037: return isSzCode12x(m, c) && notUnsetBond();
        case 1038: return isShCode126(m, c) || (isSzCode115(m, c) && notUnsetBond());
        case 1039: return isShCode126(m, c);
        case 1040: return isSzCode115(m, c) && notUnsetBond();
        // This id and the next two test the code alone and ignore the market, as do 1072, 1073 and
        // 1103 to 1105.
        case 1041: return isGovernmentLoanRepurchaseCode(c);
        case 1042: return isCodePrefix201To204(c);
        case 1043: return isSzReverseRepoCode(c);
        case 1044:
            // Without an instrument record the expiry is unknown, so the answer is false even when
            // the code matches.
            return expiresWithinAYear() && (isShCode010Group(m, c) || (isSzCode100To109(m, c) && notUnsetBond()));
        case 1045: return expiresWithinAYear() && isShCode010Group(m, c);
        case 1046: return expiresWithinAYear() && isSzCode100To109(m, c) && notUnsetBond();
        case 1047: return isShCode500Or5058(m, c) || isSzCode184(m, c);
        case 1048: return isShCode500Or5058(m, c);
        case 1049: return isSzCode184(m, c);
        case 1050: return isShEtfMarketCode(m, c) || isSzEtfMarketCode(m, c);
        case 1051: return isShEtfMarketCode(m, c);
        case 1052: return isSzEtfMarketCode(m, c);
        case 1053: return isShCode501OrSzCode16(m, c);
        case 1054: return isShCode502OrSzCode150Or151(m, c);
        case 1055: return isShSzBondLikeCode(m, c);
        case 1056: return isShSzNonBondLikeCode(m, c);
        case 1057: return isShSzCode5118Or1590Group(m, c);
        case 1058: return (isShCode60OrSzCode00Or30(m, c) || isShCode90OrSzCode20(m, c)) && isNamePrefixN(n);
        case 1059: return shFundFamily() || szFundFamily();
        case 1060: return shFundFamily();
        case 1061: return szFundFamily();
        case 1062: return isShCode730Or732Or780(m, c) || szStockWithIpoDaysUnset();
        case 1063: return isShSzCode5198Or1590(m, c);
        case 1064: return isShCode5118Group(m, c);
        case 1065:
            return isListedFundCode(m, c) || isOfMarket(m) || isShCode500Or5058OrSzCode184(m, c) || isEtfCode(m, c) ||
                   isSzCode16(m, c) || isSzCode150Or151(m, c) || isShSzCode5118Or1590Group(m, c);
        case 1066: return isBondCode(m, c) && notUnsetBond();
        // The bond's open date must equal the day that getMaxTradeDay gives. The data centre is
        // fetched again because it can be absent, and the braces are needed so that later case
        // labels do not jump into the scope of this local variable.
        case 1067: {
            if (!isBondCode(m, c) || !instrument()) return false;
            boost::shared_ptr<DataCenter> dataCenter = coreDataCenter();
            return dataCenter && instrument()->m_strOpenDate == dataCenter->getMaxTradeDay();
        }
        // A Shenzhen bond found through the second test is the one that notUnsetBond keeps out of
        // the ordinary bond categories above.
        case 1068: return isShCode733Or783(m, c) || szBondWithIpoDaysUnset();
        case 1069: return isShCode58OrSzCode03(m, c);
        case 1070: return isShCode58(m, c);
        case 1071: return isSzCode03(m, c);
        case 1072:
        case 1073: return isCodePrefix018Group(c);
        case 1075: return isBondCode(m, c) && isNameST(n);
        case 1076: return isCode513030GroupOr159920(m, c);
        case 1077: return isShCode513030Group(m, c);
        case 1078: return isSzCode159920(m, c);
        case 1079: return isShSzCode160125Group(m, c);
        case 1081: return isSzCode160125Group(m, c);
        case 1082:
        case 1083: return isShCode128Or132(m, c);
        case 1085: return isShCode60(m, c) || (isSzCode000Or001(m, c) && notUnsetStock());
        case 1086: return isShCode700Or760Or742(m, c);
        case 1087: return isShCode704Or764Or753(m, c);
        case 1088: return isShCode741Group(m, c);
        case 1089: return isShCode747Or797(m, c);
        case 1090: return isShCode744Group(m, c);
        case 1091:
        case 1094: return isShCode740Group(m, c);
        case 1092:
        case 1095: return isShCode743Group(m, c);
        case 1093: return isShCode741Or747Or744Group(m, c);
        case 1096: return szStockWithIpoDaysUnset();
        case 1097: return szBondWithIpoDaysUnset();
        case 1098: return isShCode502(m, c) || isSzCode150Or151(m, c);
        case 1099: return isShCode502(m, c);
        case 1100: return isSzCode150Or151(m, c);
        case 1101: return isStockCode(m, c);
        case 1102: return instrument() && isStockCode(m, c) && instrument()->m_nSuspendedType == SUSPENDED;
        case 1103: return isCodePrefixSHXGED(c);
        case 1104: return isCodePrefixSZXGED(c);
        case 1105: return isCodePrefixSHXGED(c) || isCodePrefixSZXGED(c);
        case 1106: return isShSzCode518Or159934(m, c);
        case 1107: return isShCode511010Or511020(m, c);
        case 1501: return isShoMarket(m);
        case 1601: return isNeeqMarket(m);
        case 1701: return isHgtMarket(m);
        case 2001: return isFutureExchangeName(m);
        case 2002: return m == EXCHANGE_CFFEX && beginsAny(c, {"IF", "IC", "IH"});
        // The single letter T covers TF contracts as well as T contracts.
        case 2003: return m == EXCHANGE_CFFEX && codeBegins(c, "T");
        case 2004: return isCommodityExchangeName(m);
        case 2005: return m == EXCHANGE_CFFEX;
        case 2006: return m == EXCHANGE_SHFE;
        case 2007: return m == EXCHANGE_DCE;
        case 2008: return m == EXCHANGE_CZCE;
        case 2009: return mainContract(1);
        case 2010: return mainContract(2);
        case 2011: return mainContract(3);
        // An empty expiry must be ruled out first, because empty text sorts before every date and
        // would pass the comparison. On 20240315 the limit is 20240415, so 20240412 passes and
        // 20240415 does not.
        case 2014:
            return instrument() && !instrument()->m_strExpireDate.empty() &&
                   instrument()->m_strExpireDate < monthAhead() && isCommodityExchangeName(m);
        // The first six characters are year and month: on 20240315 an expiry of 20240328 matches
        // as 202403, and one of 20240401 does not.
        case 2015:
            return instrument() && !instrument()->m_strExpireDate.empty() &&
                   instrument()->m_strExpireDate.substr(0, 6) == dateText(today()).substr(0, 6) &&
                   isCommodityExchangeName(m);
        case 2301: return m == EXCHANGE_DCE && isSpreadCodeSP(c);
        case 2302: return m == EXCHANGE_DCE && isSpreadCodeSPC(c);
        case 2303: return m == EXCHANGE_CZCE && isSpreadCodeSPD(c);
        // Either sign is enough once the code matches: a low day count in the record, or the name
        // prefix, which also works without a record.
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
    // The temporary query lives until belongs() has returned, which keeps its references and its
    // shared hold on the gateway valid throughout.
    return TypedQuery(market, code, name, gateway).belongs(categoryId);
}

}  // namespace zavodurez
