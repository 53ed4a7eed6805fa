#pragma once
// The instrument lists handed to the category scripts: one row per instrument, a bracketed
// list of seven JSON strings (type code, code, market, name, expiry date, main-contract flag,
// exchange display name). Every text is escaped as a JSON string, so a quote or a bracket in
// a name cannot change the list's structure. Pure functions over copies; any thread.
#include <functional>
#include <map>
#include <string>

#include "recstore/records/CInstrumentDetail.h"

namespace zavodurez {

// Which type code an instrument gets in a list; "" leaves the instrument out.
typedef std::function<std::string(const CInstrumentDetail&)> RowTypeCode;

// The system code group and the conditional member lists: "4" NEEQ, "3" SHO, "1" futures,
// "0" SH/SZ, "7" HGT other than "99999".
std::string sysGroupTypeCode(const CInstrumentDetail& instrument);
// Grouping member lists: "1" futures, "0" SH/SZ codes of a known security kind.
std::string groupingTypeCode(const CInstrumentDetail& instrument);
// Logic-grouping member lists: the grouping choice, then "7" HGT, "4" NEEQ, "3" SHO.
std::string logicGroupingTypeCode(const CInstrumentDetail& instrument);

// `text` as a JSON string literal, quotes included.
std::string jsonString(const std::string& text);

// Builds "[" + rows joined by ", " + "]"; looks the exchange names up once per market.
class CInstrumentRowList {
public:
    explicit CInstrumentRowList(RowTypeCode typeCode) : m_typeCode(std::move(typeCode)) {}
    // Appends the instrument's row unless its type code is "".
    void add(const CInstrumentDetail& instrument);
    std::string text() const { return "[" + m_rows + "]"; }

private:
    const std::string& exchangeName(const std::string& market);

    RowTypeCode m_typeCode;
    std::string m_rows;
    std::map<std::string, std::string> m_exchangeNames;
};

}  // namespace zavodurez
