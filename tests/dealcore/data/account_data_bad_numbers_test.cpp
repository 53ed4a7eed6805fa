// Numbers no market can produce, reaching started accounts through their entry points: a quote
// with such a price is dropped, an order or deal with such a number is filed as it came but
// enters no figure; either way one log line, and no figure of any account moves.
#include <cfloat>
#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "Dealcore/base/calculator/Calculator.h"
#include "kit/LogCapture.h"
#include "kit/store/BrokenNumbers.h"
#include "kit/calculator/CalculatorFixture.h"
#include "kit/store/StoreFixture.h"
#include "recstore/records/CPositionStatics.h"
#include "recstore/records/CStkExchangeRateLimit.h"

namespace zavodurez {
namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();
const double INF = std::numeric_limits<double>::infinity();

// A funds record with every input of the recalculation set.
struct SoundFunds : testkit::CalculatorFixture {
    using CalculatorFixture::fundedDetail;
};

// Holds one stock and one futures account, both live at once, so a record aimed at one account can
// also be checked for leaving the other alone.
class BadNumbersTest : public testkit::StoreFixture {
protected:
    void SetUp() override {
        StoreFixture::SetUp();
        // One calculator serves both ways in: the tests call it directly, and the core uses the
        // same object for what arrives from outside.
        m_real = boost::make_shared<Calculator>();
        m_core->setCalculator(m_real);
        m_stock = started(BROKER_TYPE_STOCK, "bad-stock", "SH", "600000");
        m_futures = started(BROKER_TYPE_FUTURE, "bad-futures", "DCE", "m2609");
    }

    // A started store applying quotes at once, with funds, a fee record and a held position.
    CAccountDataPtr started(int kind, const std::string& id, const std::string& market, const std::string& code) {
        CAccountDataPtr store = makeStore(kind, id, true, 0);
        CAccountInfoPtr account = store->getAccountInfo();
        store->setData(SoundFunds::fundedDetail(account, 100000.0));
        CInstrumentFeePtr fee = testkit::makeFeeWithRates(account, testkit::makeContract(market, code, 10));
        fee->m_stkRate = boost::make_shared<CStkExchangeRateLimit>();
        fee->m_stkRate->m_dCommissionRate = 0.001;
        fee->m_stkRate->m_dMinTransFee = 1;
        store->setData(fee);
        CPositionDetailPtr p = testkit::makePosition(account, market, code, 100, 100);
        // All prices start equal at 10.0, so a later usable quote of 11.0 is a real change and
        // shows in the figures.
        p->m_dOpenPrice = p->m_dLastPrice = p->m_dSettlementPrice = 10.0;
        p->m_nCanUseVolume = 100;
        p->m_strTradingDay = "";
        store->setData(p);
        // Set last, once funds, fee and position are in place, so the store does not count as
        // started while half filled.
        store->setInitialized(true);
        return store;
    }

    // Every figure the store holds: the funds record, positions, their statistics.
    static std::string figures(const CAccountDataPtr& store) {
        std::string text;
        for (int type : {CAccountDetail::TYPE_ID, CPositionDetail::TYPE_ID, CPositionStatics::TYPE_ID})
            for (const IDataPtr& record : store->getVector(type)) text += record->toString() + "\n";
        return text;
    }

    // A usable order, 10 at 10.0 with nothing traded yet; a test spoils one thing in it. The
    // counter gives each order new references, so a record filed earlier is not replaced by the
    // next one.
    COrderDetailPtr order(const CAccountDataPtr& store, const std::string& market, const std::string& code) {
        const std::string n = std::to_string(++m_refs);
        COrderDetailPtr o = testkit::makeOrder(store->getAccountInfo(), "r" + n, "S" + n, market, code);
        o->m_nDirection = ENTRUST_BUY;
        o->m_nOffsetFlag = OFFSET_OPEN;
        o->m_nHedgeFlag = HEDGE_SPECULATION;
        o->m_eBrokerPriceType = '2';
        o->m_eEntrustType = '0';
        o->m_nSecondaryStatus = '1';
        o->m_nVolumeTotalOriginal = o->m_nVolumeTotal = 10;
        o->m_dLimitPrice = 10.0;
        return o;
    }

