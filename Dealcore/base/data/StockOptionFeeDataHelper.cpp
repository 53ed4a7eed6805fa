/*
 * Writes an option position's margin into the caller's reference, choosing between zero, an
 * estimate from fixed constants and the fee record's own figures.
 */
#include "Dealcore/base/data/StockOptionFeeDataHelper.h"

#include "Dealcore/base/data/DoubleCompare.h"
#include "recstore/records/CInstrumentDetail.h"
#include "recstore/records/CInstrumentFee.h"

namespace zavodurez {

namespace {
// Contract unit and margin markup assumed when the fee record is missing.
const double DEFAULT_CONTRACT_UNIT = 1000.0;
const double DEFAULT_MARGIN_FACTOR = 1.2;
}  // namespace

void StockOptionFeeDataHelper::calcMargin(double& margin, const boost::shared_ptr<CInstrumentFee>& fee, ESideFlag side,
                                          int volume) {
    if (side != SIDE_SHORT) {
        margin = 0;
        return;
    }
    if (!fee || !fee->m_instrumentDetail) {
        margin = volume * DEFAULT_CONTRACT_UNIT * DEFAULT_MARGIN_FACTOR;
        return;
    }
    // The cast makes the whole product run in double. A unit of 10000, 3 contracts and a ratio of
    // 0.2 give 10000 * 3 * 1.2 = 36000.
    margin = roundToInt(fee->m_instrumentDetail->m_dContractUnit) * static_cast<double>(volume) *
             (1 + fee->m_dOptionMarginRatio);
}

}  // namespace zavodurez
