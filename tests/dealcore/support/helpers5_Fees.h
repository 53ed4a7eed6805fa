#pragma once
// Fee records for tests of the record helpers: an instrument with its multiple, futures
// margin rates for the three hedge flags (the same long and short), and commission rates by
// offset. Everything not named stays at the record's default.
#include <string>

#include <boost/make_shared.hpp>

#include "recstore/records/CCommissionRateDetail.h"
#include "recstore/records/CInstrumentDetail.h"
#include "recstore/records/CInstrumentFee.h"
#include "recstore/records/CMarginRateDetail.h"

namespace zavodurez {
namespace testkit {

inline CInstrumentFeePtr makeFee(const std::string& market, const std::string& code, int multiple) {
    CInstrumentFeePtr fee = boost::make_shared<CInstrumentFee>();
    fee->m_instrumentDetail = boost::make_shared<CInstrumentDetail>();
    fee->m_instrumentDetail->m_strExchangeID = market;
    fee->m_instrumentDetail->m_strInstrumentID = code;
    fee->m_instrumentDetail->m_nVolumeMultiple = multiple;
    return fee;
}

inline void setMarginRates(const CInstrumentFeePtr& fee, double byMoney, double byVolume) {
    fee->m_marginRates.clear();
    for (int i = 0; i < 3; ++i) {
        CMarginRateDetailPtr r = boost::make_shared<CMarginRateDetail>();
        r->m_nHedgeFlag = '1' + i;
        r->m_dLongMarginRatioByMoney = r->m_dShortMarginRatioByMoney = byMoney;
        r->m_dLongMarginRatioByVolume = r->m_dShortMarginRatioByVolume = byVolume;
        fee->m_marginRates.push_back(r);
    }
}

// Commission per contract by offset: open, close (older positions) and close today.
inline void setCommissionPerContract(const CInstrumentFeePtr& fee, double open, double close, double closeToday) {
    CCommissionRateDetailPtr c = boost::make_shared<CCommissionRateDetail>();
    c->m_dOpenRatioByMoney = c->m_dCloseRatioByMoney = c->m_dCloseTodayRatioByMoney = 0.0;
    c->m_dOpenRatioByVolume = open;
    c->m_dCloseRatioByVolume = close;
    c->m_dCloseTodayRatioByVolume = closeToday;
    fee->m_commissionRate = c;
}

}  // namespace testkit
}  // namespace zavodurez
