// The price road against the full recomputation: seeded random days of orders, deals, quotes
// (one at a time and in batches), holdings and contracts changed, funds records replaced from
// outside (the broker's own figures) and, on Stock Connect, the exchange rate moved. After every quote the funds record equals what a
// full recomputation gives for a fresh store holding copies of the same records, and the
// store's derived structures equal ones built afresh.
#include <cmath>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "Dealcore/base/data/rules/DoubleCompare.h"
#include "kit/calculator/CreditFixture.h"
#include "recstore/records/CCreditAccountDetail.h"
#include "recstore/records/CExchangeRateInfo.h"
#include "recstore/records/CPriceData.h"

namespace zavodurez {
namespace {

using testkit::makeContract;
using testkit::makeDeal;
using testkit::makeFeeWithRates;
using testkit::makePosition;
using testkit::makePrice;

// The multiple goes into the fee record and into the amounts of holdings and deals alike, so all
// of them have to use this one value. Codes need two characters or more, since the first two serve
// as the product id.
struct Kind {
    const char* name;
    int broker;
    const char* market;
    std::vector<std::string> codes;
    int multiple;
};

const Kind KINDS[] = {
    {"stock", BROKER_TYPE_STOCK, "SH", {"600000", "600036", "510050", "601318"}, 1},
    {"futures", BROKER_TYPE_FUTURE, "SHFE", {"cu2501", "ag2502", "rb2505"}, 10},
    {"credit", BROKER_TYPE_CREDIT, "SH", {"600000", "600036", "601318"}, 1},
    {"gold", BROKER_TYPE_GOLD, "SGE", {"Au(T+D)", "Ag(T+D)"}, 1000},
    {"stock connect", BROKER_TYPE_HGT, "HGT", {"00700", "00005", "00941"}, 1},
    {"option", BROKER_TYPE_STOCK_OPTION, "SHO", {"10000001", "10000002"}, 10000},
};

// Seeds 1..N of each kind: 3 by default, TS_PRICE_ROAD_SEEDS for a longer local run.
unsigned seedCount() {
    // Text that is not a number gives 0, and like a negative value it falls back to 3, so a
    // mistyped setting never leaves the test with no seeds to run.
    const char* text = std::getenv("TS_PRICE_ROAD_SEEDS");
    const long n = text ? std::strtol(text, nullptr, 10) : 0;
    return n > 0 ? static_cast<unsigned>(n) : 3u;
}

// A day is played by small steps that draw from one generator. Orders and deals go through the
// calculator, while holdings, contracts, rates and funds are written to the store directly; the
// next quote has to bring the funds record into line with all of them.
class PriceRoadPropertyTest : public testkit::CreditFixture {
protected:
    void SetUp() override {
        CreditFixture::SetUp();
        // The real engines: the position engine revalues holdings at a quote.
        m_calculator = boost::make_shared<Calculator>();
        // The core gets the same engine that the test calls, and only after the base SetUp, which
        // the core comes from.
        m_core->setCalculator(m_calculator);
    }

    // Everything a quote may need, which is funds, exchange rate, fees and credit subjects, is
    // filed before the store is marked initialized. For Stock Connect this already draws from the
    // generator, so the seed has to be set before the call.
    CAccountDataPtr storeOf(const Kind& kind, unsigned seed) {
        const std::string id = std::string("road-") + kind.name + "-" + std::to_string(seed);
        CAccountDataPtr store;
        if (kind.broker == BROKER_TYPE_CREDIT) {
            store = creditStore(id, 10001, true, false);
        } else {
            store = makeStore(kind.broker, id);
            store->setData(fundedDetail(store->getAccountInfo(), 500000.0));
        }
        if (kind.broker == BROKER_TYPE_HGT) rateMoves(store);
        CAccountInfoPtr info = store->getAccountInfo();
        for (const std::string& code : kind.codes) {
            CInstrumentFeePtr fee = makeFeeWithRates(info, makeContract(kind.market, code, kind.multiple, 0, 0, 10.0));
            fee->m_instrumentDetail->m_dAccruedInterest = 0.0;
            fee->m_instrumentDetail->m_strProductID = code.substr(0, 2);
            // Stock-like accounts take their fee rates from a stock fee record; the contract
            // details stay those made above, with the kind's own multiple.
            if (isStockLikeBroker(kind.broker)) fee->m_stkRate = stockFee(info, kind.market, code)->m_stkRate;
            store->setData(fee);
            // 601318 gets no subject record, so credit days also cover holdings and contracts in a
            // code without one.
            if (kind.broker == BROKER_TYPE_CREDIT && code != "601318") subject(store, kind.market, code, 0.5, 0.0001, 0.5, 0.0001, 0.7);
        }
        store->setInitialized(true);
        return store;
    }

