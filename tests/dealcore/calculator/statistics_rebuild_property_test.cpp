// The position statistics the deal and order roads keep, one instrument at a time, against a
// rebuild of every record of the store: random days of deals and orders on a stock account
// (holdings of one code under several statistics keys, interleaved in key order) and on a
// futures account, seeds 1..3. On the futures account the rebuild changes nothing after any
// step; on the stock account the deal's instrument holds the copy of each key's last holding,
// as the holding-by-holding form makes it, and the rebuild gives it the same (a stock order
// keeps figures of its own on the records, which a rebuild from the holdings drops).
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "Dealcore/base/calculator/Calculator.h"
#include "Dealcore/base/calculator/positions/PositionCalculator.h"
#include "kit/calculator/FuturesDeals.h"
#include "kit/calculator/StockRoadFixture.h"
#include "recstore/RecordCodes.h"
#include "recstore/records/CPositionStatics.h"
#include "support/records/FeeBuilders.h"

namespace zavodurez {
namespace {

// The real calculator and position engine; each test starts stores of its own.
class StatisticsRebuildTest : public testkit::StockRoadFixture {
protected:
    // Copies of the store's statistics by key (of one code, or all for an empty one).
    static std::map<std::string, IDataPtr> statistics(const CAccountDataPtr& store, const std::string& code) {
        std::map<std::string, IDataPtr> out;
        for (const IDataPtr& r : store->getVector(CPositionStatics::TYPE_ID))
            if (code.empty() || static_cast<const CPositionStatics&>(*r).m_strInstrumentID == code)
                out[r->getKey()] = r->copy();
        return out;
    }

    // The rebuild of every instrument gives the records the store holds (of the code), field
    // for field.
    void expectRebuildAgrees(const CAccountDataPtr& store, const std::string& step, const std::string& code = "") {
        SCOPED_TRACE(step);
        const std::map<std::string, IDataPtr> kept = statistics(store, code);
        m_positions->updatePositionStatics(store, "", "", false);
        const std::map<std::string, IDataPtr> rebuilt = statistics(store, code);
        ASSERT_EQ(kept.size(), rebuilt.size());
        for (const auto& entry : rebuilt) {
            auto it = kept.find(entry.first);
            ASSERT_TRUE(it != kept.end()) << "no kept record " << entry.first;
            EXPECT_TRUE(it->second->isEqual(*entry.second))
                << "kept " << it->second->toString() << "\nrebuilt " << entry.second->toString();
        }
    }

