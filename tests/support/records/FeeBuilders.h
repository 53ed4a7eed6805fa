#pragma once
// Fee records for tests that need only the record library: a contract with its trading
// figures, per-hedge margin rates, commission rates, and an account's fee record with sample
// rates, without rates, or linking a named instrument.
#include <string>

#include <boost/make_shared.hpp>

#include "recstore/records/CAccountInfo.h"
#include "recstore/records/CCommissionRateDetail.h"
#include "recstore/records/CInstrumentDetail.h"
#include "recstore/records/CInstrumentFee.h"
#include "recstore/records/CMarginRateDetail.h"
#include "support/records/RecordBuilders.h"

namespace zavodurez {
namespace testkit {

// An instrument with its volume multiple, day limits and last settlement price.
inline CInstrumentDetailPtr makeContract(const std::string& market, const std::string& code, int multiple = 10,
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
inline CInstrumentFeePtr makeFeeWithRates(const CAccountInfoPtr& account, const CInstrumentDetailPtr& instrument) {
    CInstrumentFeePtr f = boost::make_shared<CInstrumentFee>();
    f->m_accountInfo = account;
    f->m_instrumentDetail = instrument;
    f->m_marginRates.push_back(makeMarginRate(0.1, 0.0, 0.12, 0.0));
    f->m_commissionRate = makeCommissionRate(1e-4, 1.0, 0.0, 2.0, 0.0, 3.0);
    return f;
}

// A fee of a contract and no account, with no margin or commission rates: the helpers that
// need them fail.
inline CInstrumentFeePtr makeFeeWithoutRates(const std::string& market, const std::string& code, int multiple) {
    CInstrumentFeePtr fee = boost::make_shared<CInstrumentFee>();
    fee->m_instrumentDetail = makeContract(market, code, multiple);
    return fee;
}

// The account's fee record of an instrument named by its code, in the product; no rates.
inline CInstrumentFeePtr makeInstrumentFee(const CAccountInfoPtr& account, const std::string& exchange,
                                           const std::string& code, const std::string& product,
                                           double lastSettlement = 0.0) {
    CInstrumentFeePtr fee = boost::make_shared<CInstrumentFee>();
    fee->m_accountInfo = account;
    fee->m_instrumentDetail = makeInstrument(exchange, code, code, product);
    fee->m_instrumentDetail->m_dLastSettlementPrice = lastSettlement;
    return fee;
}

// The same rates long and short for the three hedge flags.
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