    // Every draw moves the shared generator, so adding or removing one anywhere changes the rest
    // of the day for each seed.
    const std::string& pick(const std::vector<std::string>& codes) { return codes[m_random() % codes.size()]; }
    // Gives 0.9 up to just under 1.1 times the base: around(10.0) lies between 9 and 10.998. A
    // negative base stays negative, and a base of 0 would give 0 every time.
    double around(double base) { return base * (0.9 + 0.2 * (m_random() % 1000) / 1000.0); }

    // The amounts are derived from each other, so the holding starts out consistent: 2 contracts
    // opened at 10 with multiple 10 cost 200, and a last price of 11 makes the value 220 and the
    // profit 20.
    void holding(const CAccountDataPtr& store, const Kind& kind, int n) {
        const std::string& code = pick(kind.codes);
        // Stock volumes run from 1 to 4901 in steps of 100, those of the other kinds from 1 to 50;
        // a volume is never 0.
        const int volume = 1 + static_cast<int>(m_random() % 50) * (kind.broker == BROKER_TYPE_STOCK ? 100 : 1);
        CPositionDetailPtr p = makePosition(store->getAccountInfo(), kind.market, code, volume, 0,
                                            m_random() % 3 ? ENTRUST_BUY : ENTRUST_SELL);
        p->m_strTradeID = "h" + std::to_string(n);
        // The same rule as for the fee record and the orders, so that the three agree on the
        // product.
        p->m_strProductID = code.substr(0, 2);
        p->m_bIsToday = m_random() % 2;
        p->m_dOpenPrice = around(10.0);
        p->m_dPreSettlementPrice = around(10.0);
        p->m_dLastPrice = p->m_dSettlementPrice = p->m_dPreSettlementPrice;
        p->m_dOpenCost = p->m_dPositionCost = p->m_dOpenPrice * volume * kind.multiple;
        p->m_dInstrumentValue = p->m_dLastPrice * volume * kind.multiple;
        p->m_dPositionProfit = p->m_dFloatProfit = p->m_dInstrumentValue - p->m_dOpenCost;
        p->m_dMargin = 0.1 * p->m_dInstrumentValue;
        // Centred on 0, from -0.5 to just under 0.5, so that losses and gains both occur.
        p->m_dCloseProfit = around(5.0) - 5.0;
        p->m_nCanUseVolume = volume;
        // An option holding is of one side, which the option deals look for.
        if (kind.broker == BROKER_TYPE_STOCK_OPTION)
            p->m_eSideFlag = p->m_nDirection == ENTRUST_BUY ? SIDE_LONG : SIDE_SHORT;
        // Filed without calling the calculator, so it is left to the next quote to bring this
        // holding into the funds.
        store->updateData(p);
    }

    void contract(const CAccountDataPtr& store, const Kind& kind, int n) {
        // The qualifier is required: this method hides the base class's one of the same name, and
        // the unqualified call would not find it.
        CStkCompactsPtr c = CreditFixture::contract(store, "c" + std::to_string(n), m_random() % 2 ? '0' : '1',
                                                    m_random() % 5 ? '0' : '3', 93000, pick(kind.codes));
        c->m_nEntrustVol = 1000;
        // Between 100 and 1000 in steps of 100, so the traded volume never exceeds the 1000
        // entrusted.
        c->m_nBusinessVol = c->m_nRealCompactVol = 100 * (1 + m_random() % 10);
        // The balance uses a price drawn separately from any quote, so a contract may show a gain
        // or a loss once its code is priced.
        c->m_dBusinessBalance = c->m_dRealCompactBalance = c->m_nBusinessVol * around(10.0);
        c->m_dRealCompactInterest = around(3.0);
        c->m_dRealCompactFare = around(1.0);
        c->m_dUsedBailBalance = around(500.0);
        store->setData(c);
    }

