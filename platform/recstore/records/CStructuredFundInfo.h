#pragma once
// CStructuredFundInfo: a structured fund: market, code, merge and split units, and its son funds
// with their ratios (son units per fund unit), son codes ascending (see KeyedList.h); more than
// one son marks a main code. Plain record; callers sharing one hold IData::Lock.
// Key: m_strExchangeID ____ m_strInstrumentID (many funds share the global store).
#include <string>
#include <vector>
#include <map>

#include "recstore/Record.h"
#include "recstore/records/KeyedList.h"

namespace zavodurez {

#define ZW_CStructuredFundInfo_FIELDS(F)       \
    F(std::string, m_strExchangeID)            \
    F(std::string, m_strInstrumentID)          \
    F(int, m_nMergeUnit)                       \
    F(int, m_nSplitUnit)                       \
    F(std::vector<std::string>, m_vecSonCodes) \
    F(std::vector<double>, m_vecSonRatios)

class CStructuredFundInfo : public IData {
    ZW_RECORD(CStructuredFundInfo, IData, 620, -1, ZW_CStructuredFundInfo_FIELDS)
public:
    std::string getKey() const override;
    static std::string genKey(const std::string& exchangeId, const std::string& instrumentId);

    // Son code -> ratio, ascending by code.
    std::map<std::string, double> sonRatioMap() const;
    // Sets (or replaces) the ratio of a son code, keeping the codes in order.
    void setSonRatio(const std::string& sonCode, double ratio);
};
typedef boost::shared_ptr<CStructuredFundInfo> CStructuredFundInfoPtr;

}  // namespace zavodurez
