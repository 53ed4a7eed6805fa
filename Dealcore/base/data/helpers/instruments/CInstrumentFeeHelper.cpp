#include "Dealcore/base/data/helpers/instruments/CInstrumentFeeHelper.h"

#include <cmath>

#include "Dealcore/ZwConstants.h"
#include "Dealcore/base/calculator/Calculator.h"
#include "Dealcore/base/data/store/AccountData.h"
#include "Dealcore/base/data/helpers/orders/COrderDetailHelper.h"
#include "Dealcore/base/data/helpers/DataHelper.h"
#include "Dealcore/base/data/rules/DoubleCompare.h"
#include "recstore/records/CAccountInfo.h"
#include "recstore/records/CCommissionRateDetail.h"
#include "recstore/records/CInstrumentDetail.h"
#include "recstore/records/CInstrumentFee.h"
#include "recstore/records/CMarginRateDetail.h"
#include "toolbox/LogCenter.h"

namespace zavodurez {

namespace {

typedef boost::shared_ptr<CInstrumentFee> FeePtr;

// Money value of a trade: Stock Connect fee records price without the contract multiple.
double moneyValue(const FeePtr& fee, double price, int volume) {
    const bool hgt = fee->m_accountInfo && fee->m_accountInfo->m_nBrokerType == BROKER_TYPE_HGT;
    return hgt ? price * volume : price * volume * fee->m_instrumentDetail->m_nVolumeMultiple;
}

bool rateDetailFor(const FeePtr& fee, int direction, int hedge, double& byMoney, double& byVolume) {
    boost::shared_ptr<CMarginRateDetail> rate = CInstrumentFeeHelper::getMarginRate(fee, hedge);
    if (!rate) return false;
    const bool isLong = direction == ENTRUST_BUY;
    byMoney = isLong ? rate->m_dLongMarginRatioByMoney : rate->m_dShortMarginRatioByMoney;
    byVolume = isLong ? rate->m_dLongMarginRatioByVolume : rate->m_dShortMarginRatioByVolume;
    return true;
}

// The commission rate pair of an offset; false for an offset that is not one.
bool commissionPairFor(const CCommissionRateDetail& rate, int offset, double& byMoney, double& byVolume) {
    switch (offset) {
        case '0':
            byMoney = rate.m_dOpenRatioByMoney;
            byVolume = rate.m_dOpenRatioByVolume;
            return true;
        case '3':
            byMoney = rate.m_dCloseTodayRatioByMoney;
            byVolume = rate.m_dCloseTodayRatioByVolume;
            return true;
        case '1':
        case '2':
        case '4':
        case '5':
        case '6':
            byMoney = rate.m_dCloseRatioByMoney;
            byVolume = rate.m_dCloseRatioByVolume;
            return true;
        default: return false;
    }
}

void logFeeLine(const char* what, double fee, double price, int volume, const FeePtr& record, double byMoney) {
    YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_DEBUG,
              "CInstrumentFeeHelper::%s : fee = %f, dPrice = %f, nVloume = %d, volumeMultiple = %d, dByMoney = %f",
              what, fee, price, volume, record->m_instrumentDetail->m_nVolumeMultiple, byMoney);
}

// Upper or last-settlement price of a leg's instrument; a fee record without its instrument
// gives 0.0, and the leg's commission then fails on the missing instrument.
double legPrice(const FeePtr& fee, bool settlement) {
    const CInstrumentDetailPtr& instrument = fee->m_instrumentDetail;
    if (!instrument) return 0.0;
    return settlement ? instrument->m_dLastSettlementPrice : instrument->m_dUpStopPrice;
}

}  // namespace

boost::shared_ptr<CMarginRateDetail> CInstrumentFeeHelper::getMarginRate(const FeePtr& fee, int hedge) {
    // Compared before the subtraction: a broken flag (INT_MIN) must not overflow.
    if (!fee || hedge < '1' || static_cast<size_t>(hedge - '1') >= fee->m_marginRates.size())
        return boost::shared_ptr<CMarginRateDetail>();
    return fee->m_marginRates[static_cast<size_t>(hedge - '1')];
}

bool CInstrumentFeeHelper::calcMargin(const FeePtr& fee, int direction, int hedge, double price, int volume,
                                      double& out) {
    double byMoney = 0.0, byVolume = 0.0;
    if (!fee || !fee->m_instrumentDetail || !rateDetailFor(fee, direction, hedge, byMoney, byVolume)) return false;
    if (isUnsetValue(byMoney) || isUnsetValue(byVolume)) return false;
    out = moneyValue(fee, price, volume) * byMoney + volume * byVolume;
    logFeeLine("calcMargin", out, price, volume, fee, byMoney);
    return true;
}

