#pragma once
// CCustomHGTExchangeRateLimit: the Stock Connect fee setting of an instrument: fourteen rates and
// bounds (kept consecutive, in this order) and the trading unit. The buy-capacity rule names some
// rates differently; its names are the accessors below. Plain record; callers sharing one hold
// IData::Lock.
#include <string>

#include "recstore/Record.h"

namespace zavodurez {

// The fourteen Stock Connect rates, shared with the custom Stock Connect rule.
#define ZW_HGT_RATES(F)             \
    F(double, m_dBothSidesRate)     \
    F(double, m_dMinCommission)     \
    F(double, m_dBidStampTax)       \
    F(double, m_dAskStampTax)       \
    F(double, m_dBidExtraRate1)     \
    F(double, m_dAskExtraRate1)     \
    F(double, m_dBidExtraRate2)     \
    F(double, m_dAskExtraRate2)     \
    F(double, m_dBidFixedFee)       \
    F(double, m_dAskFixedFee)       \
    F(double, m_dBidCommissionRate) \
    F(double, m_dAskCommissionRate) \
    F(double, m_dBidMinCommission)  \
    F(double, m_dMaxCommission)

#define ZW_CCustomHGTExchangeRateLimit_FIELDS(F) \
    ZW_HGT_RATES(F)                              \
    F(int, m_nUnitVolume)

class CCustomHGTExchangeRateLimit : public IData {
    ZW_RECORD(CCustomHGTExchangeRateLimit, IData, 20019, -1, ZW_CCustomHGTExchangeRateLimit_FIELDS)
public:
    // The same members under the buy-capacity rule's names.
    double commissionRate() const { return m_dBothSidesRate; }
    double bidFeeRateA() const { return m_dBidExtraRate1; }
    double bidFeeRateB() const { return m_dBidExtraRate2; }
    double bidClampedRate() const { return m_dBidCommissionRate; }
    double minClampedFee() const { return m_dBidMinCommission; }
    double maxClampedFee() const { return m_dMaxCommission; }
};
typedef boost::shared_ptr<CCustomHGTExchangeRateLimit> CCustomHGTExchangeRateLimitPtr;

}  // namespace zavodurez
