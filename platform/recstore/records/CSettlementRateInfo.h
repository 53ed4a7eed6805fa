#pragma once
// CSettlementRateInfo: the Stock Connect settlement exchange rate of one trade date and
// offset flag. Plain record; callers sharing one hold IData::Lock.
// Key: m_strTradeDate ____ m_nOffsetFlag.
#include <string>

#include "recstore/Record.h"

namespace zavodurez {

#define ZW_CSettlementRateInfo_FIELDS(F) \
    F(std::string, m_strTradeDate)       \
    F(int, m_nOffsetFlag)                \
    F(double, m_dRate)

class CSettlementRateInfo : public IData {
    ZW_RECORD(CSettlementRateInfo, IData, 90001, -1, ZW_CSettlementRateInfo_FIELDS)
public:
    std::string getKey() const override;
    static std::string genKey(const std::string& tradeDate, int offsetFlag);
};
typedef boost::shared_ptr<CSettlementRateInfo> CSettlementRateInfoPtr;

}  // namespace zavodurez
