// Price path of an account store: quotes applied at once, batched on the strand timer, or
// dropped, and published to the store's subscribers of the quote type.
#include <cfloat>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "recstore/records/CExchangeStatus.h"
#include "recstore/records/CInstrumentDetail.h"
#include "recstore/records/CInstrumentFee.h"
#include "kit/store/StoreFixture.h"
#include "kit/TestClock.h"

namespace zavodurez {
namespace {

using testkit::makePosition;
using testkit::makePrice;

class PricePathTest : public testkit::StoreFixture {
protected:
    // A started store holding one instrument, with a subscriber of every quote it publishes.
    CAccountDataPtr startStore(int brokerType, const std::string& id, int interval, const std::string& exchange,
                               const std::string& code) {
        CAccountDataPtr store = makeStore(brokerType, id, true, interval);
        store->setData(makePosition(store->getAccountInfo(), exchange, code, 10));
        m_quotes = store->subscribe(CPriceData::TYPE_ID, "", [this](const IDataPtr& d) {
            m_published.push_back(boost::dynamic_pointer_cast<CPriceData>(d)->m_dLastPrice);
        });
        store->setInitialized(true);
        return store;
    }
    void addStatus(const CAccountDataPtr& store, const std::string& exchange, const std::string& product,
                   const std::string& code, int status) {
        store->setData(testkit::makeExchangeStatus(exchange, status, product, code));
    }
    void addFee(const CAccountDataPtr& store, const std::string& exchange, const std::string& code,
                const std::string& product) {
        store->setData(testkit::makeInstrumentFee(store->getAccountInfo(), exchange, code, product));
    }

    SubRequestPtr m_quotes;
    std::vector<double> m_published;
};

TEST_F(PricePathTest, ImmediateModePublishesEachValidQuoteUnderItsKeyThenTheType) {
    CAccountDataPtr store = startStore(2, "px-0", 0, "SH", "600000");
    std::vector<std::string> order;
    CPriceDataPtr quote = makePrice("SH", "600000", 10.5);
    SubRequestPtr exact = store->subscribe(CPriceData::TYPE_ID, quote->getKey(),
                                           [&](const IDataPtr&) { order.push_back("exact"); });
    SubRequestPtr type = store->subscribe(CPriceData::TYPE_ID, "", [&](const IDataPtr&) { order.push_back("type"); });
    m_gateway->deliver(quote);
    EXPECT_EQ(std::vector<std::string>({"exact", "type"}), order);
    for (double invalid : {0.0, 1e-6, -1e-6, INVALID_DOUBLE}) m_gateway->deliver(makePrice("SH", "600000", invalid));
    EXPECT_EQ(std::vector<double>({10.5}), m_published);
    EXPECT_FALSE(store->getData(CPriceData::TYPE_ID, quote->getKey())) << "quotes are not stored";
}

TEST_F(PricePathTest, PriceUpdatesOffDropEveryQuote) {
    testkit::TestClock clock;
    CAccountDataPtr store = startStore(2, "px-off", CAccountData::PRICE_UPDATE_OFF, "SH", "600000");
    m_gateway->deliver(makePrice("SH", "600000", 10.5));
    clock.advance(10000);
    EXPECT_TRUE(m_published.empty());
}

TEST_F(PricePathTest, BatchModeAppliesTheLatestChangedQuoteAtTheTick) {
    testkit::TestClock clock;
    CAccountDataPtr store = startStore(2, "px-500", 500, "SH", "600000");
    m_gateway->deliver(makePrice("SH", "600000", 10.0));
    m_gateway->deliver(makePrice("SH", "600000", 10.0));
    m_gateway->deliver(makePrice("SH", "600000", 10.2));
    clock.advance(499);
    EXPECT_TRUE(m_published.empty());
    clock.advance(1);
    EXPECT_EQ(std::vector<double>({10.2}), m_published);

    m_gateway->deliver(makePrice("SH", "600000", 10.200001));
    clock.advance(500);
    EXPECT_EQ(1u, m_published.size()) << "a change within the tolerance is dropped";
    m_gateway->deliver(makePrice("SH", "600000", 10.3));
    clock.advance(500);
    EXPECT_EQ(std::vector<double>({10.2, 10.3}), m_published) << "the timer re-arms itself";
}

TEST_F(PricePathTest, StoppedStoreTicksNoMore) {
    testkit::TestClock clock;
    CAccountDataPtr store = startStore(2, "px-stop", 500, "SH", "600000");
    m_gateway->deliver(makePrice("SH", "600000", 10.0));
    store->setInitialized(false);
    clock.advance(2000);
    EXPECT_TRUE(m_published.empty());
}

TEST_F(PricePathTest, FuturesQuoteOfAnInstrumentNotTradingIsIgnored) {
    CAccountDataPtr store = startStore(1, "px-fut", 0, "SHFE", "cu2605");
    addFee(store, "SHFE", "cu2605", "cu");
    addStatus(store, "SHFE", "cu", "cu2605", EXCHANGE_NO_TRADING);
    m_gateway->deliver(makePrice("SHFE", "cu2605", 70000.0));
    EXPECT_TRUE(m_published.empty());
    addStatus(store, "SHFE", "cu", "cu2605", EXCHANGE_CONTINUOUS);
    m_gateway->deliver(makePrice("SHFE", "cu2605", 70010.0));
    EXPECT_EQ(std::vector<double>({70010.0}), m_published);
}

TEST_F(PricePathTest, FuturesBatchWaitsForContinuousTradingAndTheDroppedQuoteStillCounts) {
    testkit::TestClock clock;
    CAccountDataPtr store = startStore(1, "px-fut-batch", 500, "SHFE", "cu2605");
    m_gateway->deliver(makePrice("SHFE", "cu2605", 70000.0));
    clock.advance(500);
    EXPECT_TRUE(m_published.empty()) << "no exchange in continuous trading";
    addStatus(store, "SHFE", "", "", EXCHANGE_CONTINUOUS);
    m_gateway->deliver(makePrice("SHFE", "cu2605", 70000.0));
    clock.advance(500);
    EXPECT_EQ(std::vector<double>({70000.0}), m_published) << "a dropped batch is not marked as applied";
    m_gateway->deliver(makePrice("SHFE", "cu2605", 70000.0));
    clock.advance(500);
    EXPECT_EQ(1u, m_published.size()) << "once applied, the same price is stale";
}

}  // namespace
}  // namespace zavodurez
