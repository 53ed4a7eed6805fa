#pragma once
// Stores for the funds tests: the kit's store fixture with the real calculator installed,
// started stores of any kind but credit whose funds record holds every input of the
// recalculation at 0 (so a figure a test reads is what the road under test put there), working
// orders and their final states, and Stock Connect rates. The configuration text a test reads
// is undone in TearDown.
#include <boost/make_shared.hpp>
#include <string>

#include "Dealcore/base/calculator/Calculator.h"
#include "Dealcore/base/plugin/ConfigCollector.h"
#include "kit/store/StoreFixture.h"
#include "recstore/records/CExchangeRateInfo.h"

namespace zavodurez {
namespace testkit {

class FundsFixture : public StoreFixture {
protected:
    void SetUp() override {
        StoreFixture::SetUp();
        m_funds = boost::make_shared<Calculator>();
        m_core->setCalculator(m_funds);
        ConfigCollector::instance()->getOriginalStr(m_oldConfig);
    }
    void TearDown() override {
        ConfigCollector::instance()->readConfig(m_oldConfig);
        StoreFixture::TearDown();
    }

    CAccountDataPtr started(int brokerType, const std::string& id, double preBalance = 100000.0) {
        CAccountDataPtr store = makeStore(brokerType, id);
        CAccountDetailPtr d = boost::make_shared<CAccountDetail>();
        d->m_accountInfo = store->getAccountInfo();
        d->m_dPreBalance = d->m_dBalance = d->m_dAvailable = preBalance;
        for (double CAccountDetail::*input : {&CAccountDetail::m_dFrozenMargin,
                                              &CAccountDetail::m_dFrozenCommission,
                                              &CAccountDetail::m_dCurrMargin,
                                              &CAccountDetail::m_dCommission,
                                              &CAccountDetail::m_dCloseProfit,
                                              &CAccountDetail::m_dCloseProfitBase,
                                              &CAccountDetail::m_dPositionProfit,
                                              &CAccountDetail::m_dInstrumentValue,
                                              &CAccountDetail::m_dRateInstrumentValue,
                                              &CAccountDetail::m_dStockValue,
                                              &CAccountDetail::m_dBondValue,
                                              &CAccountDetail::m_dFundValue,
                                              &CAccountDetail::m_dRepoValue,
                                              &CAccountDetail::m_dLongValue,
                                              &CAccountDetail::m_dShortValue,
                                              &CAccountDetail::m_dNetValue,
                                              &CAccountDetail::m_dDeposit,
                                              &CAccountDetail::m_dWithdraw,
                                              &CAccountDetail::m_dPreCredit,
                                              &CAccountDetail::m_dPreMortgage,
                                              &CAccountDetail::m_dRepurchaseBalance,
                                              &CAccountDetail::m_dCredit,
                                              &CAccountDetail::m_dAssetBalance,
                                              &CAccountDetail::m_dTotalDebt})
            (*d).*input = 0.0;
        store->setData(d);
        store->setInitialized(true);
        return store;
    }

    // A working speculation limit order of the whole volume, nothing traded.
    static COrderDetailPtr workingOrder(const CAccountInfoPtr& account, const std::string& ref,
                                        const std::string& sysId, const std::string& market, const std::string& code,
                                        int direction, int offset, int volume, double price) {
        COrderDetailPtr o = makeOrder(account, ref, sysId, market, code);
        o->m_nDirection = direction;
        o->m_nOffsetFlag = offset;
        o->m_nHedgeFlag = HEDGE_SPECULATION;
        o->m_nSecondaryStatus = '1';  // working
        o->m_eBrokerPriceType = BROKER_PRICE_LIMIT;
        o->m_eEntrustType = ENTRUST_BUY_SELL;
        o->m_nVolumeTotalOriginal = o->m_nVolumeTotal = volume;
        o->m_dLimitPrice = price;
        return o;
    }
    // A later state of the order: a copy with the traded volume and the status.
    static COrderDetailPtr laterState(const COrderDetailPtr& order, int traded, int status) {
        COrderDetailPtr next = boost::dynamic_pointer_cast<COrderDetail>(order->copy());
        next->m_nVolumeTraded = traded;
        next->m_nVolumeTotal = order->m_nVolumeTotalOriginal - traded;
        next->m_nOrderStatus = status;
        return next;
    }

    // Buying at 0.85 with a float of 3%, selling at 0.8 with 1%.
    static void stockConnectRates(const CAccountDataPtr& store) {
        CExchangeRateInfoPtr rate = boost::make_shared<CExchangeRateInfo>();
        rate->m_dBuyRate = 0.85;
        rate->m_dBuyFloatRatio = 0.03;
        rate->m_dSellRate = 0.8;
        rate->m_dSellFloatRatio = 0.01;
        store->setData(rate);
    }

    CalculatorPtr m_funds;

private:
    std::string m_oldConfig;
};

}  // namespace testkit
}  // namespace zavodurez
