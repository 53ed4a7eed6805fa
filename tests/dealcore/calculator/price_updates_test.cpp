// Quotes reaching an account: the positions and contracts of the quoted instruments follow
// them and the funds record follows the positions; the calculator publishes nothing itself
// (the store publishes the quotes after the pass).
#include <cfloat>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "Dealcore/base/data/store/RecordTable.h"
#include "kit/calculator/CalculatorFixture.h"
#include "kit/TestClock.h"
#include "kit/LogCapture.h"
#include "recstore/RecordCodes.h"
#include "recstore/records/CStkCompacts.h"

namespace zavodurez {
namespace {

using testkit::makePosition;
using testkit::makePrice;

// watch() records the base id of whatever is published, so an expected sequence of events can be
// written with these two names.
const int FUNDS = CAccountDetail::TYPE_ID;
const int QUOTE = CPriceData::TYPE_ID;

// What a store tells the structures derived from its records, one line a notice.
class NoticeLog : public RecordNotices {
public:
    // The data pointers are ignored: a line holds the type and the key alone, so a whole sequence
    // of notices can be compared as strings.
    void filed(int typeId, const std::string& key, const IData*, const IDataPtr&) override {
        lines.push_back("filed " + std::to_string(typeId) + " " + key);
    }
    void removed(int typeId, const std::string& key, const IDataPtr&) override {
        lines.push_back("removed " + std::to_string(typeId) + " " + key);
    }
    // The tick test builds its expected text in exactly this form, type id, market and code parted
    // by blanks, so the two must change together.
    void changedInPlace(int typeId, const std::string& market, const std::string& code) override {
        lines.push_back("changed " + std::to_string(typeId) + " " + market + " " + code);
    }
    void rawOpened(int typeId) override { lines.push_back("opened " + std::to_string(typeId)); }
    void rawClosed(int typeId) override { lines.push_back("closed " + std::to_string(typeId)); }
    void reset() override { lines.push_back("reset"); }
    // The log derives nothing from the records that could come to disagree with them, so it has
    // nothing to report.
    std::string verify() override { return std::string(); }

    std::vector<std::string> lines;
};

// The tests file holdings priced at 10.0, feed quotes through the gateway or straight into the
// calculator, and read the results through the record pointers they kept. This relies on records
// being revalued in place: a calculator that replaced a holding would leave those pointers at the
// old price. Some tests keep the fixture's calculator and read the calls noted by m_engine; others
// install a plain Calculator so that the valuation itself runs.
class PriceUpdatesTest : public testkit::CalculatorFixture {
protected:
    // Both types are logged into one list, so the order between funds and quotes is kept as well
    // as their number. Whatever a test files before calling this stays out of the list.
    void watch(const CAccountDataPtr& store) {
        for (int type : {FUNDS, QUOTE})
            m_watches.push_back(store->subscribe(type, "", [this](const IDataPtr& d) { m_events.push_back(d->getBaseId()); }));
    }
    // Swapping with an empty vector hands the events over and clears the list in one step, so each
    // call sees what came since the one before.
    std::vector<int> take() {
        std::vector<int> out;
        out.swap(m_events);
        return out;
    }
    // A held stock position valued at 10.0 a share.
    CPositionDetailPtr heldPosition(const CAccountDataPtr& store, const std::string& code, int volume,
                                    int direction = '0') {
        CPositionDetailPtr p = makePosition(store->getAccountInfo(), "SH", code, volume, 0, direction);
        p->m_dOpenPrice = 10.0;
        p->m_dPositionCost = 10.0 * volume;
        p->m_dLastPrice = 10.0;
        p->m_dInstrumentValue = 10.0 * volume;
        p->m_dPositionProfit = 0.0;
        p->m_dCloseProfit = 0.0;
        p->m_nCanUseVolume = volume;
        store->setData(p);
        // With a multiple of 1 and no accrued interest the worth of a holding is simply price
        // times shares: 100 shares at 10.5 are worth 1 050.
        boost::shared_ptr<CInstrumentFee> fee = testkit::makeInstrumentFee(store->getAccountInfo(), "SH", code, "");
        fee->m_instrumentDetail->m_nVolumeMultiple = 1;
        fee->m_instrumentDetail->m_dAccruedInterest = 0.0;
        store->setData(fee);
        return p;
    }
    // The entrust number joins the code and the status as a number, so two contracts of one
    // instrument stay distinct: status '0' is 48 and gives 60000048, '3' is 51 and gives 60000051.
    // The price starts at 1.0, which no quote in these tests carries, so a contract that was not
    // priced is easy to tell.
    static CStkCompactsPtr contract(const CAccountInfoPtr& account, const std::string& code, int status) {
        CStkCompactsPtr c = boost::make_shared<CStkCompacts>();
        c->m_accountInfo = account;
        c->m_strExchangeID = "SH";
        c->m_strInstrumentID = code;
        c->m_strEntrustNo = code + std::to_string(status);
        c->m_eCompactStatus = status;
        c->m_eCompactType = '1';
        c->m_dLastPrice = 1.0;
        return c;
    }

