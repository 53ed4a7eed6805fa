// Price ticks of an account store on the dispatcher strand, and the start of a loaded store.
#include <string>
#include <utility>
#include <vector>

#include <boost/asio/error.hpp>
#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "recstore/records/CPositionStatics.h"
#include "recstore/records/CStkCompacts.h"
#include "kit/store/StoreFixture.h"
#include "kit/TestClock.h"

namespace zavodurez {
namespace {

using testkit::makeDeal;
using testkit::makeOrder;
using testkit::makePosition;
using testkit::makePrice;

// Reaches the quote callback and the tick handler directly.
class ExposedStore : public CAccountData {
public:
    explicit ExposedStore(int interval) : CAccountData(interval) {}
    using CAccountData::onTimer;
    using CAccountData::updatePrice;
};

typedef std::vector<std::pair<std::string, double> > Quotes;  // (code, last price) as published

class StorePriceTest : public testkit::StoreFixture {
protected:
    // A started store holding the instruments, recording every quote it publishes to the type.
    CAccountDataPtr startStore(const std::string& id, int interval, const std::vector<std::string>& codes) {
        CAccountDataPtr store = makeStore(BROKER_TYPE_STOCK, id, true, interval);
        for (const std::string& code : codes) store->setData(makePosition(store->getAccountInfo(), "SH", code, 10));
        watch(store);
        store->setInitialized(true);
        return store;
    }
    void watch(const CAccountDataPtr& store) {
        m_watch = store->subscribe(CPriceData::TYPE_ID, "", [this](const IDataPtr& d) {
            CPriceDataPtr quote = boost::dynamic_pointer_cast<CPriceData>(d);
            m_published.push_back(std::make_pair(quote->m_strInstrumentID, quote->m_dLastPrice));
            if (m_onPublish) m_onPublish();
        });
    }
    void quote(const std::string& code, double last, double settlement = 0.0) {
        m_gateway->deliver(makePrice("SH", code, last, settlement));
    }
    // What was published since the last call.
    Quotes take() {
        Quotes out;
        out.swap(m_published);
        return out;
    }

