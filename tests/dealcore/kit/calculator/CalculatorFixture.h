#pragma once
// Fixture of the calculator tests: the store fixture with a calculator whose position engine
// is a recording double, started stores of each kind holding a funds record whose inputs are
// all set, and fee records with stock rates.
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "Dealcore/base/calculator/Calculator.h"
#include "Dealcore/base/calculator/positions/PositionCalculator.h"
#include "kit/store/StoreFixture.h"
#include "recstore/records/CCustomHGTExchangeRateLimit.h"
#include "recstore/records/CStkExchangeRateLimit.h"

namespace zavodurez {
namespace testkit {

// Position engine that records what it is asked and answers calcPositionByDeal with `dealAnswer`.
class RecordingPositionEngine : public PositionCalculator {
public:
    int calcPositionByDeal(const AccountPtr&, const DealPtr&, int volume, const FeePtr&) override {
        calls.push_back("deal " + std::to_string(volume));
        return dealAnswer;
    }
    void updatePositionStaticsByOrder(AccountPtr, boost::shared_ptr<COrderDetail>,
                                      boost::shared_ptr<COrderDetail> previous) override {
        calls.push_back(previous ? "order again" : "order new");
    }
    void updatePositionStatics(AccountPtr, std::string market, std::string code, bool apply) override {
        calls.push_back("statics " + market + " " + code + (apply ? " apply" : ""));
    }
    void updatePositionStatics(AccountPtr, const PriceMap& prices) override {
        calls.push_back("statics batch " + std::to_string(prices.size()));
    }

    int dealAnswer = 0;
    std::vector<std::string> calls;
};

class CalculatorFixture : public StoreFixture {
protected:
    void SetUp() override {
        StoreFixture::SetUp();
        m_engine = boost::make_shared<RecordingPositionEngine>();
        m_calculator = boost::make_shared<Calculator>(m_engine);
        m_core->setCalculator(m_calculator);
    }

    // A registered store of the kind, holding `funds` as its funds record, started.
    CAccountDataPtr startedStore(int brokerType, const std::string& id, double funds = 100000.0,
                                 int priceInterval = CAccountData::PRICE_UPDATE_OFF) {
        CAccountDataPtr store = makeStore(brokerType, id, true, priceInterval);
        store->setData(fundedDetail(store->getAccountInfo(), funds));
        store->setInitialized(true);
        m_engine->calls.clear();
        return store;
    }

    // A funds record with every input of the recalculation set: `funds` of previous balance.
    static CAccountDetailPtr fundedDetail(const CAccountInfoPtr& account, double funds) {
        CAccountDetailPtr d = makeAccountDetail(account, funds);
        d->m_dFrozenMargin = d->m_dFrozenCommission = d->m_dCurrMargin = 0.0;
        d->m_dCommission = d->m_dCloseProfit = d->m_dCloseProfitBase = d->m_dPositionProfit = 0.0;
        d->m_dInstrumentValue = d->m_dRateInstrumentValue = d->m_dStockValue = d->m_dBondValue = 0.0;
        d->m_dFundValue = d->m_dRepoValue = d->m_dLongValue = d->m_dShortValue = d->m_dNetValue = 0.0;
        d->m_dDeposit = d->m_dWithdraw = d->m_dPreCredit = d->m_dPreMortgage = 0.0;
        d->m_dRepurchaseBalance = d->m_dCredit = d->m_dAssetBalance = d->m_dTotalDebt = 0.0;
        return d;
    }

    // Stock fee record: commission rate `rate` of the amount, no minimum, transfer fee or tax.
    static boost::shared_ptr<CInstrumentFee> stockFee(const CAccountInfoPtr& account, const std::string& market,
                                                      const std::string& code, double rate = 0.001) {
        boost::shared_ptr<CInstrumentFee> fee = makeInstrumentFee(account, market, code, "");
        fee->m_stkRate = boost::make_shared<CStkExchangeRateLimit>();
        fee->m_stkRate->m_dCommissionRate = rate;
        fee->m_stkRate->m_dMinTransFee = 1;
        return fee;
    }

    // A working limit order.
    static COrderDetailPtr limitOrder(const CAccountInfoPtr& account, const std::string& ref, const std::string& sysId,
                                      int direction, int volume, double price, const std::string& market = "SH",
                                      const std::string& code = "600000") {
        COrderDetailPtr order = makeOrder(account, ref, sysId, market, code);
        order->m_nDirection = direction;
        order->m_nOffsetFlag = direction == '0' ? '0' : '1';
        order->m_nHedgeFlag = '1';
        order->m_eBrokerPriceType = '2';
        order->m_eEntrustType = '0';
        order->m_nSecondaryStatus = '1';
        order->m_nVolumeTotalOriginal = volume;
        order->m_nVolumeTotal = volume;
        order->m_dLimitPrice = price;
        return order;
    }

    // The next state of an order: a copy with the traded volume and status.
    static COrderDetailPtr nextState(const COrderDetailPtr& order, int traded, int status) {
        COrderDetailPtr next = boost::dynamic_pointer_cast<COrderDetail>(order->copy());
        next->m_nVolumeTraded = traded;
        next->m_nVolumeTotal = order->m_nVolumeTotalOriginal - traded;
        next->m_nOrderStatus = status;
        return next;
    }

    boost::shared_ptr<RecordingPositionEngine> m_engine;
    CalculatorPtr m_calculator;
};

// Type ids of a push batch, in order.
inline std::vector<int> typesOf(const std::vector<IDataPtr>& records) {
    std::vector<int> types;
    for (const IDataPtr& r : records) types.push_back(r->getBaseId());
    return types;
}

}  // namespace testkit
}  // namespace zavodurez