    // Price, volume and amount agree: 10 * 10.0 = 100.0. The counter is shared with order(), so
    // the "S" number of a deal never equals that of an order made here, and the deal stands on its
    // own.
    CDealDetailPtr deal(const CAccountDataPtr& store, const std::string& market, const std::string& code) {
        const std::string n = std::to_string(++m_refs);
        CDealDetailPtr d = testkit::makeDeal(store->getAccountInfo(), "t" + n, "S" + n, 10, market, code);
        d->m_nOffsetFlag = OFFSET_OPEN;
        d->m_nHedgeFlag = HEDGE_SPECULATION;
        d->m_dPrice = 10.0;
        d->m_dTradeAmount = 100.0;
        d->m_dComssion = 0.1;
        return d;
    }

    boost::shared_ptr<Calculator> m_real;
    CAccountDataPtr m_stock, m_futures;
    int m_refs = 0;
};

// Sends every case to both accounts and, after each one, compares the figures of both with those
// from just before. Since bad orders and deals stay filed, the records pile up through the loop
// and are all present at the final recomputation.
TEST_F(BadNumbersTest, NoFigureOfAnyAccountMovesAndEachBadRecordWritesOneLine) {
    enum Kind { QUOTE, ORDER, DEAL };
    // Only the function that belongs to the kind is filled in. The others are empty, and calling
    // an empty std::function throws, so kind and column must match in every row.
    struct Case {
        const char* name;
        Kind kind;
        std::function<void(CPriceData&)> quote;
        std::function<void(COrderDetail&)> order;
        std::function<void(CDealDetail&)> deal;
    };
    // These helpers return the change to be made, holding the value by copy because the returned
    // function is used after the helper has ended.
    const auto last = [](double v) { return [v](CPriceData& q) { q.m_dLastPrice = v; }; };
    const auto limit = [](double v) { return [v](COrderDetail& o) { o.m_dLimitPrice = v; }; };
    // Original and remaining volume are set together, so the order still reads as wholly untraded
    // and the size is the only thing wrong with it.
    const auto total = [](int v) { return [v](COrderDetail& o) { o.m_nVolumeTotalOriginal = o.m_nVolumeTotal = v; }; };
    const auto price = [](double v) { return [v](CDealDetail& d) { d.m_dPrice = v; }; };
    const auto volume = [](int v) { return [v](CDealDetail& d) { d.m_nVolume = v; }; };
    const Case cases[] = {
        {"quote NaN", QUOTE, last(NaN), {}, {}},
        {"quote inf", QUOTE, last(INF), {}, {}},
        {"quote -inf", QUOTE, last(-INF), {}, {}},
        {"quote negative", QUOTE, last(-9.22e13), {}, {}},
        {"quote 1e300", QUOTE, last(1e300), {}, {}},
        {"quote NaN close", QUOTE, [](CPriceData& q) { q.m_dPreClosePrice = NaN; }, {}, {}},
        {"quote inf settlement", QUOTE, [](CPriceData& q) { q.m_dSettlementPrice = INF; }, {}, {}},
        {"order NaN price", ORDER, {}, limit(NaN), {}},
        {"order inf price", ORDER, {}, limit(INF), {}},
        {"order negative price", ORDER, {}, limit(-999.0), {}},
        {"order 1e300 price", ORDER, {}, limit(1e300), {}},
        {"order INT_MAX volume", ORDER, {}, total(INT_MAX), {}},
        {"order negative volume", ORDER, {}, total(-100), {}},
        {"order INT_MIN volume", ORDER, {}, total(INT_MIN), {}},
        {"order NaN amount", ORDER, {}, [](COrderDetail& o) { o.m_dTradeAmount = NaN; }, {}},
        {"order inf frozen margin", ORDER, {}, [](COrderDetail& o) { o.m_dFrozenMargin = INF; }, {}},
        {"deal NaN price", DEAL, {}, {}, price(NaN)},
        {"deal inf price", DEAL, {}, {}, price(INF)},
        {"deal negative price", DEAL, {}, {}, price(-10.0)},
        {"deal 1e300 price", DEAL, {}, {}, price(1e300)},
        {"deal INT_MAX volume", DEAL, {}, {}, volume(INT_MAX)},
        {"deal negative volume", DEAL, {}, {}, volume(-100)},
        {"deal 1e300 amount", DEAL, {}, {}, [](CDealDetail& d) { d.m_dTradeAmount = 1e300; }},
        {"deal NaN commission", DEAL, {}, {}, [](CDealDetail& d) { d.m_dComssion = NaN; }},
    };
    struct Target {
        CAccountDataPtr store;
        const char* market;
        const char* code;
    };
    const Target targets[] = {{m_stock, "SH", "600000"}, {m_futures, "DCE", "m2609"}};
    // A full calculation comes first so that the settled figures are already the result of one.
    // Otherwise the recomputation at the end could differ from them without any bad record being
    // to blame.
    for (const Target& t : targets) m_real->calcAccountDetail(t.store);
    const std::string stockSettled = figures(m_stock), futuresSettled = figures(m_futures);
    for (const Case& c : cases) {
        for (const Target& t : targets) {
            SCOPED_TRACE(std::string(c.name) + " on " + t.market);
            const std::string stockBefore = figures(m_stock), futuresBefore = figures(m_futures);
            // A new capture for each record, so the count of one line belongs to this record
            // alone.
            testkit::ScopedLogCapture log(utils::LOG_LEVEL_WARN);
            // Stays null for a quote, which is dropped and so has no filed record to look up.
            IDataPtr filed;
            if (c.kind == QUOTE) {
                // The quote is usable apart from the one field changed. Where only the close or
                // settlement price is bad, the last price is still 11.0 against the 10.0 held, so
                // a quote applied in part would move the figures and fail the test.
                CPriceDataPtr q = testkit::makePrice(t.market, t.code, 11.0, 11.0);
                c.quote(*q);
                m_gateway->deliver(q);
            } else if (c.kind == ORDER) {
                COrderDetailPtr o = order(t.store, t.market, t.code);
                c.order(*o);
                m_real->updateOrder(t.store, o);
                filed = o;
            } else {
                CDealDetailPtr d = deal(t.store, t.market, t.code);
                c.deal(*d);
                m_real->updateDeal(t.store, d, false);
                filed = d;
            }
            EXPECT_EQ(stockBefore, figures(m_stock));
            EXPECT_EQ(futuresBefore, figures(m_futures));
            EXPECT_EQ(1u, log.lines().size());
            if (filed) {
                // Compares pointers: the store must return the same object under its key, not a
                // corrected copy.
                EXPECT_EQ(filed, t.store->getData(filed->getBaseId(), filed->getKey())) << "kept as reported";
            }
        }
    }
    // A full recomputation over every record filed above still leaves them out.
    for (const Target& t : targets) m_real->calcAccountDetail(t.store);
    // Compared with the figures from before the loop, so a small drift over many records would
    // show here as well.
    EXPECT_EQ(stockSettled, figures(m_stock));
    EXPECT_EQ(futuresSettled, figures(m_futures));
}

// The counterpart of the test above, which would also pass if orders and quotes never reached the
// accounts. Here one order and one quote, built by the same helpers, must change the text that
// figures() returns.
TEST_F(BadNumbersTest, UsableRecordsStillMoveTheFigures) {
    // The same entry points with usable numbers: the figures compared above do move.
    const std::string before = figures(m_stock);
    m_real->updateOrder(m_stock, order(m_stock, "SH", "600000"));
    EXPECT_NE(before, figures(m_stock));
    const std::string beforeQuote = figures(m_futures);
    m_gateway->deliver(testkit::makePrice("DCE", "m2609", 11.0, 11.0));
    EXPECT_NE(beforeQuote, figures(m_futures));
}

TEST_F(BadNumbersTest, AFundsRecordWithUnsetFiguresRecomputesToFiniteMoney) {
    // As a broker may push it: the previous balance and little else.
    for (const CAccountDataPtr& store : {m_stock, m_futures}) {
        SCOPED_TRACE(store->getAccountInfo()->getKey());
        CAccountDetailPtr pushed = testkit::makeAccountDetail(store->getAccountInfo(), 100000.0);
        // The record takes the road of a broker's push, through the data center under the
        // account's key, and meets the calculation with its unset fields as they are.
        m_dataCenter->updateData(store->getAccountInfo()->getKey(), pushed);
        m_real->calcAccountDetail(store);
        // Fetched again after the calculation, so the checks read the record the store holds now
        // and not the one pushed.
        const CAccountDetailPtr d = store->getAccountDetail();
        ASSERT_TRUE(d);
        for (double figure : {d->m_dBalance, d->m_dAvailable, d->m_dFrozenCash, d->m_dAssureAsset}) {
            EXPECT_TRUE(std::isfinite(figure)) << d->toString();
            // Being finite is not enough: an unset field holding a huge finite number would pass
            // that check. The bound is 100 times the pushed balance of 100000.
            EXPECT_LT(std::fabs(figure), 1e7) << d->toString();
        }
    }
}

// The same price of -12.0 is sent for a spread and for a single contract. A spread is a difference
// of two prices and may be negative; the single contract's quote has to be dropped.
TEST_F(BadNumbersTest, ASpreadQuoteMayBeBelowZero) {
    const std::string spread = "SP m2605&m2609";
    CAccountDataPtr store = started(BROKER_TYPE_FUTURE, "bad-spread", "DCE", spread);
    testkit::ScopedLogCapture log(utils::LOG_LEVEL_DEBUG);
    m_gateway->deliver(testkit::makePrice("DCE", spread, -12.0));
    m_gateway->deliver(testkit::makePrice("DCE", "m2609", -12.0));
    // The spread's name ends in m2609, so a line about a dropped spread would match the second
    // search too. This check rules that out, and the one match below then belongs to the single
    // contract.
    EXPECT_EQ(0, log.count(spread + " dropped"));
    EXPECT_EQ(1, log.count("m2609 dropped"));
}

// Every number field of a deal, an order, a quote and a broker's position set in turn to what
// no market produces, through each road that brings such a record in: no figure of the funds
// record, the holdings or their statistics may end broken.
class FieldTableTest : public BadNumbersTest {
protected:
    enum Kind { QUOTE, ORDER, DEAL, POSITION };
    // STORE goes through the gateway or the data center, CALC calls the calculator directly, and
    // CALC_BATCH hands it a map of quotes.
    enum Road { STORE, CALC, CALC_BATCH };

