// What the account store asks of the account calculator, checked with a recording double: at
// the start of a store, once per price pass with the pass's quotes before they are published,
// and the orderable-volume questions with the store's own figures.
#include <cfloat>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "kit/store/StoreFixture.h"
#include "kit/TestClock.h"

namespace zavodurez {
namespace {

using testkit::CalculatorCall;
using testkit::makeAccountDetail;
using testkit::makeOrder;
using testkit::makePosition;
using testkit::makePrice;

// Drives stores built by the fixture through a start, timer ticks, immediate quotes and volume
// questions, and compares what the recording calculator noted with what is expected. A test sets
// the store up, fires one trigger, then drains the recorder with take(), so the next check counts
// only later calls. Where order matters, watch() merges calculator calls and published records
// into one sequence, which shows that a pass ran before its quotes went out. The calls made by the
// start itself have to be drained before a test looks at quotes.
typedef std::vector<CalculatorCall::Kind> Kinds;
const CalculatorCall::Kind STATICS = CalculatorCall::UPDATE_POSITION_STATICS;
const CalculatorCall::Kind FUNDS = CalculatorCall::CALC_ACCOUNT_DETAIL;
const CalculatorCall::Kind PASS = CalculatorCall::UPDATE_PRICES;

class StoreCalculatorCallsTest : public testkit::StoreFixture {
protected:
    // Records, in one sequence, each calculator call ("calc") and the type of every funds and
    // quote record the store publishes.
    void watch(const CAccountDataPtr& store) {
        // Zero marks a calculator call, so it must differ from the two type ids pushed below.
        m_calculator->onCall([this](const CalculatorCall&, const Calculator::AccountPtr&) { m_events.push_back(0); });
        // Funds are watched as well as quotes, so a funds record published during a pass would
        // show up as an extra entry and break the expected sequence.
        for (int type : {CAccountDetail::TYPE_ID, CPriceData::TYPE_ID})
            m_watches.push_back(
                store->subscribe(type, "", [this](const IDataPtr& d) { m_events.push_back(d->getBaseId()); }));
    }
    // Swapping leaves m_events empty, so a second call returns only what happened since the first.
    std::vector<int> takeEvents() {
        std::vector<int> out;
        out.swap(m_events);
        return out;
    }
    // Gives "market code" strings in the order of the call's quotes, for example "SH 600000", so
    // one comparison checks both the content and the order of a batch.
    static std::vector<std::string> codesOf(const CalculatorCall& call) {
        std::vector<std::string> codes;
        for (const CPriceDataPtr& q : call.quotes) codes.push_back(q->m_strExchangeID + " " + q->m_strInstrumentID);
        return codes;
    }

