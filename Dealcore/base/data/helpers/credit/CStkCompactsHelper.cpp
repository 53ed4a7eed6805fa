#include "Dealcore/base/data/helpers/credit/CStkCompactsHelper.h"

#include "Dealcore/base/data/store/AccountData.h"
#include "Dealcore/base/data/helpers/orders/COrderDetailHelper.h"
#include "Dealcore/base/data/rules/DoubleCompare.h"
#include "recstore/RecordCodes.h"
#include "recstore/records/CInstrumentFee.h"
#include "recstore/records/CStkCompacts.h"

namespace zavodurez {

void calcCompactBail(boost::shared_ptr<CAccountData> account, boost::shared_ptr<CStkCompacts> compact) {
    if (!account || !compact) return;
    account->assertHeld();
    CStkCompacts& c = *compact;
    const int pending = c.m_nEntrustVol - c.m_nCancelVol - c.m_nBusinessVol;
    double commission = 0;
    CInstrumentFeePtr fee = account->getInstrumentFee(c.m_strExchangeID, c.m_strInstrumentID);
    if (fee && fee->m_stkRate)
        commission = COrderDetailHelper::calcFrozenCommission(
            pending, fee->m_stkRate, c.m_dEntrustPrice, static_cast<EOffset_Flag_Type>(c.m_nOffsetFlag),
            static_cast<EBrokerPriceType>(c.m_eBrokerPriceType), c.m_strExchangeID, c.m_strInstrumentID);

    double price = c.m_dLastPrice;
    if (c.m_eCompactType == COMPACT_TYPE_FINANCING)
        price = c.m_dEntrustPrice;
    else if (c.m_eCompactType == COMPACT_TYPE_SECURITIES_LENDING && (isZero(price) || isUnsetValue(price)))
        price = c.m_dEntrustPrice;

    const double pendingBail = c.m_dBailRatio * (pending * price + commission);
    if (c.m_eCompactStatus == COMPACT_STATUS_FROM_ORDER)
        c.m_dUsedBailBalance = pendingBail + c.m_dBailRatio * c.m_dBusinessBalance;
    else if (c.m_eCompactType == COMPACT_TYPE_FINANCING)
        c.m_dUsedBailBalance = pendingBail + c.m_dBailRatio * c.m_dRealCompactBalance;
    else if (c.m_eCompactType == COMPACT_TYPE_SECURITIES_LENDING)
        c.m_dUsedBailBalance = pendingBail + c.m_dBailRatio * (c.m_nRealCompactVol * price);
    // Changed in place: the store's copies of the contract read it again (a quote edit tells
    // them as it closes).
    if (!account->inQuoteEdit())
        account->noteChangedInPlace(CStkCompacts::TYPE_ID, c.m_strExchangeID, c.m_strInstrumentID);
}

}  // namespace zavodurez
