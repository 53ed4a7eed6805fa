/*
 * Turns instrument records into the JSON list text that the category scripts read.
 * CInstrumentRowList::add asks the type-code function it was built with about each instrument,
 * drops the instrument on "", and otherwise appends one row to a growing string, with each field
 * passed through jsonString. The three type-code functions differ in which markets and codes they
 * admit. The list also keeps the exchange names it has fetched from the data centre, and it has no
 * lock of its own.
 */
#include "Dealcore/base/plugin/CategoryInstrumentRows.h"

#include <cstdio>

#include "Dealcore/base/data/center/CoreAccess.h"
#include "Dealcore/base/data/rules/MarketPredicates.h"
#include "recstore/records/CExchangeDetail.h"

namespace zavodurez {

namespace {

// The Stock Connect placeholder code that never goes to the scripts.
const char* const HGT_PLACEHOLDER_CODE = "99999";

bool isFutureRowMarket(const std::string& m) { return isCommodityFutureMarket(m) || isCffexMarket(m); }
bool isHgtRow(const CInstrumentDetail& i) {
    return isHgtMarket(i.m_strExchangeID) && i.m_strInstrumentID != HGT_PLACEHOLDER_CODE;
}

}  // namespace

std::string sysGroupTypeCode(const CInstrumentDetail& i) {
    const std::string& m = i.m_strExchangeID;
    if (isNeeqMarket(m)) return "4";
    if (isShoMarket(m)) return "3";
    if (isFutureRowMarket(m)) return "1";
    if (isShOrSzMarket(m)) return "0";
    if (isHgtRow(i)) return "7";
    return "";
}

std::string groupingTypeCode(const CInstrumentDetail& i) {
    const std::string& m = i.m_strExchangeID;
    if (isFutureRowMarket(m)) return "1";
    // Stricter than sysGroupTypeCode: an SH or SZ code of no known kind gets "" and is left out.
    if (isShOrSzMarket(m) && isCodeOfKnownSecurityKind(m, i.m_strInstrumentID)) return "0";
    return "";
}

std::string logicGroupingTypeCode(const CInstrumentDetail& i) {
    std::string code = groupingTypeCode(i);
    if (!code.empty()) return code;
    const std::string& m = i.m_strExchangeID;
    if (isHgtRow(i)) return "7";
    if (isNeeqMarket(m)) return "4";
    if (isShoMarket(m)) return "3";
    return "";
}

std::string jsonString(const std::string& text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    for (unsigned char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof(buf), "\\u%04x", c);
                    out += buf;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    out += '"';
    return out;
}

const std::string& CInstrumentRowList::exchangeName(const std::string& market) {
    std::map<std::string, std::string>::iterator it = m_exchangeNames.find(market);
    if (it != m_exchangeNames.end()) return it->second;
    std::string name;
    boost::shared_ptr<DataCenter> dc = coreDataCenter();
    boost::shared_ptr<CExchangeDetail> exchange = dc ? dc->getExchange(market) : boost::shared_ptr<CExchangeDetail>();
    if (exchange) name = exchange->m_strExchangeName;
    // A market without a name is remembered as "" too, so it is asked for once. The reference
    // stays valid, since std::map does not move its entries.
    return m_exchangeNames.emplace(market, name).first->second;
}

void CInstrumentRowList::add(const CInstrumentDetail& i) {
    const std::string typeCode = m_typeCode(i);
    if (typeCode.empty()) return;
    // The separator goes before each row but the first, so text() needs no trimming.
    if (!m_rows.empty()) m_rows += ", ";
    m_rows += "[";
    m_rows += jsonString(typeCode) + ", ";
    m_rows += jsonString(i.m_strInstrumentID) + ", ";
    m_rows += jsonString(i.m_strExchangeID) + ", ";
    m_rows += jsonString(i.m_strInstrumentName) + ", ";
    m_rows += jsonString(i.m_strExpireDate) + ", ";
    m_rows += jsonString(std::to_string(i.m_nMainContract)) + ", ";
    m_rows += jsonString(exchangeName(i.m_strExchangeID));
    m_rows += "]";
}

}  // namespace zavodurez
