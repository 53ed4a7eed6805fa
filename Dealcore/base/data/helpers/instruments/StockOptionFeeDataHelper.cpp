#include <climits>
#include <cmath>
#include "Dealcore/base/data/helpers/instruments/StockOptionFeeDataHelper.h"

#include "Dealcore/base/data/rules/DoubleCompare.h"
#include "Dealcore/base/data/rules/MarketPredicates.h"
#include "recstore/records/CInstrumentDetail.h"
#include "recstore/records/CInstrumentFee.h"
#include "recstore/records/COptionRateDetail.h"
#include "toolbox/LogCenter.h"

namespace zavodurez {

namespace {
// Contract unit, margin per contract and markup assumed when the fee record is missing.
const int DEFAULT_CONTRACT_UNIT = 1000;
const int DEFAULT_MARGIN_PER_CONTRACT = 1000;
const double DEFAULT_MARGIN_MARKUP = 0.2;
}  // namespace

double StockOptionFeeDataHelper::getUnitFee(const boost::shared_ptr<CInstrumentFee>& fee) {
    if (!fee || !fee->m_optionRate) return 0.0;
    const CInstrumentDetailPtr& option = fee->m_instrumentDetail;
    const bool etf = option && isEtfCode(option->m_strUnderlyingMarket, option->m_strUnderlyingCode);
    const double rate = etf ? fee->m_optionRate->m_dEtfOptionCommission : fee->m_optionRate->m_dStockOptionCommission;
    // An unset commission charges nothing (it would make the holding's cost infinite).
    return rate == INVALID_DOUBLE || !std::isfinite(rate) ? 0.0 : rate;
}

void StockOptionFeeDataHelper::calcCommission(double& commission, const boost::shared_ptr<CInstrumentFee>& fee,
                                              int volume) {
    commission = getUnitFee(fee) * volume;
}

int StockOptionFeeDataHelper::getContractUnit(const boost::shared_ptr<CInstrumentFee>& fee) {
    if (!fee || !fee->m_instrumentDetail) return DEFAULT_CONTRACT_UNIT;
    const CInstrumentDetail& d = *fee->m_instrumentDetail;
    YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_WARN, "[StockOption] volume multiple of contract [%s] is %d",
              d.m_strInstrumentID.c_str(), d.m_nVolumeMultiple);
    // An unset or impossible multiple is no answer: the default unit, as without an instrument,
    // so that no product with it overflows.
    if (d.m_nVolumeMultiple <= 0 || d.m_nVolumeMultiple == INVALID_INT) return DEFAULT_CONTRACT_UNIT;
    return d.m_nVolumeMultiple;
}

void StockOptionFeeDataHelper::calcMargin(double& margin, const boost::shared_ptr<CInstrumentFee>& fee, ESideFlag side,
                                          int volume) {
    if (!fee || !fee->m_instrumentDetail) {
        margin = calcMargin(side, DEFAULT_MARGIN_PER_CONTRACT, volume, DEFAULT_MARGIN_MARKUP);
        return;
    }
    // A figure the records do not give is taken as without an instrument: the unset marker
    // would make the margin infinite.
    double markup = fee->m_optionRate ? fee->m_optionRate->m_dMarginMarkup : fee->m_dOptionMarginRatio;
    if (!isUsableAmount(markup) || markup < 0.0) markup = DEFAULT_MARGIN_MARKUP;
    const double perContract = fee->m_instrumentDetail->m_dOptionMargin;
    const int marginPerContract = isUsableAmount(perContract) && perContract >= 0.0 && perContract < INT_MAX
                                      ? truncToInt32(perContract)
                                      : DEFAULT_MARGIN_PER_CONTRACT;
    margin = calcMargin(side, marginPerContract, volume, markup);
}

double StockOptionFeeDataHelper::calcMargin(ESideFlag side, int marginPerContract, int volume, const double& markup) {
    if (side != SIDE_SHORT) return 0.0;
    return static_cast<double>(marginPerContract) * volume * (markup + 1.0);
}

}  // namespace zavodurez
