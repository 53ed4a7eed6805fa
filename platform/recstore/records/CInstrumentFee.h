#pragma once
// CInstrumentFee: the fee and margin settings of one instrument for one account (futures
// commission and margin rates, stock and Stock Connect fee settings). Plain record; a
// default one is valid with every pointer empty.
// Key: market ____ code (of m_instrumentDetail) ____ account key.
// Settled names: m_instrumentDetail, m_stkRate, m_hgtRate; the stock-option margin ratio is
// m_dOptionMarginRatio (used when the fee has no option rate record m_optionRate).
#include <string>

#include "recstore/Record.h"
#include "recstore/records/CAccountInfo.h"
#include "recstore/records/CCommissionRateDetail.h"
#include "recstore/records/CCustomHGTExchangeRateLimit.h"
#include "recstore/records/CInstrumentDetail.h"
#include "recstore/records/CMarginRateDetail.h"
#include "recstore/records/COptionRateDetail.h"
#include "recstore/records/CStkExchangeRateLimit.h"

namespace zavodurez {

typedef std::vector<CMarginRateDetailPtr> CMarginRateDetailVec;

#define ZW_CInstrumentFee_FIELDS(F)                  \
    F(CInstrumentDetailPtr, m_instrumentDetail)      \
    F(CCommissionRateDetailPtr, m_commissionRate)    \
    F(CMarginRateDetailVec, m_marginRates)           \
    F(CStkExchangeRateLimitPtr, m_stkRate)           \
    F(CCustomHGTExchangeRateLimitPtr, m_hgtRate)     \
    F(CAccountInfoPtr, m_accountInfo)                \
    F(double, m_dOptionMarginRatio)                  \
    F(COptionRateDetailPtr, m_optionRate)

class CInstrumentFee : public IData {
    ZW_RECORD(CInstrumentFee, IData, 555, -1, ZW_CInstrumentFee_FIELDS)
public:
    std::string getKey() const override;
    static std::string genKey(const CAccountInfoPtr& account, const std::string& exchangeId,
                              const std::string& instrumentId);
};
typedef boost::shared_ptr<CInstrumentFee> CInstrumentFeePtr;

}  // namespace zavodurez