    void order(const CAccountDataPtr& store, const Kind& kind, int n) {
        const std::string ref = "o" + std::to_string(n);
        COrderDetailPtr o = limitOrder(store->getAccountInfo(), ref, "s" + std::to_string(n),
                                       m_random() % 2 ? ENTRUST_BUY : ENTRUST_SELL, 1 + m_random() % 20, around(10.0),
                                       kind.market, pick(kind.codes));
        o->m_strProductId = o->m_strInstrumentID.substr(0, 2);
        // An option order freezes the broker's own figures, when the broker gives them.
        if (kind.broker == BROKER_TYPE_STOCK_OPTION && m_random() % 2) {
            o->m_dFrozenMargin = around(500.0);
            o->m_dFrozenCommission = around(5.0);
        }
        // Remembered so that a later step can trade or cancel it; orderMoves then keeps this slot
        // at the order's latest state.
        m_orders.push_back(o);
        m_calculator->updateOrder(store, o);
    }

    // Picks a remembered order, whatever its state, and sends its next one with a deal for the
    // newly traded part. With no order yet it places one under the same number, so the step is not
    // wasted.
    void orderMoves(const CAccountDataPtr& store, const Kind& kind, int n) {
        if (m_orders.empty()) return order(store, kind, n);
        // A reference to the slot and not a copy of the pointer: the assignment at the end has to
        // reach the list.
        COrderDetailPtr& o = m_orders[m_random() % m_orders.size()];
        // Adds 1 to 5 but stops at the ordered volume. With 5 of 7 traded and a draw of 5 the
        // result is 7, and the deal is for 2. An order already filled stays where it is and gets
        // no deal.
        const int traded = std::min(o->m_nVolumeTotalOriginal, o->m_nVolumeTraded + 1 + static_cast<int>(m_random() % 5));
        const bool cancel = m_random() % 4 == 0;
        // Built as a new state, leaving the earlier one untouched because the deal below is the
        // difference between the two. About one move in four cancels, and it may carry a last
        // trade with it.
        COrderDetailPtr next = nextState(o, traded, cancel ? ENTRUST_STATUS_CANCELED_6 : ENTRUST_STATUS_7);
        if (cancel) next->m_nVolumeTotal = 0;
        m_calculator->updateOrder(store, next);
        // Only the increase becomes a deal; using the total traded volume would count earlier
        // deals again.
        if (traded > o->m_nVolumeTraded) {
            CDealDetailPtr d = makeDeal(store->getAccountInfo(), "t" + std::to_string(n), o->m_strOrderSysID,
                                        traded - o->m_nVolumeTraded, o->m_strExchangeID, o->m_strInstrumentID);
            d->m_nDirection = o->m_nDirection;
            d->m_nOffsetFlag = o->m_nOffsetFlag;
            d->m_nHedgeFlag = o->m_nHedgeFlag;
            d->m_eEntrustType = o->m_eEntrustType;
            d->m_dPrice = o->m_dLimitPrice;
            d->m_dTradeAmount = d->m_dPrice * d->m_nVolume * kind.multiple;
            d->m_dComssion = around(5.0);
            d->m_strTradeDate = store->getTradeDate();
            m_calculator->updateDeal(store, d, true);
        }
        // Comes last: the deal is measured against the earlier state's traded volume, which this
        // replaces.
        o = next;
    }

    // The account's exchange-rate record replaced: holdings are valued at its selling rate.
    void rateMoves(const CAccountDataPtr& store) {
        CExchangeRateInfoPtr rate = boost::make_shared<CExchangeRateInfo>();
        rate->m_dBuyRate = around(0.85);
        rate->m_dBuyFloatRatio = 0.03;
        rate->m_dSellRate = around(0.8);
        rate->m_dSellFloatRatio = 0.01;
        store->setData(rate);
    }