    std::vector<SubRequestPtr> m_watches;
    std::vector<int> m_events;
};

// Must stay equal to the value watch() pushes for a calculator call.
const int CALC = 0;
const int QUOTE = CPriceData::TYPE_ID;

TEST_F(StoreCalculatorCallsTest, StartAsksForStatisticsAndWithATimerForFundsOnce) {
    struct Case {
        const char* name;
        int interval;
        bool loadedDetail;
        Kinds calls;
    };
    // Only the rows with a positive interval expect the funds call; both the switched-off interval
    // and 0 expect statistics alone.
    const Case cases[] = {
        {"detail loaded", 3000, true, {STATICS, FUNDS}},
        {"no detail yet", 3000, false, {STATICS, FUNDS}},
        {"interval off", CAccountData::PRICE_UPDATE_OFF, true, {STATICS}},
        {"immediate quotes", 0, true, {STATICS}},
    };
    testkit::TestClock clock;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Created anew for each case, so singles() holds only what this case's store pushed.
        testkit::PushRecorder pushes(m_dataCenter);
        CAccountDataPtr store = makeStore(BROKER_TYPE_STOCK, std::string("calc-start-") + c.name, true, c.interval);
        CAccountInfoPtr account = store->getAccountInfo();
        CAccountDetailPtr loaded = makeAccountDetail(account, 5000.0);
        if (c.loadedDetail) store->setData(loaded);
        store->setData(makePosition(account, "SH", "600000", 100));

        // The same updateData() call is what pushes funds from the handler below once the store is
        // starting, so an empty recorder here comes from the store's state and not from the kind
        // of call.
        store->updateData(makeOrder(account, "1", "S1"));
        EXPECT_TRUE(m_calculator->calls().empty()) << "a store not yet started asks nothing";
        EXPECT_TRUE(pushes.singles().empty()) << "a store not yet started does not push";

        // What a calculator stores while the store starts reaches the host.
        m_calculator->onCall([](const CalculatorCall& call, const Calculator::AccountPtr& s) {
            // Acts on the funds call alone, so the cases without a timer push nothing. The figure
            // 6000.0 is a new record, distinct from the 5000.0 one loaded above.
            if (call.kind == FUNDS) s->updateData(makeAccountDetail(s->getAccountInfo(), 6000.0));
        });
        store->setInitialized(true);
        const std::vector<CalculatorCall> calls = m_calculator->take();
        Kinds kinds;
        for (const CalculatorCall& call : calls) {
            kinds.push_back(call.kind);
            EXPECT_TRUE(call.of(store));
        }
        EXPECT_EQ(c.calls, kinds);
        // Stops the test here on an empty list, since calls[0] is read next.
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ("", calls[0].market) << "statistics of every instrument";
        EXPECT_EQ("", calls[0].code);
        EXPECT_FALSE(calls[0].apply);
        if (kinds.size() == 2) {
            // Compares pointers: the recorder must have noted the very record loaded before the
            // start, or null when none was, although the handler stores another one during this
            // call.
            EXPECT_EQ(c.loadedDetail ? loaded : CAccountDetailPtr(), calls[1].accountDetail)
                << "funds are asked for with the loaded record in the store";
            ASSERT_EQ(1u, pushes.singles().size());
            EXPECT_EQ(CAccountDetail::TYPE_ID, pushes.singles()[0]->getBaseId());
            // With 3000 this advances 2999, one unit short of the first tick.
            clock.advance(c.interval - 1);
            EXPECT_TRUE(m_calculator->calls().empty()) << "no pass before the first tick";
        } else {
            EXPECT_TRUE(pushes.singles().empty());
        }
        // The handler would otherwise stay in place while the next case sets up its own store.
        m_calculator->onCall(nullptr);
        store->clear();
    }
}

TEST_F(StoreCalculatorCallsTest, EachTickWithChangedQuotesMakesOnePassBeforeItsQuotesArePublished) {
    testkit::TestClock clock;
    CAccountDataPtr store = makeStore(BROKER_TYPE_STOCK, "calc-tick", true, 500);
    CAccountInfoPtr account = store->getAccountInfo();
    store->setData(makeAccountDetail(account));
    store->setData(testkit::makeInstrumentFee(account, "SH", "600000", "A"));
    // The instruments quoted below are the ones held here, filed before the store starts.
    store->setData(makePosition(account, "SH", "600000", 100));
    store->setData(makePosition(account, "SH", "600036", 100));
    store->setData(makePosition(account, "SZ", "000001", 100));
    store->setInitialized(true);
    // Drops the calls of the start; watch() comes after it, so the sequence begins with the first
    // quote.
    m_calculator->take();
    watch(store);

    m_gateway->deliver(makePrice("SH", "600000", 10.0));
    m_gateway->deliver(makePrice("SH", "600036", 20.0));
    m_gateway->deliver(makePrice("SZ", "000001", 30.0));
    // Second quote for this instrument within one interval: it replaces 10.0, so four deliveries
    // end in three published quotes.
    m_gateway->deliver(makePrice("SH", "600000", 10.2));
    clock.advance(499);
    EXPECT_TRUE(takeEvents().empty()) << "quotes wait for the tick";
    clock.advance(1);
    EXPECT_EQ(std::vector<int>({CALC, QUOTE, QUOTE, QUOTE}), takeEvents())
        << "one pass for the whole batch, before its quotes are published";
    std::vector<CalculatorCall> calls = m_calculator->take();
    ASSERT_EQ(1u, calls.size());
    EXPECT_EQ(PASS, calls[0].kind);
    EXPECT_TRUE(calls[0].of(store));
    EXPECT_EQ(std::vector<std::string>({"SH 600000", "SH 600036", "SZ 000001"}), codesOf(calls[0]));
    EXPECT_DOUBLE_EQ(10.2, calls[0].quotes[0]->m_dLastPrice) << "the latest quote of the instrument";

    clock.advance(500);
    EXPECT_TRUE(takeEvents().empty()) << "nothing changed, no pass";

    // Same price as the one already published, so only SZ 000001, moving from 30.0 to 31.0, enters
    // the next pass.
    m_gateway->deliver(makePrice("SH", "600036", 20.0));
    m_gateway->deliver(makePrice("SZ", "000001", 31.0));
    clock.advance(500);
    EXPECT_EQ(std::vector<int>({CALC, QUOTE}), takeEvents()) << "an unchanged quote alone would make no pass";
    calls = m_calculator->take();
    ASSERT_EQ(1u, calls.size());
    EXPECT_EQ(std::vector<std::string>({"SZ 000001"}), codesOf(calls[0]));
}

TEST_F(StoreCalculatorCallsTest, ImmediateQuotesAskForOneQuoteEachBeforeItIsPublished) {
    // An interval of 0 needs no test clock: calls and quotes are expected as soon as deliver()
    // returns.
    CAccountDataPtr store = makeStore(BROKER_TYPE_STOCK, "calc-now", true, 0);
    CAccountInfoPtr account = store->getAccountInfo();
    store->setData(makePosition(account, "SH", "600000", 100));
    store->setInitialized(true);
    m_calculator->take();
    watch(store);

    m_gateway->deliver(makePrice("SH", "600000", 10.0));
    // The repeated price is deliberate: unlike the timed path, the immediate one does not drop an
    // unchanged quote, hence two full pairs below.
    m_gateway->deliver(makePrice("SH", "600000", 10.0));
    EXPECT_EQ(std::vector<int>({CALC, QUOTE, CALC, QUOTE}), takeEvents());
    const std::vector<CalculatorCall> calls = m_calculator->take();
    ASSERT_EQ(2u, calls.size());
    for (const CalculatorCall& call : calls) {
        EXPECT_EQ(CalculatorCall::UPDATE_PRICE, call.kind);
        EXPECT_EQ(std::vector<std::string>({"SH 600000"}), codesOf(call));
    }
}

TEST_F(StoreCalculatorCallsTest, VolumeQuestionsCarryTheStoresFiguresAndNoFigureBecomesTheLargestDouble) {
    CAccountDataPtr store = makeStore(BROKER_TYPE_FUTURE, "calc-volume");
    // The caller's limit is a double while the calculator receives an int64_t; passedLimit is the
    // value expected after that conversion.
    struct Case {
        const char* name;
        double limit;
        int64_t passedLimit;
    };
    // The fraction is cut, so 10.9 gives 10. A value too large for the integer turns into
    // NO_VOLUME and a hugely negative one into 0, so neither reaches a plain cast, whose result
    // would be undefined.
    const Case limits[] = {
        {"whole", 40.0, 40},
        {"toward zero", 10.9, 10},
        {"negative beyond range", -1e30, 0},
        {"beyond range", 1e30, Calculator::NO_VOLUME},
    };
    for (const Case& c : limits) {
        SCOPED_TRACE(c.name);
        // The two answers cover both ways back: NO_VOLUME must come out as INVALID_DOUBLE, and 12
        // as 12.0.
        m_calculator->answerVolume(Calculator::NO_VOLUME);
        EXPECT_EQ(INVALID_DOUBLE, store->getSingleOpVolume("SHFE", "cu2605", 0, HEDGE_SPECULATION, 70000.0, c.limit));
        m_calculator->answerVolume(12);
        EXPECT_EQ(12.0, store->getSingleOpVolume("SHFE", "cu2605", 0, HEDGE_SPECULATION, 70000.0, c.limit));
        const std::vector<CalculatorCall> calls = m_calculator->take();
        ASSERT_EQ(2u, calls.size());
        for (const CalculatorCall& call : calls) {
            EXPECT_EQ(CalculatorCall::OP_VOLUME, call.kind);
            EXPECT_TRUE(call.of(store));
            EXPECT_EQ("SHFE", call.market);
            EXPECT_EQ("cu2605", call.code);
            EXPECT_EQ(HEDGE_SPECULATION, call.hedgeFlag);
            EXPECT_DOUBLE_EQ(70000.0, call.price);
            EXPECT_EQ(c.passedLimit, call.volume);
            EXPECT_TRUE(call.furtherLimits);
        }
    }

    m_calculator->answerVolume(Calculator::NO_VOLUME);
    EXPECT_EQ(INVALID_DOUBLE, store->getCanOrderVolume("SHFE", "cu2605", 14, HEDGE_SPECULATION, 70000.0));
    m_calculator->answerVolume(7);
    EXPECT_EQ(7.0, store->getCanOrderVolume("SHFE", "cu2605", 14, HEDGE_SPECULATION, 70000.0));
    // The loop drained its own calls in each round, so exactly the two questions just asked
    // remain.
    const std::vector<CalculatorCall> calls = m_calculator->take();
    ASSERT_EQ(2u, calls.size());
    EXPECT_EQ(CalculatorCall::CAN_ORDER_VOLUME, calls[1].kind);
    EXPECT_EQ(14, calls[1].operation);
    EXPECT_DOUBLE_EQ(70000.0, calls[1].price);
}

}  // namespace
}  // namespace zavodurez
