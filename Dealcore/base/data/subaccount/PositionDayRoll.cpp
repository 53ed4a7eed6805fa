// The positions' roll to a new trading day.
#include "Dealcore/base/data/subaccount/PositionDayRoll.h"

#include <cmath>

#include "Dealcore/base/data/rules/DoubleCompare.h"
#include "Dealcore/base/data/store/AccountData.h"
#include "recstore/RecordEnums.h"
#include "recstore/records/CInstrumentDetail.h"
#include "recstore/records/CInstrumentFee.h"
#include "recstore/records/CPositionDetail.h"

namespace zavodurez {
namespace subaccount {

namespace {

// Falls back to 1.0 when the store, the fee record, its instrument detail or a positive, set
// multiple is lacking, so the difference is then plain price times volume.
double multipleOf(const boost::shared_ptr<CAccountData>& store, const CPositionDetail& position) {
    if (!store) return 1.0;
    boost::shared_ptr<CInstrumentFee> fee = store->getInstrumentFee(position.m_strExchangeID, position.m_strInstrumentID);
    if (!fee || !fee->m_instrumentDetail) return 1.0;
    const int multiple = fee->m_instrumentDetail->m_nVolumeMultiple;
    return multiple > 0 && multiple != INVALID_INT ? multiple : 1.0;
}

// One NaN, infinite or unset profit added to the sum would spoil the total for every position.
bool isSet(double x) { return std::isfinite(x) && !isUnsetValue(x); }

}  // namespace

double calcPositionForDateChange(std::map<std::string, IDataPtr>& positions, const std::string&,
                                 double& closedAmount, const boost::shared_ptr<CAccountData>& store) {
    double difference = 0.0;
    for (auto& entry : positions) {
        boost::shared_ptr<CPositionDetail> position = boost::dynamic_pointer_cast<CPositionDetail>(entry.second);
        if (!position) continue;
        if (position->m_nVolume < 1) {
            if (isSet(position->m_dCloseProfit)) closedAmount += position->m_dCloseProfit;
        } else if (isPriceUsable(position->m_dSettlementPrice)) {
            // A position of today without a usable open price finds no second choice and adds
            // nothing. Example: long, 2 lots opened today at 100, settled at 103, multiple 10
            // gives (103 - 100) x 2 x 10 = 60; the same short gives -60.
            const double basis = position->m_bIsToday || !isPriceUsable(position->m_dPreSettlementPrice)
                                     ? position->m_dOpenPrice
                                     : position->m_dPreSettlementPrice;
            if (isPriceUsable(basis)) {
                const double sign = position->m_nDirection == ENTRUST_SELL ? -1.0 : 1.0;
                difference += sign * (position->m_dSettlementPrice - basis) * position->m_nVolume *
                              multipleOf(store, *position);
            }
            // Must follow the basis above: overwritten first, an older position would always show
            // a difference of 0.
            position->m_dPreSettlementPrice = position->m_dSettlementPrice;
        }
        position->m_nFrozenVolume = 0;
        position->m_nCanUseVolume = position->m_nVolume;
        position->m_nYesterdayVolume = position->m_nVolume;
        // Cleared last, since the basis depends on it; the next roll then measures from the price
        // stored above.
        position->m_bIsToday = false;
    }
    return difference;
}

}  // namespace subaccount
}  // namespace zavodurez