    // The broker's own funds record: its inputs differ and its derived figures are stale.
    void fundsFromOutside(const CAccountDataPtr& store) {
        // Changed on a copy, so the record in the store keeps its figures until the whole
        // replacement is filed.
        CAccountDetailPtr outside = boost::dynamic_pointer_cast<CAccountDetail>(store->getAccountDetail()->copy());
        outside->m_dPreBalance = around(500000.0);
        outside->m_dDeposit = around(1000.0);
        // Subtracting the base leaves a figure from -10 to just under 10, so the account may start
        // with a loss or a gain.
        outside->m_dCloseProfitBase = around(100.0) - 100.0;
        // The negative base makes this a loss between 45 and 55, unrelated to what the holdings
        // really show; if it survived a quote, the comparison would find it.
        outside->m_dPositionProfit = around(-50.0);
        outside->m_dStockValue = outside->m_dInstrumentValue = around(1e6);
        outside->m_dLongValue = outside->m_dShortValue = around(1e5);
        outside->m_dCurrMargin = around(2e4);
        outside->m_dFrozenMargin = outside->m_dFrozenCommission = around(300.0);
        outside->m_dAvailable = around(1e5);
        store->updateData(outside);
    }

    CPriceDataPtr quote(const Kind& kind, const std::string& code) {
        // The two prices are separate draws within about 10% of 10, while the previous close stays
        // at 10, so a quote may lie above or below it.
        CPriceDataPtr price = makePrice(kind.market, code, around(10.0), around(10.0));
        price->m_dPreClosePrice = 10.0;
        return price;
    }

    // Copies of every record in a store of their own, recomputed in full, against the store's
    // funds record: every number within the tolerance, every other member equal.
    void expectFullRecomputation(const CAccountDataPtr& store, const std::string& step) {
        SCOPED_TRACE(step);
        CAccountDataPtr fresh = boost::make_shared<CAccountData>(store->getPriceUpdateInterval());
        fresh->setAccountInfo(store->getAccountInfo());
        // Copied under the store's lock, filed after it: the recomputation below locks the store
        // (its exchange rate) while holding the copy's lock, so never the other way round.
        std::vector<IDataPtr> copies;
        {
            CAccountData::Lock lock(store);
            for (const auto& byType : store->viewDatas())
                for (const auto& entry : byType.second)
                    if (entry.second) copies.push_back(entry.second->copy());
        }
        // The copies matter: the recomputation may write to the records it reads, and sharing them
        // would change the store under test.
        for (const IDataPtr& copy : copies) fresh->updateData(copy, true);
        m_calculator->calcAccountDetail(fresh);
        const bson::BSONObj kept = store->getAccountDetail()->toBson();
        const bson::BSONObj full = fresh->getAccountDetail()->toBson();
        for (bson::BSONObjIterator it(full); it.more();) {
            const bson::BSONElement want = it.next();
            // Looked up by name, so the two records need not list their fields in the same order.
            // The loop follows the recomputed record.
            const bson::BSONElement got = kept[want.fieldName()];
            if (want.type() == bson::NumberDouble) {
                const double a = got.Double(), b = want.Double();
                // Infinities would compare equal on both roads and hide the fault that made them.
                EXPECT_TRUE(std::isfinite(a)) << want.fieldName() << " is " << a;
                // The tolerance is relative above 1 and absolute below it: for 500000 it is 500000
                // times PRICE_TOLERANCE, for 0.2 just PRICE_TOLERANCE. Otherwise figures near 0
                // would fail on rounding alone.
                const bool same = a == b || std::fabs(a - b) <= PRICE_TOLERANCE * std::max(1.0, std::fabs(b));
                EXPECT_TRUE(same) << want.fieldName() << ": the tick left " << a << ", a full recomputation gives " << b;
            } else {
                EXPECT_EQ(want.toString(), got.toString());
            }
        }
        // An empty text means that no derived structure differs. It is checked apart from the
        // funds because a wrong index may not have affected any figure yet.
        EXPECT_EQ("", store->verifyIndexes());
        expectEveryFigureFinite(store);
        fresh->clear();
    }