    // A started store of its own per change, so one change never hides behind another.
    CAccountDataPtr fresh(int kind) {
        const std::string id = "field-" + std::to_string(++m_storesMade);
        return kind == BROKER_TYPE_STOCK ? started(BROKER_TYPE_STOCK, id, "SH", "600000")
                                         : started(BROKER_TYPE_FUTURE, id, "DCE", "m2609");
    }

    // Takes the account out of the data center before emptying its store. The test makes a store
    // for every combination, and those already finished must not go on reacting to later quotes.
    void drop(const CAccountDataPtr& store) {
        m_dataCenter->removeAccount(store->getAccountInfo()->getKey());
        store->clear();
    }

    // A usable record of the kind, to be spoiled in one field by the caller. The position is one
    // of today: 50 held, none from yesterday and none usable yet.
    IDataPtr sample(Kind kind, const CAccountDataPtr& store, const std::string& market, const std::string& code) {
        switch (kind) {
            case QUOTE: return testkit::makePrice(market, code, 11.0, 11.0);
            case ORDER: return order(store, market, code);
            case DEAL: return deal(store, market, code);
            case POSITION: {
                CPositionDetailPtr p = testkit::makePosition(store->getAccountInfo(), market, code, 50, 0);
                p->m_dOpenPrice = p->m_dLastPrice = p->m_dSettlementPrice = 10.0;
                p->m_nCanUseVolume = 0;
                p->m_bIsToday = true;
                return p;
            }
        }
        return IDataPtr();
    }

