#pragma once
// Stores of each broker kind with the records the orderable-volume questions read: funds,
// positions by status, stock and futures fee settings, instruments the data centre knows.
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "recstore/records/CStkExchangeRateLimit.h"
#include "recstore/records/CStructuredFundInfo.h"
#include "kit/store/StoreFixture.h"
#include "support/records/FeeBuilders.h"

namespace zavodurez {
namespace testkit {

class VolumeFixture : public StoreFixture {
protected:
    // The volume questions are answered by the real calculator, not the kit's recording one.
    void SetUp() override {
        StoreFixture::SetUp();
        m_core->setCalculator(boost::make_shared<Calculator>());
    }
    void TearDown() override {
        for (const CStructuredFundInfoPtr& fund : m_funds) m_dataCenter->getGlobalData()->removeData(fund);
        if (!m_instrumentMarkets.empty())
            m_dataCenter->setInstrumentDetail(m_instrumentMarkets, std::vector<CInstrumentDetailPtr>());
        StoreFixture::TearDown();
    }

    // A store with its funds record; no detail when available is negative infinity.
    CAccountDataPtr account(int brokerType, const std::string& id, double available = 0.0, bool withDetail = true) {
        CAccountDataPtr store = makeStore(brokerType, id);
        if (withDetail) {
            CAccountDetailPtr detail = makeAccountDetail(store->getAccountInfo());
            detail->m_dAvailable = available;
            store->setData(detail);
        }
        return store;
    }

    // One position entry; `tag` keeps entries of one instrument and direction apart.
    CPositionDetailPtr hold(const CAccountDataPtr& store, const std::string& market, const std::string& code,
                            int direction, int volume, bool today, const std::string& tag = "1") {
        CPositionDetailPtr p = makePosition(store->getAccountInfo(), market, code, volume, 0, direction);
        p->m_bIsToday = today;
        p->m_nCanUseVolume = volume;
        p->m_strTradeID = tag;
        store->setData(p);
        return p;
    }

    // A stock fee setting: commission rate, transfer fee per block of n shares, trade unit.
    CInstrumentFeePtr stockFee(const CAccountDataPtr& store, const std::string& market, const std::string& code,
                               double commission, double transFee, int block, int unit) {
        CInstrumentFeePtr fee = makeFeeWithoutRates(market, code, 1);
        fee->m_accountInfo = store->getAccountInfo();
        fee->m_stkRate = boost::make_shared<CStkExchangeRateLimit>();
        fee->m_stkRate->m_dCommissionRate = commission;
        fee->m_stkRate->m_dTransFee = transFee;
        fee->m_stkRate->m_dMinTransFee = block;
        fee->m_stkRate->m_nTradeUnit = unit;
        store->setData(fee);
        return fee;
    }

    // A futures fee record whose one contract freezes `perContract` margin and no commission.
    CInstrumentFeePtr futuresFee(const CAccountDataPtr& store, const std::string& market, const std::string& code,
                                 double perContract, const std::string& product = "cu") {
        CInstrumentFeePtr fee = makeFeeWithoutRates(market, code, 10);
        fee->m_accountInfo = store->getAccountInfo();
        fee->m_instrumentDetail->m_strProductID = product;
        setMarginRates(fee, 0.0, perContract);
        setCommissionPerContract(fee, 0.0, 0.0, 0.0);
        store->setData(fee);
        return fee;
    }

    // Makes the data centre know the instruments of one market (undone in TearDown).
    void know(const std::string& market, const std::vector<CInstrumentDetailPtr>& instruments) {
        m_dataCenter->setInstrumentDetail({market}, instruments);
        m_instrumentMarkets.push_back(market);
    }

    // A structured fund of SH split in units of `splitUnit` (known to the data centre until
    // TearDown), held with its fund volume and frozen fund volume.
    void holdStructuredFund(const CAccountDataPtr& store, const std::string& code, int volume, int frozen,
                            int splitUnit) {
        CPositionDetailPtr held = hold(store, "SH", code, ENTRUST_BUY, 0, false);
        held->m_nStructFundVolume = volume;
        held->m_nStructFundFrozenVolume = frozen;
        CStructuredFundInfoPtr fund = boost::make_shared<CStructuredFundInfo>();
        fund->m_strExchangeID = "SH";
        fund->m_strInstrumentID = code;
        fund->m_nSplitUnit = splitUnit;
        m_dataCenter->getGlobalData()->setData(fund);
        m_funds.push_back(fund);
    }

    CalculatorPtr calculator() { return m_core->getCalculator(); }

private:
    std::vector<std::string> m_instrumentMarkets;
    std::vector<CStructuredFundInfoPtr> m_funds;
};

}  // namespace testkit
}  // namespace zavodurez