    // The holdings' statistics and every other record too: an unset figure summed into one
    // shows up nowhere in the funds.
    static void expectEveryFigureFinite(const CAccountDataPtr& store) {
        // Held for the whole walk because the view is read in place, not copied.
        CAccountData::Lock lock(store);
        for (const auto& byType : store->viewDatas())
            for (const auto& entry : byType.second) {
                if (!entry.second) continue;
                const bson::BSONObj record = entry.second->toBson();
                for (bson::BSONObjIterator it(record); it.more();) {
                    const bson::BSONElement e = it.next();
                    // Adds a failure without leaving the loop, so one run lists every such figure
                    // along with its record.
                    if (e.type() == bson::NumberDouble && !std::isfinite(e.Double()))
                        ADD_FAILURE() << e.fieldName() << " is " << e.Double() << " in " << entry.second->toString();
                }
            }
    }

    std::mt19937 m_random;
    // The latest state of each order of the current day, finished ones included.
    std::vector<COrderDetailPtr> m_orders;
};

TEST_F(PriceRoadPropertyTest, AfterEveryQuoteTheFundsRecordIsTheFullRecomputationOfItsRecords) {
    for (const Kind& kind : KINDS) {
        for (unsigned seed = 1; seed <= seedCount(); ++seed) {
            SCOPED_TRACE(std::string(kind.name) + " seed " + std::to_string(seed));
            // Seeded and emptied before the store is built, so a day depends on its kind and seed
            // alone and a failing pair can be repeated without the days before it.
            m_random.seed(seed);
            m_orders.clear();
            CAccountDataPtr store = storeOf(kind, seed);
            // One counter numbers holdings, contracts, orders and deals, so an id is not used
            // twice in a day and a new record does not replace an older one.
            int n = 0;
            // No kind has more than four codes, so eight holdings always put several on at least
            // one of them, and a quote has to revalue more than one holding at once.
            for (int i = 0; i < 8; ++i) holding(store, kind, ++n);
            if (kind.broker == BROKER_TYPE_CREDIT)
                for (int i = 0; i < 6; ++i) contract(store, kind, ++n);
            // Stops at the first failing step, since a wrong funds record would make later steps
            // fail too. The check covers the whole test, so the days after a failure play no
            // steps.
            for (int step = 0; step < 60 && !HasFailure(); ++step) {
                const std::string name = "step " + std::to_string(step);
                // Four of the eight outcomes are quotes, so about half of the steps are checked
                // and the changes between two quotes pile up in varying numbers and order.
                switch (m_random() % 8) {
                    case 0:
                        order(store, kind, ++n);
                        break;
                    case 1:
                        orderMoves(store, kind, ++n);
                        break;
                    case 2:
                        if (kind.broker == BROKER_TYPE_HGT && m_random() % 2)
                            rateMoves(store);
                        else
                            fundsFromOutside(store);
                        break;
                    case 3:
                        if (kind.broker == BROKER_TYPE_CREDIT && m_random() % 2)
                            contract(store, kind, ++n);
                        else
                            holding(store, kind, ++n);
                        break;
                    case 4:
                    case 5: {
                        m_calculator->updatePrice(store, quote(kind, pick(kind.codes)));
                        expectFullRecomputation(store, name + ": one quote");
                        break;
                    }
                    default: {
                        Calculator::PriceMap batch;
                        // From 1 up to the number of codes, but the same code may be drawn twice.
                        // The map then keeps the later quote, so the batch can be smaller than
                        // this number; the trace therefore names the map's size.
                        const int quotes = 1 + static_cast<int>(m_random() % kind.codes.size());
                        for (int q = 0; q < quotes; ++q) {
                            const std::string& code = pick(kind.codes);
                            batch[std::make_pair(std::string(kind.market), code)] = quote(kind, code);
                        }
                        m_calculator->updatePrice(store, batch);
                        expectFullRecomputation(store, name + ": a batch of " + std::to_string(batch.size()));
                        break;
                    }
                }
            }
            store->clear();
        }
    }
}

}  // namespace
}  // namespace zavodurez
