// Quote subscriptions follow what an account holds, and each handle ends its own
// subscription through the gateway installed when it is released.
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "recstore/RecordCodes.h"
#include "Dealcore/base/data/store/QuoteRequest.h"
#include "recstore/records/CStkCompacts.h"
#include "kit/store/StoreFixture.h"

namespace zavodurez {
namespace {

using testkit::makePosition;
using testkit::ScriptedGateway;

class QuoteSubscriptionTest : public testkit::StoreFixture {};

TEST_F(QuoteSubscriptionTest, PositionWithVolumeSubscribesItsInstrumentOnce) {
    CAccountDataPtr store = makeStore(BROKER_TYPE_FUTURE, "fut-1");
    store->setInitialized(true);
    const CAccountInfoPtr account = store->getAccountInfo();
    store->updateData(makePosition(account, "SHFE", "cu2605", 5, 0, '0'));
    store->updateData(makePosition(account, "SHFE", "cu2605", 3, 0, '1'));
    const std::vector<testkit::QuoteCall> calls = m_gateway->subscribed();
    ASSERT_EQ(1u, calls.size());
    EXPECT_EQ(account->m_nPlatformId, calls[0].platformId);
    EXPECT_EQ("SHFE", calls[0].market);
    EXPECT_EQ("cu2605", calls[0].code);
}

TEST_F(QuoteSubscriptionTest, YesterdayVolumeHoldsOnlyOnStockLikeAccounts) {
    struct Case {
        int brokerType;
        int volume;
        int yesterday;
        bool subscribed;
    } cases[] = {
        {2, 0, 100, true}, {3, 0, 100, true}, {7, 0, 100, true}, {10, 0, 100, true},
        {1, 0, 100, false}, {6, 0, 100, false}, {2, 0, 0, false}, {1, 1, 0, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "broker " << c.brokerType << " volume " << c.volume << "/" << c.yesterday);
        CAccountDataPtr store = makeStore(c.brokerType, "held-" + std::to_string(n++));
        store->setInitialized(true);
        const size_t before = m_gateway->subscribed().size();
        store->updateData(makePosition(store->getAccountInfo(), "SH", "600000", c.volume, c.yesterday));
        EXPECT_EQ(c.subscribed ? before + 1 : before, m_gateway->subscribed().size());
    }
}

TEST_F(QuoteSubscriptionTest, PositionGivenUpEndsTheSubscriptionUnlessAnotherHolds) {
    CAccountDataPtr store = makeStore(BROKER_TYPE_FUTURE, "fut-2");
    store->setInitialized(true);
    const CAccountInfoPtr account = store->getAccountInfo();
    store->updateData(makePosition(account, "SHFE", "cu2605", 5, 0, '0'));
    store->updateData(makePosition(account, "SHFE", "cu2605", 2, 0, '1'));
    store->updateData(makePosition(account, "SHFE", "cu2605", 0, 0, '0'));
    EXPECT_TRUE(m_gateway->unsubscribed().empty()) << "the short entry still holds the instrument";
    store->updateData(makePosition(account, "SHFE", "cu2605", 0, 100, '1'));
    const std::vector<testkit::QuoteCall> ended = m_gateway->unsubscribed();
    ASSERT_EQ(1u, ended.size());
    EXPECT_EQ(m_gateway->subscribed()[0].id, ended[0].id);
}

TEST_F(QuoteSubscriptionTest, PositionBeforeStartSubscribesNothingButStartDoesOncePerInstrument) {
    CAccountDataPtr store = makeStore(BROKER_TYPE_STOCK, "start-1");
    const CAccountInfoPtr account = store->getAccountInfo();
    store->updateData(makePosition(account, "SH", "600000", 100, 0, '0'));
    store->updateData(makePosition(account, "SH", "600000", 100, 0, '1'));
    store->updateData(makePosition(account, "SZ", "000001", 0, 0));
    EXPECT_TRUE(m_gateway->subscribed().empty());

    store->setInitialized(true);
    ASSERT_EQ(1u, m_gateway->subscribed().size());
    store->setInitialized(false);
    store->setInitialized(true);
    EXPECT_EQ(2u, m_gateway->subscribed().size());
    EXPECT_EQ(1u, m_gateway->unsubscribed().size()) << "a restart replaces the old subscription";
    EXPECT_EQ(1u, m_gateway->liveSubscriptions());
}

TEST_F(QuoteSubscriptionTest, CreditContractsSubscribeWhileOpen) {
    CAccountDataPtr store = makeStore(BROKER_TYPE_CREDIT, "credit-1");
    const CAccountInfoPtr account = store->getAccountInfo();
    boost::shared_ptr<CStkCompacts> open = boost::make_shared<CStkCompacts>();
    open->m_accountInfo = account;
    open->m_strExchangeID = "SH";
    open->m_strInstrumentID = "600036";
    open->m_strEntrustNo = "1";
    open->m_eCompactStatus = COMPACT_STATUS_OPEN;
    store->updateData(open);
    EXPECT_EQ(1u, m_gateway->subscribed().size()) << "contracts subscribe before the start too";

    boost::shared_ptr<CStkCompacts> closed = boost::dynamic_pointer_cast<CStkCompacts>(open->copy());
    closed->m_eCompactStatus = COMPACT_STATUS_CLOSED;
    closed->m_strDateClear = "20260302";
    store->updateData(closed);
    EXPECT_EQ(1u, m_gateway->unsubscribed().size());

    store->setInitialized(true);
    EXPECT_EQ(1u, m_gateway->subscribed().size()) << "a settled contract is not subscribed at the start";
}

TEST_F(QuoteSubscriptionTest, HandleUnsubscribesWithItsIdThroughTheCurrentGateway) {
    QuoteCallback ignore;
    CQuoteRequestPtr first = m_gateway->subQuote(10001, "SH", "600000", ignore);
    CQuoteRequestPtr second = m_gateway->subQuote(10001, "SH", "600000", ignore);
    boost::shared_ptr<ScriptedGateway> replacement = boost::make_shared<ScriptedGateway>();
    m_core->setPrimitive(replacement);
    first.reset();
    EXPECT_TRUE(m_gateway->unsubscribed().empty());
    const std::vector<testkit::QuoteCall> ended = replacement->unsubscribed();
    ASSERT_EQ(1u, ended.size());
    EXPECT_EQ(1, ended[0].id);
    EXPECT_EQ("SH", ended[0].market);
    EXPECT_EQ("600000", ended[0].code);
    EXPECT_EQ(10001, ended[0].platformId);
    EXPECT_EQ(2, second->getSubscriptionId());
}

// The default gateway hands out -1 and is told -1 back.
class RecordingDefaultGateway : public IPrimitive {
public:
    void unSubscribeQuote(int platformId, std::string market, std::string code, int64_t id) override {
        ids.push_back(id);
    }
    std::vector<int64_t> ids;
};

TEST_F(QuoteSubscriptionTest, DefaultGatewaySubscriptionIdIsMinusOne) {
    boost::shared_ptr<RecordingDefaultGateway> gateway = boost::make_shared<RecordingDefaultGateway>();
    m_core->setPrimitive(gateway);
    CQuoteRequestPtr handle = gateway->subQuote(20001, "SHFE", "cu2605", QuoteCallback());
    EXPECT_EQ(-1, handle->getSubscriptionId());
    handle.reset();
    EXPECT_EQ(std::vector<int64_t>({-1}), gateway->ids);
}

TEST_F(QuoteSubscriptionTest, HandleReleasedWithoutAGatewaySkipsTheUnsubscription) {
    CQuoteRequestPtr handle = m_gateway->subQuote(10001, "SH", "600000", QuoteCallback());
    m_core->setPrimitive(IPrimitivePtr());
    EXPECT_NO_FATAL_FAILURE(handle.reset());
    EXPECT_TRUE(m_gateway->unsubscribed().empty());
}

// A gateway that keeps no callbacks, so nothing but the data centre holds the store.
class ForgetfulGateway : public IPrimitive {
public:
    int64_t subscribeQuote(int, std::string, std::string, const QuoteCallback&) override { return 7; }
};

TEST_F(QuoteSubscriptionTest, ProcessExitReleasesHandlesAfterTheRootObjectQuietly) {
    // A fresh process: nothing that earlier tests left behind reaches the exit path.
    const std::string style = ::testing::FLAGS_gtest_death_test_style;
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    EXPECT_EXIT(
        {
            m_core->setPrimitive(boost::make_shared<ForgetfulGateway>());
            // Owned by the data centre alone, so it goes with the root object.
            CAccountDataPtr store = boost::make_shared<CAccountData>(CAccountData::PRICE_UPDATE_OFF);
            store->setAccountInfo(testkit::makeAccountInfo(BROKER_TYPE_STOCK, "exit-1"));
            m_dataCenter->addAccount(store->getAccountInfo()->getKey(), store);
            store->setInitialized(true);
            store->updateData(makePosition(store->getAccountInfo(), "SH", "600000", 100));
            store.reset();
            m_core.reset();
            m_dataCenter.reset();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    ::testing::FLAGS_gtest_death_test_style = style;
}

}  // namespace
}  // namespace zavodurez
