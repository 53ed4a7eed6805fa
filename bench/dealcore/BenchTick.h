#pragma once
// What the price-tick benchmarks share: a store whose quote queue they fill as the gateway's
// subscription would, and the batch of changed quotes one tick applies.
#include <string>

#include <boost/make_shared.hpp>

#include "Dealcore/base/data/store/AccountData.h"
#include "recstore/records/CAccountDetail.h"
#include "recstore/records/CAccountInfo.h"
#include "recstore/records/CCreditAccountDetail.h"
#include "recstore/records/CPriceData.h"

namespace benchtick {

const int CHANGED_QUOTES = 10;

class BenchStore : public zavodurez::CAccountData {
public:
    explicit BenchStore(int interval) : CAccountData(interval) {}
    using CAccountData::updatePrice;
};

// A funds record of 1e9 with every other input at 0.0 (a credit detail for a credit account).
inline zavodurez::CAccountDetailPtr fundedDetail(const zavodurez::CAccountInfoPtr& account) {
    using namespace zavodurez;
    CAccountDetailPtr d = account->m_nBrokerType == BROKER_TYPE_CREDIT ? boost::make_shared<CCreditAccountDetail>()
                                                                       : boost::make_shared<CAccountDetail>();
    d->m_accountInfo = account;
    d->m_dPreBalance = d->m_dBalance = d->m_dAvailable = 1e9;
    d->m_dFrozenMargin = d->m_dFrozenCommission = d->m_dCurrMargin = d->m_dCommission = d->m_dCloseProfit = 0.0;
    d->m_dCloseProfitBase = d->m_dPositionProfit = d->m_dInstrumentValue = d->m_dStockValue = 0.0;
    d->m_dBondValue = d->m_dFundValue = d->m_dRepoValue = d->m_dLongValue = d->m_dShortValue = 0.0;
    d->m_dNetValue = d->m_dDeposit = d->m_dWithdraw = d->m_dPreCredit = d->m_dPreMortgage = 0.0;
    d->m_dRepurchaseBalance = d->m_dCredit = d->m_dAssetBalance = d->m_dTotalDebt = d->m_dRateInstrumentValue = 0.0;
    if (CCreditAccountDetail* c = dynamic_cast<CCreditAccountDetail*>(d.get())) {
        c->m_dFinMaxQuota = c->m_dSloMaxQuota = c->m_dWithdrawQuota = 1e9;
        c->m_dOtherDebt = c->m_dOtherBail = c->m_dSloOrderFrozen = c->m_dSloOrderCommission = 0.0;
    }
    return d;
}

inline std::string codeOf(int instrument) { return std::to_string(600000 + instrument); }

// Queues CHANGED_QUOTES quotes at `last` on "SH", instruments 0, stride, 2 × stride, ...
inline void queueChangedQuotes(BenchStore& store, int stride, double last) {
    for (int i = 0; i < CHANGED_QUOTES; ++i) {
        zavodurez::CPriceDataPtr quote = boost::make_shared<zavodurez::CPriceData>();
        quote->m_strExchangeID = "SH";
        quote->m_strInstrumentID = codeOf(i * stride);
        quote->m_dLastPrice = last;
        store.updatePrice(zavodurez::IDataPtr(quote));
    }
}

}  // namespace benchtick