    // The records of the code are those the holding-by-holding form makes of its holdings in
    // key order, field for field.
    void expectHoldingByHoldingAgrees(const CAccountDataPtr& store, const std::string& step, const std::string& code) {
        SCOPED_TRACE(step);
        const std::map<std::string, IDataPtr> kept = statistics(store, code);
        PositionCalculator::StaticsMap made;
        for (const IDataPtr& r : store->getVector(CPositionDetail::TYPE_ID)) {
            CPositionDetailPtr h = boost::dynamic_pointer_cast<CPositionDetail>(r);
            if (h && h->m_strInstrumentID == code) m_positions->updatePositionStatics(store, made, h);
        }
        for (const auto& entry : made) {
            auto it = kept.find(entry.first);
            ASSERT_TRUE(it != kept.end()) << "no kept record " << entry.first;
            EXPECT_TRUE(it->second->isEqual(*entry.second))
                << "kept " << it->second->toString() << "\nmade " << entry.second->toString();
        }
    }
};

TEST_F(StatisticsRebuildTest, StockDealsAndOrdersKeepWhatARebuildGives) {
    const std::vector<std::string> codes = {"600000", "600036", "601318"};
    for (unsigned seed = 1; seed <= 3; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        CAccountDataPtr store = startedStore(BROKER_TYPE_STOCK, "rebuild-stock-" + std::to_string(seed));
        store->setTradeDate("20260105");
        const CAccountInfoPtr account = store->getAccountInfo();
        for (const std::string& code : codes) store->setData(stockFee(account, "SH", code, 0.0));
        // Holdings of the first code under three keys (side and expiry), their trade ids
        // putting the keys out of turn in key order; one under an equal copy of the account.
        const std::vector<std::tuple<std::string, int, std::string>> shape = {
            {"A", SIDE_LONG, ""}, {"B", SIDE_COVERED, ""}, {"C", SIDE_LONG, "20260630"}, {"D", SIDE_LONG, ""}};
        int n = 0;
        for (const auto& s : shape) {
            CPositionDetailPtr h = testkit::makePosition(account, "SH", codes[0], 100 * (++n));
            if (n == 4) h->m_accountInfo = boost::make_shared<CAccountInfo>(*account);
            h->m_strTradeID = std::get<0>(s);
            h->m_eSideFlag = std::get<1>(s);
            h->m_strExpireDate = std::get<2>(s);
            h->m_nCanUseVolume = h->m_nVolume;
            h->m_nFrozenVolume = h->m_nOnRoadVolume = 0;
            h->m_dOpenPrice = h->m_dLastPrice = 10.0 + n;
            h->m_dOpenCost = h->m_nVolume * h->m_dOpenPrice;
            h->m_strOpenDate = "20260105";
            store->setData(h);
        }
        m_positions->updatePositionStatics(store, "", "", false);
        for (int step = 0; step < 60; ++step) {
            const std::string& code = codes[random() % codes.size()];
            const int offset = random() % 2 ? OFFSET_OPEN : OFFSET_CLOSE;
            const int volume = 100 * static_cast<int>(1 + random() % 3);
            const std::string id = std::to_string(step);
            if (random() % 3 == 0) {
                COrderDetailPtr o = testkit::makeOrder(account, "R" + id, "O" + id, "SH", code);
                o->m_nOffsetFlag = offset;
                o->m_nDirection = offset == OFFSET_CLOSE ? ENTRUST_SELL : ENTRUST_BUY;
                o->m_nHedgeFlag = HEDGE_SPECULATION;
                o->m_eEntrustType = ENTRUST_BUY_SELL;
                o->m_eBrokerPriceType = '2';
                o->m_nVolumeTotalOriginal = o->m_nVolumeTotal = volume;
                o->m_dLimitPrice = 10.0;
                m_real->updateOrder(store, o);
                continue;
            }
            CDealDetailPtr d = testkit::makeDeal(account, "T" + id, "O" + id, volume, "SH", code);
            d->m_nOffsetFlag = offset;
            d->m_nDirection = offset == OFFSET_CLOSE ? ENTRUST_SELL : ENTRUST_BUY;
            d->m_nHedgeFlag = HEDGE_SPECULATION;
            d->m_eBrokerPriceType = '2';
            d->m_eEntrustType = ENTRUST_BUY_SELL;
            d->m_strTradeDate = "20260105";
            d->m_dPrice = 10.0 + static_cast<double>(random() % 100) / 10.0;
            d->m_dTradeAmount = d->m_dPrice * volume;
            d->m_dComssion = 0.0;
            m_real->updateDeal(store, d, false);
            expectHoldingByHoldingAgrees(store, "deal " + id + " of " + code, code);
            expectRebuildAgrees(store, "deal " + id + " of " + code, code);
        }
    }
}

TEST_F(StatisticsRebuildTest, FuturesDealsAndOrdersKeepWhatARebuildGives) {
    for (unsigned seed = 1; seed <= 3; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        CAccountDataPtr store = startedStore(BROKER_TYPE_FUTURE, "rebuild-futures-" + std::to_string(seed), 1000000.0);
        store->setTradeDate("20260105");
        const CAccountInfoPtr account = store->getAccountInfo();
        const std::vector<std::pair<std::string, std::string>> contracts = {{"SHFE", "rb2601"}, {"DCE", "m2601"}};
        for (const auto& c : contracts)
            store->setData(testkit::makeFeeWithRates(account, testkit::makeContract(c.first, c.second, 10, 0.0, 0.0, 100.0)));
        for (int step = 0; step < 60; ++step) {
            const auto& c = contracts[random() % contracts.size()];
            const int direction = random() % 2 ? ENTRUST_BUY : ENTRUST_SELL;
            const int offset = random() % 3 == 0 ? OFFSET_CLOSE : OFFSET_OPEN;
            const int volume = static_cast<int>(1 + random() % 4);
            const std::string id = std::to_string(step);
            if (random() % 3 == 0) {
                COrderDetailPtr o = testkit::makeOrder(account, "R" + id, "O" + id, c.first, c.second);
                o->m_nOffsetFlag = offset;
                o->m_nDirection = direction;
                o->m_nHedgeFlag = HEDGE_SPECULATION;
                o->m_eBrokerPriceType = BROKER_PRICE_LIMIT;
                o->m_nVolumeTotalOriginal = o->m_nVolumeTotal = volume;
                o->m_dLimitPrice = 100.0;
                m_real->updateOrder(store, o);
                expectRebuildAgrees(store, "order " + id + " of " + c.second);
                continue;
            }
            CDealDetailPtr d = testkit::futuresDeal(account, c.first, c.second, "T" + id, direction, offset, volume, 10);
            d->m_dPrice = 95.0 + static_cast<double>(random() % 100) / 10.0;
            d->m_dTradeAmount = d->m_dPrice * 10 * volume;
            m_real->updateDeal(store, d, false);
            expectRebuildAgrees(store, "deal " + id + " of " + c.second);
        }
    }
}

}  // namespace
}  // namespace zavodurez