    // Kinds and roads do not all combine. Orders and deals take the same call for any road but
    // STORE, and a position does nothing there, so listing another road for positions would check
    // nothing.
    void bringIn(Kind kind, Road road, const CAccountDataPtr& store, const IDataPtr& record) {
        const std::string key = store->getAccountInfo()->getKey();
        if (road == STORE) {
            // A quote belongs to no single account and comes in through the gateway; the other
            // kinds are filed under the account's key.
            if (kind == QUOTE)
                m_gateway->deliver(boost::dynamic_pointer_cast<CPriceData>(record));
            else
                m_dataCenter->updateData(key, record);
            return;
        }
        switch (kind) {
            case QUOTE:
                if (road == CALC) {
                    m_real->updatePrice(store, boost::dynamic_pointer_cast<CPriceData>(record));
                } else {
                    Calculator::PriceMap batch;
                    CPriceDataPtr q = boost::dynamic_pointer_cast<CPriceData>(record);
                    // The map key is read from the quote itself, so it matches the record's own
                    // market and code.
                    batch[std::make_pair(q->m_strExchangeID, q->m_strInstrumentID)] = q;
                    m_real->updatePrice(store, batch);
                }
                break;
            case ORDER: m_real->updateOrder(store, boost::dynamic_pointer_cast<COrderDetail>(record)); break;
            case DEAL: m_real->updateDeal(store, boost::dynamic_pointer_cast<CDealDetail>(record), true); break;
            case POSITION: break;
        }
    }