bool CInstrumentFeeHelper::calcExchMargin(const FeePtr& fee, int direction, int /*hedge*/, double price, int volume,
                                          double& out) {
    if (!fee || !fee->m_instrumentDetail) return false;
    const CInstrumentDetail& instrument = *fee->m_instrumentDetail;
    const double ratio = direction == ENTRUST_BUY ? instrument.m_dExchLongMarginRatio : instrument.m_dExchShortMarginRatio;
    if (isUnsetValue(ratio)) return false;
    out = volume * price * instrument.m_nVolumeMultiple * ratio;
    return true;
}

bool CInstrumentFeeHelper::calcCommission(const FeePtr& fee, int /*direction*/, int offset, int /*hedge*/,
                                          double price, int volume, double& out) {
    if (!fee || !fee->m_commissionRate || !fee->m_instrumentDetail) return false;
    double byMoney = 0.0, byVolume = 0.0;
    if (!commissionPairFor(*fee->m_commissionRate, offset, byMoney, byVolume)) return false;
    if (isUnsetValue(byMoney) || isUnsetValue(byVolume)) return false;
    const double raw = volume * byVolume + moneyValue(fee, price, volume) * byMoney;
    out = static_cast<double>(roundToInt64(raw * 100.0)) / 100.0;
    logFeeLine("calcCommission", out, price, volume, fee, byMoney);
    return true;
}

bool CInstrumentFeeHelper::calcCommission(const CAccountDataPtr& accountData, const std::string& market,
                                          const std::string& code, int direction, int offset, int hedge, double price,
                                          int volume, double& out) {
    if (!accountData) return false;
    if (!DataHelper::isArbitrage(code))
        return calcCommission(accountData->getInstrumentFee(market, code), direction, offset, hedge, price, volume, out);
    std::string leg1, leg2, prefix;
    DataHelper::isArbitrage(market, code, leg1, leg2, prefix);
    const FeePtr fee1 = accountData->getInstrumentFee(market, leg1);
    const FeePtr fee2 = accountData->getInstrumentFee(market, leg2);
    if (!fee1 || !fee2) return false;
    double c1 = 0.0, c2 = 0.0;
    bool ok = calcCommission(fee1, direction, offset, hedge, legPrice(fee1, false), volume, c1);
    if (ok)
        ok = calcCommission(fee2, Calculator::oppositeDirection(direction), offset, hedge, legPrice(fee2, false),
                            volume, c2);
    out = c1 + c2;
    return ok;
}

bool CInstrumentFeeHelper::getMarginRateByMoney(const FeePtr& fee, int direction, int hedge, double& out) {
    double byVolume = 0.0;
    return rateDetailFor(fee, direction, hedge, out, byVolume);
}

bool CInstrumentFeeHelper::getMarginRateByVolume(const FeePtr& fee, int direction, int hedge, double& out) {
    double byMoney = 0.0;
    return rateDetailFor(fee, direction, hedge, byMoney, out);
}

bool CInstrumentFeeHelper::calcFrozen(const FeePtr& fee, int direction, int offset, int hedge, double price,
                                      int volume, double& out) {
    double margin = 0.0, commission = 0.0;
    bool ok = calcMargin(fee, direction, hedge, price, volume, margin);
    if (ok) ok = calcCommission(fee, direction, offset, hedge, price, volume, commission);
    out = margin + commission;
    return ok;
}

bool CInstrumentFeeHelper::calcFrozen(const std::string& market, const std::string& code1, const std::string& code2,
                                      const CAccountDataPtr& accountData, int direction, int offset, int hedge,
                                      int volume, double& out) {
    double margin = 0.0, c1 = 0.0, c2 = 0.0;
    if (!accountData) {
        out = 0.0;
        return false;
    }
    const FeePtr fee1 = accountData->getInstrumentFee(market, code1);
    const FeePtr fee2 = accountData->getInstrumentFee(market, code2);
    bool ok = fee1 && fee2 &&
              COrderDetailHelper::calcFrozenMargin(market, code1, code2, accountData, margin, direction, offset, hedge,
                                                   false, volume);
    if (ok) ok = calcCommission(fee1, direction, offset, hedge, legPrice(fee1, true), volume, c1);
    const int flipped = ((direction - '0' + 1) % 2) + '0';
    if (ok) ok = calcCommission(fee2, flipped, offset, hedge, legPrice(fee2, true), volume, c2);
    out = margin + c1 + c2;
    return ok;
}

}  // namespace zavodurez
