#pragma once
// Fee records for the record-helper tests: an instrument, its per-hedge margin rates and its
// commission rates, each settable; everything else at its default.
#include <string>

#include <boost/make_shared.hpp>

#include "recstore/records/CAccountInfo.h"
#include "recstore/records/CCommissionRateDetail.h"
#include "recstore/records/CInstrumentDetail.h"
#include "recstore/records/CInstrumentFee.h"
#include "recstore/records/CMarginRateDetail.h"

namespace zavodurez {
namespace testkit {

inline CInstrumentDetailPtr makeInstrument(const std::string& market, const std::string& code, int multiple = 10,
                                           double upStop = 0.0, double downStop = 0.0, double settlement = 0.0) {
    CInstrumentDetailPtr i = boost::make_shared<CInstrumentDetail>();
    i->m_strExchangeID = market;
    i->m_strInstrumentID = code;
    i->m_nVolumeMultiple = multiple;
    i->m_dUpStopPrice = upStop;
    i->m_dDownStopPrice = downStop;
    i->m_dLastSettlementPrice = settlement;
    return i;
}

inline CMarginRateDetailPtr makeMarginRate(double longByMoney, double longByVolume, double shortByMoney,
                                           double shortByVolume) {
    CMarginRateDetailPtr r = boost::make_shared<CMarginRateDetail>();
    r->m_dLongMarginRatioByMoney = longByMoney;
    r->m_dLongMarginRatioByVolume = longByVolume;
    r->m_dShortMarginRatioByMoney = shortByMoney;
    r->m_dShortMarginRatioByVolume = shortByVolume;
    return r;
}

inline CCommissionRateDetailPtr makeCommissionRate(double openByMoney, double openByVolume, double closeByMoney,
                                                   double closeByVolume, double todayByMoney, double todayByVolume) {
    CCommissionRateDetailPtr c = boost::make_shared<CCommissionRateDetail>();
    c->m_dOpenRatioByMoney = openByMoney;
    c->m_dOpenRatioByVolume = openByVolume;
    c->m_dCloseRatioByMoney = closeByMoney;
    c->m_dCloseRatioByVolume = closeByVolume;
    c->m_dCloseTodayRatioByMoney = todayByMoney;
    c->m_dCloseTodayRatioByVolume = todayByVolume;
    return c;
}

// Speculation margin 10% long / 12% short by money; open 1e-4 by money plus 1 per contract,
// close 2 per contract, close today 3 per contract.
inline CInstrumentFeePtr makeFee(const CAccountInfoPtr& account, const CInstrumentDetailPtr& instrument) {
    CInstrumentFeePtr f = boost::make_shared<CInstrumentFee>();
    f->m_accountInfo = account;
    f->m_instrumentDetail = instrument;
    f->m_marginRates.push_back(makeMarginRate(0.1, 0.0, 0.12, 0.0));
    f->m_commissionRate = makeCommissionRate(1e-4, 1.0, 0.0, 2.0, 0.0, 3.0);
    return f;
}

}  // namespace testkit
}  // namespace zavodurez
