#pragma once
// Fixture of the stock-road tests: a registered, started stock account over the real position
// engine (and a real calculator for the deal road), with builders of filed holdings and orders.
#include <string>

#include <boost/make_shared.hpp>

#include "Dealcore/base/calculator/Calculator.h"
#include "Dealcore/base/calculator/positions/PositionCalculator.h"
#include "kit/calculator/CalculatorFixture.h"
#include "recstore/records/CPledgeRateInfo.h"
#include "recstore/records/CPositionStatics.h"
#include "recstore/records/CPositionTradeTable.h"
#include "recstore/records/CStructuredFundInfo.h"
#include "recstore/records/StockQueryPledgeResp.h"

namespace zavodurez {
namespace testkit {

class StockRoadFixture : public CalculatorFixture {
protected:
    void SetUp() override {
        CalculatorFixture::SetUp();
        m_positions = boost::make_shared<PositionCalculator>();
        m_real = boost::make_shared<Calculator>(m_positions);
        m_core->setCalculator(m_real);
        m_store = startedStore(BROKER_TYPE_STOCK, "road");
        m_store->setTradeDate("20260105");
    }

    // A filed holding of the account.
    CPositionDetailPtr hold(const std::string& market, const std::string& code, int volume, int canUse,
                            int frozen = 0) {
        CPositionDetailPtr h = makePosition(m_store->getAccountInfo(), market, code, volume);
        h->m_nCanUseVolume = canUse;
        h->m_nFrozenVolume = frozen;
        h->m_nOnRoadVolume = 0;
        h->m_strOpenDate = "20260105";
        h->m_strTradeID = "";
        m_store->setData(h);
        return h;
    }

    // The stored holding of the instrument (the first in key order), or empty.
    CPositionDetailPtr stored(const std::string& market, const std::string& code) {
        for (const IDataPtr& r : m_store->getVector(CPositionDetail::TYPE_ID)) {
            CPositionDetailPtr h = boost::dynamic_pointer_cast<CPositionDetail>(r);
            if (h && h->m_strExchangeID == market && h->m_strInstrumentID == code) return h;
        }
        return CPositionDetailPtr();
    }

    // An order of the account: offset, entrust type, entered and withdrawn volume.
    COrderDetailPtr order(const std::string& market, const std::string& code, int offset, int volume,
                          double cancelled = 0.0, int entrust = ENTRUST_BUY_SELL, int priceType = '2') {
        const std::string n = std::to_string(++m_refs);
        COrderDetailPtr o = makeOrder(m_store->getAccountInfo(), "R" + n, "S" + n, market, code);
        o->m_nOffsetFlag = offset;
        o->m_nDirection = offset == OFFSET_CLOSE || offset == OFFSET_PLEDGE_OUT ? ENTRUST_SELL : ENTRUST_BUY;
        o->m_nHedgeFlag = HEDGE_SPECULATION;
        o->m_eEntrustType = entrust;
        o->m_eBrokerPriceType = priceType;
        o->m_nVolumeTotalOriginal = volume;
        o->m_dCancelVolume = cancelled;
        return o;
    }

    // A deal of the account at `price`, with its fee record filed (an instrument of the data
    // centre or not).
    CDealDetailPtr deal(const std::string& market, const std::string& code, int offset, int volume,
                        double price = 10.0) {
        if (!m_store->getInstrumentFee(market, code)) m_store->setData(stockFee(m_store->getAccountInfo(), market, code, 0.0));
        const std::string n = std::to_string(++m_refs);
        CDealDetailPtr d = makeDeal(m_store->getAccountInfo(), "T" + n, "S" + n, volume, market, code);
        d->m_nOffsetFlag = offset;
        d->m_nDirection = offset == OFFSET_CLOSE || offset == OFFSET_PLEDGE_OUT ? ENTRUST_SELL : ENTRUST_BUY;
        d->m_nHedgeFlag = HEDGE_SPECULATION;
        d->m_eBrokerPriceType = '2';
        d->m_eEntrustType = ENTRUST_BUY_SELL;
        d->m_strTradeDate = "20260105";
        d->m_strTradeTime = "10:00:00";
        d->m_strEntrustNo = "E" + n;
        d->m_dPrice = price;
        d->m_dTradeAmount = price * volume;
        d->m_dComssion = 0.0;
        return d;
    }

    // The position engine's freeze of a stock order (release false) or its end (true), under the
    // store's lock as the order road runs it.
    int stockOrder(const COrderDetailPtr& o, bool release) {
        CAccountData::Lock lock(m_store);
        return m_real->updatePositionByStkOrder(m_store, o, release);
    }

    // The host's look-ups: pledge code -> bond, and pledge rates by (market, code).
    void installPledgeLookups(const std::map<std::string, std::string>& bonds,
                              const std::map<std::string, double>& rates) {
        m_store->m_funcGetCodeByPledgeCode = [bonds](const std::string&, const std::string& code) {
            auto it = bonds.find(code);
            return it == bonds.end() ? std::string() : it->second;
        };
        m_store->m_pledgeRateGetter = [rates](const std::string& market, const std::string& code) {
            auto it = rates.find(market + code);
            if (it == rates.end()) return CPledgeRateInfoPtr();
            CPledgeRateInfoPtr r = boost::make_shared<CPledgeRateInfo>();
            r->m_dPledgeRate = it->second;
            return r;
        };
    }

    StockQueryPledgeRespPtr pledgeRecord(const std::string& market, const std::string& bond) {
        StockQueryPledgeRespPtr r;
        m_store->getTypedData(StockQueryPledgeResp::genKey(m_store->getAccountInfo(), market, bond), r);
        return r;
    }

    int holdingCount() { return static_cast<int>(m_store->getVector(CPositionDetail::TYPE_ID).size()); }

    CPositionTradeTablePtr table(const std::string& market, const std::string& code) {
        return m_store->getPositionTradeTable(CPositionTradeTable::genKey(market, code));
    }

    boost::shared_ptr<PositionCalculator> m_positions;
    CalculatorPtr m_real;
    CAccountDataPtr m_store;
    int m_refs = 0;
};

}  // namespace testkit
}  // namespace zavodurez