    SubRequestPtr m_watch;
    Quotes m_published;
    std::function<void()> m_onPublish;
};

TEST_F(StorePriceTest, IntervalOfZeroOrLessAppliesEachQuoteAtOnceAndOffAppliesNone) {
    struct Case {
        int interval;
        Quotes expected;
    };
    const Case cases[] = {
        {0, {{"600000", 10.0}, {"600000", 10.0}, {"600000", 10.1}}},
        {-1, {{"600000", 10.0}, {"600000", 10.0}, {"600000", 10.1}}},
        {CAccountData::PRICE_UPDATE_OFF, {}},
    };
    testkit::TestClock clock;
    for (const Case& c : cases) {
        CAccountDataPtr store = startStore("px5b-" + std::to_string(c.interval), c.interval, {"600000"});
        quote("600000", 10.0);
        quote("600000", 10.0);
        quote("600000", 10.1);
        EXPECT_EQ(c.expected, take()) << "interval " << c.interval << ": before any tick";
        clock.advance(10000);
        EXPECT_TRUE(take().empty()) << "interval " << c.interval << ": no tick applies anything";
        store->clear();
    }
}

TEST_F(StorePriceTest, PositiveIntervalAppliesTheLatestQuoteOfEachInstrumentOncePerTick) {
    testkit::TestClock clock;
    CAccountDataPtr store = startStore("px5b-batch", 500, {"600000", "600036"});
    quote("600036", 20.0);
    quote("600000", 10.0);
    quote("600000", 10.1);
    quote("600036", 20.0);
    quote("600000", 10.2);
    clock.advance(499);
    EXPECT_TRUE(take().empty());
    clock.advance(1);
    EXPECT_EQ(Quotes({{"600000", 10.2}, {"600036", 20.0}}), take()) << "one pass, in instrument order";

    clock.advance(500);
    EXPECT_TRUE(take().empty()) << "nothing pending, nothing applied";

    quote("600036", 20.000001);
    quote("600000", 10.3);
    quote("600036", 20.0, 19.5);
    clock.advance(500);
    EXPECT_EQ(Quotes({{"600000", 10.3}, {"600036", 20.0}}), take())
        << "a settlement change counts, a last-price change within the tolerance does not";
}

TEST_F(StorePriceTest, CancelledWaitEndsTheCycle) {
    testkit::TestClock clock;
    CAccountDataPtr store = startStore("px5b-stop", 500, {"600000"});
    quote("600000", 10.0);
    store->setInitialized(false);
    clock.advance(5000);
    EXPECT_TRUE(take().empty());

    // Started again: one cycle, not two.
    store->setInitialized(true);
    quote("600000", 10.5);
    clock.advance(500);
    EXPECT_EQ(Quotes({{"600000", 10.5}}), take());
}

TEST_F(StorePriceTest, StopDuringARunningTickArmsNoFurtherWait) {
    testkit::TestClock clock;
    CAccountDataPtr store = startStore("px5b-stop-in-tick", 500, {"600000"});
    m_onPublish = [store]() { store->setInitialized(false); };
    quote("600000", 10.0);
    clock.advance(500);
    EXPECT_EQ(1u, take().size());
    m_onPublish = nullptr;
    quote("600000", 11.0);
    clock.advance(5000);
    EXPECT_TRUE(take().empty()) << "the tick that saw the stop must not re-arm";
}

TEST_F(StorePriceTest, TickWithAnErrorDoesNothingAndDoesNotReArm) {
    testkit::TestClock clock;
    boost::shared_ptr<ExposedStore> store = boost::make_shared<ExposedStore>(500);
    store->setAccountInfo(testkit::makeAccountInfo(BROKER_TYPE_STOCK, "px5b-direct"));
    watch(store);
    store->updatePrice(IDataPtr(makePrice("SH", "600000", 10.0)));
    store->onTimer(boost::asio::error::operation_aborted);
    clock.advance(5000);
    EXPECT_TRUE(take().empty());

    store->onTimer(boost::system::error_code());
    EXPECT_EQ(Quotes({{"600000", 10.0}}), take()) << "the quote stayed pending";
    store->updatePrice(IDataPtr(makePrice("SH", "600000", 10.4)));
    clock.advance(500);
    EXPECT_EQ(Quotes({{"600000", 10.4}}), take()) << "a clean tick re-arms";
    store->clear();
}

class StoreStartTest : public testkit::StoreFixture {
protected:
    std::vector<std::string> subscribedCodes() const {
        std::vector<std::string> codes;
        for (const testkit::QuoteCall& call : m_gateway->subscribed()) codes.push_back(call.market + ":" + call.code);
        return codes;
    }
};

TEST_F(StoreStartTest, StartRebuildsIndexesSubscribesHeldInstrumentsArmsTheTimerAndOnlyThenPushes) {
    testkit::TestClock clock;
    testkit::PushRecorder pushes(m_dataCenter);
    CAccountDataPtr store = makeStore(BROKER_TYPE_STOCK, "start5b", true, 3000);
    CAccountInfoPtr account = store->getAccountInfo();
    store->setData(makeOrder(account, "1", "S1"));
    store->setData(makeOrder(account, "2"));
    store->setData(makeDeal(account, "T1", "S1", 100));
    store->setData(makeDeal(account, "T2", "S1", 50));
    store->setData(makePosition(account, "SH", "600000", 100, 0, '0'));
    store->setData(makePosition(account, "SH", "600000", 50, 0, '1'));
    store->setData(makePosition(account, "SZ", "000001", 0, 200));
    store->setData(makePosition(account, "SZ", "000002", 0, 0));
    auto compact = [&](const std::string& id, const std::string& code, const std::string& dateClear) {
        boost::shared_ptr<CStkCompacts> c = boost::make_shared<CStkCompacts>();
        c->m_accountInfo = account;
        c->m_strCompactId = id;
        c->m_strExchangeID = "SH";
        c->m_strInstrumentID = code;
        c->m_strDateClear = dateClear;
        store->setData(c);
    };
    compact("C1", "600000", "");
    compact("C2", "601398", "");
    compact("C3", "601988", "20260301");
    boost::shared_ptr<CPositionStatics> stale = boost::make_shared<CPositionStatics>();
    stale->m_accountInfo = account;
    store->setData(stale);

    store->updateData(makeOrder(account, "3", "S3"));
    EXPECT_TRUE(pushes.singles().empty()) << "a store not yet started does not push";
    EXPECT_FALSE(store->getOrderById("S1"));

    store->setInitialized(true);
    EXPECT_TRUE(store->initialized());
    EXPECT_TRUE(store->getOrderById("S1"));
    EXPECT_TRUE(store->getOrderById("S3"));
    std::vector<CDealDetailPtr> deals;
    store->getDeals("S1", "SH", deals);
    EXPECT_EQ(2u, deals.size());
    EXPECT_EQ(std::vector<std::string>({"SH:600000", "SZ:000001", "SH:601398"}), subscribedCodes())
        << "positions first in key order, then open contracts; one subscription per instrument";
    EXPECT_TRUE(store->getMapData(CPositionStatics::TYPE_ID).empty()) << "statistics are rebuilt from scratch";

    std::vector<double> published;
    SubRequestPtr watch = store->subscribe(CPriceData::TYPE_ID, "", [&](const IDataPtr& d) {
        published.push_back(boost::dynamic_pointer_cast<CPriceData>(d)->m_dLastPrice);
    });
    m_gateway->deliver(makePrice("SH", "600000", 10.0));
    clock.advance(2999);
    EXPECT_TRUE(published.empty());
    clock.advance(1);
    EXPECT_EQ(std::vector<double>({10.0}), published) << "the first tick comes one interval after the start";

    store->updateData(makeOrder(account, "4", "S4"));
    std::vector<IDataPtr> orders;
    for (const IDataPtr& d : pushes.singles())
        if (d->getBaseId() == COrderDetail::TYPE_ID) orders.push_back(d);  // funds updates go too
    ASSERT_EQ(1u, orders.size());
    EXPECT_EQ("S4", boost::dynamic_pointer_cast<COrderDetail>(orders[0])->m_strOrderSysID);
}

TEST_F(StoreStartTest, YesterdayVolumeHoldsOnlyOnStockLikeAccounts) {
    for (int broker : {1, 2, 3, 4, 5, 6, 7, 10}) {
        CAccountDataPtr store = makeStore(broker, "start5b-y" + std::to_string(broker));
        store->setData(makePosition(store->getAccountInfo(), "SH", "600000", 0, 100));
        const size_t before = m_gateway->subscribed().size();
        store->setInitialized(true);
        const bool stockLike = broker == 2 || broker == 3 || broker == 7 || broker == 10;
        EXPECT_EQ(stockLike ? 1u : 0u, m_gateway->subscribed().size() - before) << "broker type " << broker;
        store->clear();
    }
}

TEST_F(StoreStartTest, RestartKeepsOneSubscriptionPerInstrument) {
    CAccountDataPtr store = makeStore(BROKER_TYPE_STOCK, "start5b-re");
    store->setData(makePosition(store->getAccountInfo(), "SH", "600000", 100));
    store->setInitialized(true);
    store->setInitialized(false);
    EXPECT_EQ(1u, m_gateway->liveSubscriptions()) << "stopping keeps the subscriptions";
    store->setInitialized(true);
    EXPECT_EQ(1u, m_gateway->liveSubscriptions());
    EXPECT_EQ(1u, m_gateway->unsubscribed().size()) << "the old one is released before the new one is made";
}

}  // namespace
}  // namespace zavodurez