    // Holds the requests returned by subscribe() for as long as the test object lives; the
    // callbacks write to m_events of that same object.
    std::vector<SubRequestPtr> m_watches;
    std::vector<int> m_events;
    // Outlives the stores the fixture keeps until its tear-down.
    NoticeLog m_notices;
};

// setInitialized(true) is the trigger. With a timed interval it recomputes the loaded funds record
// from the holdings; with updates off, or with an interval of 0, the record keeps the figures it
// was loaded with. In none of the cases is a funds or quote event published.
TEST_F(PriceUpdatesTest, StartOfALoadedStoreRecomputesFundsOnceInPlaceAndPublishesNoFunds) {
    struct Case {
        const char* name;
        int interval;
        bool recomputed;
    };
    const Case cases[] = {
        {"timed quotes", 3000, true},
        {"interval off", CAccountData::PRICE_UPDATE_OFF, false},
        {"immediate quotes", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CAccountDataPtr store = makeStore(2, std::string("price-start-") + c.name, true, c.interval);
        CAccountDetailPtr loaded = fundedDetail(store->getAccountInfo(), 5000.0);
        // Zeroed so that a recomputation shows: the balance either becomes 5 050 or stays at 0.
        loaded->m_dBalance = 0.0;
        store->setData(loaded);
        // The profit is set on the holding after it was filed. At the start it enters the balance,
        // 5 000 + 50 = 5 050, while the worth of the shares, 100 × 10.0 = 1 000, goes to the stock
        // value.
        heldPosition(store, "600000", 100)->m_dPositionProfit = 50.0;
        // Subscribed after the set-up records are filed and before the start, so the list covers
        // the start alone.
        watch(store);
        store->setInitialized(true);
        EXPECT_TRUE(take().empty());
        // Compares pointers, not figures: whoever holds the loaded record must see the recomputed
        // values without fetching it again.
        EXPECT_EQ(loaded, store->getAccountDetail()) << "changed in place";
        EXPECT_DOUBLE_EQ(c.recomputed ? 5050.0 : 0.0, loaded->m_dBalance);
        EXPECT_DOUBLE_EQ(c.recomputed ? 1000.0 : 0.0, loaded->m_dStockValue);
        store->clear();
    }
}

// Three deliveries become two published quotes, because within one interval the later 10.5 for
// 600000 takes the place of the earlier 10.0. The funds the tick leaves behind are then compared
// with a full rebuild.
TEST_F(PriceUpdatesTest, EachTickRevaluesTheQuotedPositionsOnceAndCarriesThemIntoTheFunds) {
    // The real position engine: it revalues the quoted holdings; the calculator does not a
    // second time.
    m_calculator = boost::make_shared<Calculator>();
    // The core gets the new calculator before the store is made, so the delivered quotes and the
    // direct call further down meet the same one.
    m_core->setCalculator(m_calculator);
    // Time moves by advance() alone, so the interval of 500 can be met exactly: nothing happens at
    // 499, and one step more brings the tick.
    testkit::TestClock clock;
    CAccountDataPtr store = makeStore(2, "price-tick", true, 500);
    store->setData(fundedDetail(store->getAccountInfo(), 100000.0));
    const CPositionDetailPtr held = heldPosition(store, "600000", 100);
    heldPosition(store, "600036", 100);
    heldPosition(store, "600519", 100);
    store->setInitialized(true);
    watch(store);

    m_gateway->deliver(makePrice("SH", "600000", 10.0));
    m_gateway->deliver(makePrice("SH", "600036", 20.0));
    m_gateway->deliver(makePrice("SH", "600000", 10.5));
    clock.advance(499);
    EXPECT_TRUE(take().empty()) << "quotes wait for the tick";
    EXPECT_DOUBLE_EQ(10.0, held->m_dLastPrice);
    clock.advance(1);
    EXPECT_EQ(std::vector<int>({QUOTE, QUOTE}), take()) << "the store publishes the quotes, the pass no funds";
    EXPECT_DOUBLE_EQ(10.5, held->m_dLastPrice);
    EXPECT_DOUBLE_EQ(1050.0, held->m_dInstrumentValue);

    CAccountDetailPtr funds = store->getAccountDetail();
    // 600000 at 10.5 gives 1 050, 600036 at 20.0 gives 2 000, and 600519, which had no quote,
    // still counts with its 1 000.
    EXPECT_DOUBLE_EQ(1050.0 + 2000.0 + 1000.0, funds->m_dStockValue);
    EXPECT_DOUBLE_EQ(funds->m_dStockValue, funds->m_dInstrumentValue);
    // The balance moves by the positions' profit alone; the worth of the shares is not added to
    // it.
    const double positionProfit = funds->m_dPositionProfit;
    EXPECT_DOUBLE_EQ(100000.0 + positionProfit, funds->m_dBalance);
    // The tick's figures are copied before the rebuild. Without the copy, a rebuild in place would
    // leave the record compared with itself.
    CAccountDetailPtr incremental = boost::dynamic_pointer_cast<CAccountDetail>(funds->copy());
    m_calculator->calcAccountDetail(store);
    EXPECT_DOUBLE_EQ(funds->m_dInstrumentValue, incremental->m_dInstrumentValue) << "the same as a full rebuild";
    EXPECT_DOUBLE_EQ(funds->m_dPositionProfit, incremental->m_dPositionProfit);
    EXPECT_DOUBLE_EQ(funds->m_dAvailable, incremental->m_dAvailable);
}

// A funds record filed from outside (the broker's own figures) is recomputed at the next tick
// from the store's records, not moved by the quoted positions' change.
TEST_F(PriceUpdatesTest, ABatchedTickRecomputesAFundsRecordFiledFromOutside) {
    m_calculator = boost::make_shared<Calculator>();
    m_core->setCalculator(m_calculator);
    CAccountDataPtr store = startedStore(2, "price-outside", 100000.0, 3000);
    heldPosition(store, "600000", 100);
    heldPosition(store, "600036", 100);
    heldPosition(store, "600519", 100);
    // Files a calculated record first, three holdings of 1 000 each, so that the one filed next
    // replaces figures the calculator had worked out itself.
    m_calculator->calcAccountDetail(store);
    // The broker's record says the positions are worth 2,950; they are worth 3,000.
    CAccountDetailPtr outside = boost::dynamic_pointer_cast<CAccountDetail>(store->getAccountDetail()->copy());
    outside->m_dStockValue = outside->m_dInstrumentValue = 2950.0;
    outside->m_dAvailable = 0.0;
    store->updateData(outside);

    // Opened after the explicit calculation above, so the counts below belong to the batch alone.
    testkit::ScopedLogCapture log(utils::LOG_LEVEL_DEBUG);
    Calculator::PriceMap batch;
    batch[std::make_pair(std::string("SH"), std::string("600000"))] = makePrice("SH", "600000", 10.5);
    m_calculator->updatePrice(store, batch);
    CAccountDetailPtr funds = store->getAccountDetail();
    // The quote adds 100 × 0.5 = 50. Moving the outside figure would give 2 950 + 50 = 3 000,
    // whereas summing the holdings gives 1 050 + 1 000 + 1 000 = 3 050, so the two ways cannot be
    // mistaken for each other.
    EXPECT_DOUBLE_EQ(3050.0, funds->m_dStockValue) << "the positions' worth, not 2,950 plus the change";
    EXPECT_DOUBLE_EQ(3050.0, funds->m_dInstrumentValue);
    // The log is the evidence that a full rebuild ran, and that it ran once for the batch. The
    // wording of both lines is therefore part of what is tested.
    EXPECT_EQ(1, log.count("Calculator::calcAccountDetail : "));
    EXPECT_EQ(1, log.count("[zavodurez::Calculator::calcAccountDetail] old : ")) << "the comparison log's tag";
}

// setInitialized is not called here. Both forms of updatePrice, the single quote and the batch,
// must then leave the holding at 10.0 and make no call to the position engine.
TEST_F(PriceUpdatesTest, AStoreNotStartedTakesNoPrices) {
    CAccountDataPtr store = makeStore(2, "price-idle");
    store->setData(fundedDetail(store->getAccountInfo(), 1000.0));
    const CPositionDetailPtr held = heldPosition(store, "600000", 100);
    const CPriceDataPtr quote = makePrice("SH", "600000", 11.0);
    m_calculator->updatePrice(store, quote);
    Calculator::PriceMap batch;
    batch[std::make_pair(std::string("SH"), std::string("600000"))] = quote;
    m_calculator->updatePrice(store, batch);
    EXPECT_DOUBLE_EQ(10.0, held->m_dLastPrice);
    EXPECT_TRUE(m_engine->calls.empty());
}

TEST_F(PriceUpdatesTest, OneQuoteRevaluesItsInstrumentLogsTheStatisticsOnceAndRebuildsTheFunds) {
    CAccountDataPtr store = startedStore(2, "price-one");
    const CPositionDetailPtr a = heldPosition(store, "600000", 100);
    // A second holding of the same instrument in the other direction: one quote has to reach both.
    const CPositionDetailPtr b = heldPosition(store, "600000", 200, '1');
    const CPositionDetailPtr other = heldPosition(store, "600036", 100);
    // The warnings' capture first: the second capture sets the logger's level.
    testkit::ScopedLogCapture warnings(utils::LOG_LEVEL_WARN);
    testkit::ScopedLogCapture log(utils::LOG_LEVEL_DEBUG);

    // Under a lock the caller already holds: the store's lock is re-entered.
    CAccountData::Lock lock(store);
    m_calculator->updatePrice(store, makePrice("SH", "600000", 12.0));
    EXPECT_EQ(std::vector<std::string>(), warnings.lines()) << "a usable quote is no warning, nor an error";
    EXPECT_DOUBLE_EQ(12.0, a->m_dLastPrice);
    EXPECT_DOUBLE_EQ(12.0, b->m_dLastPrice);
    EXPECT_DOUBLE_EQ(10.0, other->m_dLastPrice);
    EXPECT_EQ(1, log.count("updatePositionStatics begin"));
    EXPECT_EQ(1, log.count("updatePositionStatics end"));
    // The engine is called by instrument, not by holding: two holdings of 600000 were revalued,
    // yet there is one statistics call.
    EXPECT_EQ(std::vector<std::string>({"statics SH 600000"}), m_engine->calls);
    EXPECT_NEAR(1200.0, a->m_dInstrumentValue, 0.01);
    // The 1 000 is the unquoted 600036, so the funds must sum all the holdings and not just those
    // the quote touched.
    EXPECT_DOUBLE_EQ(a->m_dInstrumentValue + b->m_dInstrumentValue + 1000.0, store->getAccountDetail()->m_dStockValue);

    // The capture runs on from the first quote, so a count that stays at 1 means this call added
    // no statistics.
    m_calculator->updatePrice(store, makePrice("SH", "000001", 5.0));
    EXPECT_EQ(1, log.count("updatePositionStatics begin")) << "no position of the instrument, no statistics";
}

TEST_F(PriceUpdatesTest, ATickTellsTheStoreOncePerQuotedInstrument) {
    // The real position engine: holdings, their statistics and contracts are all revalued.
    m_calculator = boost::make_shared<Calculator>();
    m_core->setCalculator(m_calculator);
    CAccountDataPtr store = startedStore(BROKER_TYPE_CREDIT, "price-notices");
    const CPositionDetailPtr longSide = heldPosition(store, "600000", 100);
    const CPositionDetailPtr otherSide = heldPosition(store, "600000", 200, '1');
    const CPositionDetailPtr other = heldPosition(store, "600036", 100);
    const CStkCompactsPtr owed = contract(store->getAccountInfo(), "600000", COMPACT_STATUS_OPEN);
    store->setData(owed);
    // Keys each quote by its market and code, the form in which updatePrice takes a batch. A
    // second quote of the same instrument in one list would replace the first.
    auto tick = [&](std::initializer_list<CPriceDataPtr> quotes) {
        Calculator::PriceMap batch;
        for (const CPriceDataPtr& q : quotes) batch[std::make_pair(q->m_strExchangeID, q->m_strInstrumentID)] = q;
        m_calculator->updatePrice(store, batch);
    };
    // The first tick files the statistics records, new keys; later ticks change them in place.
    tick({makePrice("SH", "600000", 11.0), makePrice("SH", "600036", 21.0)});
    // Listening starts after the first tick, which keeps the filing of the new statistics records
    // out of the log.
    store->listenToRecords(m_notices);
    // Ends with the market and a blank; with the code added it is the line that changedInPlace
    // writes.
    const std::string quoted = "changed " + std::to_string(RecordNotices::QUOTED) + " SH ";

    // The funds record is filed again after the pass, as before; the pass itself tells once.
    auto passNotices = [&]() {
        // Only the funds record's filing is left out. Any other line, such as a holding filed
        // again or a record removed, stays in and fails the comparison.
        std::vector<std::string> pass;
        for (const std::string& line : m_notices.lines)
            if (line.rfind("filed " + std::to_string(CAccountDetail::TYPE_ID), 0) != 0) pass.push_back(line);
        // Emptied on every call, so each comparison covers one tick.
        m_notices.lines.clear();
        return pass;
    };

    tick({makePrice("SH", "600000", 12.0)});
    EXPECT_EQ(std::vector<std::string>({quoted + "600000"}), passNotices())
        << "holdings, statistics and the contract of one instrument: one notice";
    EXPECT_DOUBLE_EQ(12.0, longSide->m_dLastPrice);
    EXPECT_DOUBLE_EQ(12.0, otherSide->m_dLastPrice);
    EXPECT_DOUBLE_EQ(12.0, owed->m_dLastPrice);
    // The holdings changed without being filed again, so the notice is what keeps the indexes in
    // step; an empty answer means that no index disagrees with the records.
    EXPECT_EQ("", store->verifyIndexes()) << "the one notice keeps every index true";

    tick({makePrice("SH", "600000", 13.0), makePrice("SH", "600036", 22.0)});
    EXPECT_EQ(std::vector<std::string>({quoted + "600000", quoted + "600036"}), passNotices())
        << "two instruments, two";
    EXPECT_NEAR(22.0, other->m_dLastPrice, 0.001);
    // The expected figure is summed from the holdings after the tick and not written as a number,
    // so the check is that funds and holdings agree.
    EXPECT_DOUBLE_EQ(store->getAccountDetail()->m_dStockValue,
                     longSide->m_dInstrumentValue + otherSide->m_dInstrumentValue + other->m_dInstrumentValue)
        << "the funds follow the told holdings";
    EXPECT_EQ("", store->verifyIndexes());
}

// A price of 0 counts as missing, just as INVALID_DOUBLE does, and the next in line is taken: 0,
// 11, 10 prices the contract at 11, and unset, 0, 10 prices it at 10. The single quote and the
// batch must choose alike.
TEST_F(PriceUpdatesTest, ContractsTakeTheLastThenTheSecondaryThenThePreviousClose) {
    struct Case {
        const char* name;
        double last;
        double secondary;
        double preClose;
        double priced;
    };
    const Case cases[] = {
        {"last", 12.0, 11.0, 10.0, 12.0},
        {"last zero, secondary", 0.0, 11.0, 10.0, 11.0},
        {"last unset, secondary zero", INVALID_DOUBLE, 0.0, 10.0, 10.0},
        {"last zero, secondary unset", 0.0, INVALID_DOUBLE, 10.0, 10.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CAccountDataPtr store = startedStore(3, std::string("price-contract-") + c.name);
        CAccountInfoPtr account = store->getAccountInfo();
        CStkCompactsPtr open = contract(account, "600000", '0');
        // This contract shares the quoted code but is closed, and the next is open but of another
        // code. Both must keep their 1.0, so a contract is priced only if code and status both
        // fit.
        CStkCompactsPtr closed = contract(account, "600000", '3');
        CStkCompactsPtr elsewhere = contract(account, "600036", '0');
        for (const CStkCompactsPtr& k : {open, closed, elsewhere}) store->setData(k);
        CPriceDataPtr quote = makePrice("SH", "600000", c.last);
        quote->m_dSecondaryPrice = c.secondary;
        quote->m_dPreClosePrice = c.preClose;

        m_calculator->updatePrice(store, quote);
        EXPECT_DOUBLE_EQ(c.priced, open->m_dLastPrice) << "one quote";
        // Put back so that the batch has to price the contract again; otherwise the result of the
        // single quote would satisfy the second check.
        open->m_dLastPrice = 1.0;
        Calculator::PriceMap batch;
        batch[std::make_pair(std::string("SH"), std::string("600000"))] = quote;
        m_calculator->updatePrice(store, batch);
        EXPECT_DOUBLE_EQ(c.priced, open->m_dLastPrice) << "a batch";
        EXPECT_DOUBLE_EQ(1.0, closed->m_dLastPrice);
        EXPECT_DOUBLE_EQ(1.0, elsewhere->m_dLastPrice);
    }
}

}  // namespace
}  // namespace zavodurez