    int m_storesMade = 0;
};

// Walks kind, field, broken number, road and account, each combination with a store and a record
// of its own. A failure therefore points to exactly one changed field, which the trace names
// together with value, road and market.
TEST_F(FieldTableTest, NoBrokenNumberInAnyFieldBreaksAFigure) {
    const struct {
        Kind kind;
        std::vector<Road> roads;
    } kinds[] = {{QUOTE, {STORE, CALC, CALC_BATCH}}, {ORDER, {STORE, CALC}}, {DEAL, {STORE, CALC}},
                 {POSITION, {STORE}}};
    const struct {
        int broker;
        const char* market;
        const char* code;
    } accounts[] = {{BROKER_TYPE_STOCK, "SH", "600000"}, {BROKER_TYPE_FUTURE, "DCE", "m2609"}};
    // Only the changed store hears the quotes.
    drop(m_stock);
    drop(m_futures);
    for (const auto& k : kinds) {
        // Serves only for its field table and type name. The account behind m_stock has been
        // dropped by now, but the pointer still keeps the store object alive.
        const IDataPtr prototype = sample(k.kind, m_stock, "SH", "600000");
        // The fields come from the record's own description, so a number field added to that
        // description is tested without a change here.
        for (const FieldDes* f : prototype->getStructDes().m_ordered) {
            for (const testkit::BrokenNumber& v : testkit::kBrokenNumbers) {
                for (Road road : k.roads) {
                    for (const auto& a : accounts) {
                        CAccountDataPtr store = fresh(a.broker);
                        IDataPtr record = sample(k.kind, store, a.market, a.code);
                        // False means the field did not take the value, so there is nothing to
                        // test. The store exists by then and must be dropped before moving on.
                        if (!testkit::setNumber(*record, *f, v.value)) {
                            drop(store);
                            continue;
                        }
                        SCOPED_TRACE(prototype->getStructDes().m_strName + "::" + f->name() + " = " + v.name +
                                     " road " + std::to_string(road) + " on " + a.market);
                        {
                            // The block ends the capture before the follow-up quote, whose lines
                            // do not count. At most one line is asked for, not exactly one as in
                            // the case table, so a change may also pass without a warning.
                            testkit::ScopedLogCapture log(utils::LOG_LEVEL_WARN);
                            bringIn(k.kind, road, store, record);
                            EXPECT_LE(log.lines().size(), 1u);
                        }
                        // What follows a change on a trading day: a usable quote and a rebuild.
                        m_gateway->deliver(testkit::makePrice(a.market, a.code, 11.0, 11.0));
                        // The rebuild works from what the store now holds, so a broken number that
                        // was filed quietly gets its chance to reach the figures before they are
                        // checked.
                        m_real->calcAccountDetail(store);
                        EXPECT_EQ("", testkit::brokenFigure(store));
                        drop(store);
                    }
                }
            }
        }
    }
}

}  // namespace
}  // namespace zavodurez
