// When the account calculator recomputes an account's funds: once at the start of a loaded
// store, once per price pass, never for a store not started.
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "support/StoreFixture.h"
#include "support/TestClock.h"

namespace zavodurez {
namespace {

using testkit::makeAccountDetail;
using testkit::makeOrder;
using testkit::makePosition;
using testkit::makePrice;

class FundsRecomputationTest : public testkit::StoreFixture {
protected:
    // Records, in order, the type of every funds and quote record the store publishes.
    void watch(const CAccountDataPtr& store) {
        for (int type : {CAccountDetail::TYPE_ID, CPriceData::TYPE_ID})
            m_watches.push_back(store->subscribe(type, "", [this](const IDataPtr& d) {
                m_events.push_back(d->getBaseId());
                if (CAccountDetailPtr detail = boost::dynamic_pointer_cast<CAccountDetail>(d)) m_details.push_back(detail);
            }));
    }
    // What was published since the last call.
    std::vector<int> take() {
        std::vector<int> out;
        out.swap(m_events);
        return out;
    }
    static size_t countOf(const std::vector<IDataPtr>& records, int type) {
        size_t n = 0;
        for (const IDataPtr& d : records) n += d->getBaseId() == type;
        return n;
    }

    std::vector<SubRequestPtr> m_watches;
    std::vector<int> m_events;
    std::vector<CAccountDetailPtr> m_details;
};

const int FUNDS = CAccountDetail::TYPE_ID;
const int QUOTE = CPriceData::TYPE_ID;

TEST_F(FundsRecomputationTest, StartOfALoadedStoreRecomputesFundsOnceAndOnlyThenPushes) {
    struct Case {
        const char* name;
        int interval;
        bool loadedDetail;
        size_t recomputations;
    };
    const Case cases[] = {
        {"detail loaded", 3000, true, 1},
        {"no detail yet", 3000, false, 1},
        {"interval off", CAccountData::PRICE_UPDATE_OFF, true, 0},
        {"immediate quotes", 0, true, 0},
    };
    testkit::TestClock clock;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_details.clear();
        testkit::PushRecorder pushes(m_dataCenter);
        CAccountDataPtr store = makeStore(2, std::string("calc-start-") + c.name, true, c.interval);
        CAccountInfoPtr account = store->getAccountInfo();
        CAccountDetailPtr loaded = makeAccountDetail(account, 5000.0);
        if (c.loadedDetail) store->setData(loaded);
        store->setData(makePosition(account, "SH", "600000", 100));
        watch(store);

        store->updateData(makeOrder(account, "1", "S1"));
        EXPECT_TRUE(pushes.singles().empty()) << "a store not yet started does not push";

        store->setInitialized(true);
        EXPECT_EQ(std::vector<int>(c.recomputations, FUNDS), take());
        EXPECT_EQ(c.recomputations, countOf(pushes.singles(), FUNDS));
        if (c.recomputations == 0) {
            store->clear();
            continue;
        }
        CAccountDetailPtr published = m_details.back();
        EXPECT_EQ(account->getKey(), published->getKey());
        EXPECT_EQ(published, store->getAccountDetail()) << "the recomputed record is the one stored";
        if (c.loadedDetail) {
            EXPECT_NE(loaded, published) << "a new record, not the loaded one changed in place";
            EXPECT_EQ(5000.0, published->m_dBalance);
        }
        clock.advance(c.interval - 1);
        EXPECT_TRUE(take().empty()) << "no pass before the first tick";
        store->clear();
    }
}

TEST_F(FundsRecomputationTest, EachTickWithChangedQuotesMakesOnePassAndNoneBetweenTicks) {
    testkit::TestClock clock;
    CAccountDataPtr store = makeStore(2, "calc-tick", true, 500);
    CAccountInfoPtr account = store->getAccountInfo();
    store->setData(makeAccountDetail(account));
    store->setData(testkit::makeInstrumentFee(account, "SH", "600000", "A"));
    const CPositionDetailPtr held = makePosition(account, "SH", "600000", 100);
    store->setData(held);
    store->setData(makePosition(account, "SH", "600036", 100));
    store->setData(makePosition(account, "SZ", "000001", 100));
    store->setInitialized(true);
    watch(store);

    m_gateway->deliver(makePrice("SH", "600000", 10.0));
    m_gateway->deliver(makePrice("SH", "600036", 20.0));
    m_gateway->deliver(makePrice("SZ", "000001", 30.0));
    m_gateway->deliver(makePrice("SH", "600000", 10.2));
    clock.advance(499);
    EXPECT_TRUE(take().empty()) << "quotes wait for the tick";
    clock.advance(1);
    EXPECT_EQ(std::vector<int>({FUNDS, QUOTE, QUOTE, QUOTE}), take())
        << "one pass for the whole batch, before its quotes are published";
    EXPECT_DOUBLE_EQ(10.2, held->m_dLastPrice) << "the entry is revalued at the batch's quote";

    clock.advance(500);
    EXPECT_TRUE(take().empty()) << "nothing changed, no pass";

    m_gateway->deliver(makePrice("SH", "600036", 20.0));
    m_gateway->deliver(makePrice("SZ", "000001", 31.0));
    clock.advance(500);
    EXPECT_EQ(std::vector<int>({FUNDS, QUOTE}), take()) << "an unchanged quote alone would make no pass";
}

TEST_F(FundsRecomputationTest, PriceUpdatesOfAStoreNotStartedRecomputeNothing) {
    CAccountDataPtr store = makeStore(2, "calc-idle");
    CAccountInfoPtr account = store->getAccountInfo();
    store->setData(makeAccountDetail(account));
    store->setData(testkit::makeInstrumentFee(account, "SH", "600000", "A"));
    const CPositionDetailPtr held = makePosition(account, "SH", "600000", 100);
    held->m_dLastPrice = 9.0;
    store->setData(held);
    watch(store);

    CalculatorPtr calculator = m_core->getCalculator();
    const CPriceDataPtr quote = makePrice("SH", "600000", 10.0);
    calculator->updatePrice(store, quote);
    Calculator::PriceMap batch;
    batch[std::make_pair(std::string("SH"), std::string("600000"))] = quote;
    calculator->updatePrice(store, batch);
    EXPECT_TRUE(take().empty());
    EXPECT_DOUBLE_EQ(9.0, held->m_dLastPrice);

    store->setInitialized(true);
    calculator->updatePrice(store, quote);
    EXPECT_EQ(std::vector<int>({FUNDS}), take()) << "the calculator publishes funds, not the quote";
    EXPECT_DOUBLE_EQ(10.0, held->m_dLastPrice);
}

}  // namespace
}  // namespace zavodurez
