#pragma once
// Fee records for tests of the position, deal and combination helpers, built on the shared
// fee builders: a fee with only an instrument, the same margin rates for the three hedge
// flags, and commissions per contract by offset.
#include <string>

#include "helpers_FeeRecords.h"

namespace zavodurez {
namespace testkit {

// No margin or commission rates: the helpers that need them fail.
inline CInstrumentFeePtr makeFee(const std::string& market, const std::string& code, int multiple) {
    CInstrumentFeePtr fee = boost::make_shared<CInstrumentFee>();
    fee->m_instrumentDetail = makeInstrument(market, code, multiple);
    return fee;
}

// The same rates long and short for hedge flags '1', '2' and '3'.
inline void setMarginRates(const CInstrumentFeePtr& fee, double byMoney, double byVolume) {
    fee->m_marginRates.clear();
    for (int i = 0; i < 3; ++i) fee->m_marginRates.push_back(makeMarginRate(byMoney, byVolume, byMoney, byVolume));
}

// Commission per contract of opening, closing older positions and closing today's.
inline void setCommissionPerContract(const CInstrumentFeePtr& fee, double open, double close, double closeToday) {
    fee->m_commissionRate = makeCommissionRate(0.0, open, 0.0, close, 0.0, closeToday);
}

}  // namespace testkit
}  // namespace zavodurez
