// The quote road end to end, in process: an upstream stand-in, the quote server over it and
// test clients: login, the lists, subscriptions and their pushes, status, re-subscriptions,
// reload, the loss of a client and malformed requests.
#include <gtest/gtest.h>

#include "PricewellKit.h"
#include "feedline/QuoteLists.h"

using namespace pwtest;

namespace {

// A stand-in in process and a quote server over it, both serving.
class Road : public ::testing::Test {
protected:
    void SetUp() override {
        upstream.reset(new pricewell::QuoteReplayServer(sampleQuotes(), 0, 0));
        upstream->setCredentials("desk", "desk-password");
        upstream->start();
        server.reset(new InProcessServer(serverConfig(upstream->port())));
        ASSERT_TRUE(server->waitServing());
        client.reset(new TestClient(engine.io(), server->port()));
        ASSERT_TRUE(client->waitConnected());
        ASSERT_TRUE(waitUntil([&] { return upstreamManager()->loggedIn(); }));
    }
    void TearDown() override {
        client.reset();
        server.reset();
        upstream->stop();
    }
    pricewell::DataSourceManagerPtr upstreamManager() { return server->manager()->getDataSourceManager(10000); }
    bson::BSONObj stats(pricewell::QuoteReplayServer& s) {
        TestClient c(engine.io(), s.port());
        EXPECT_TRUE(c.waitConnected());
        return c.call("standinStats", bson::BSONObj());
    }
    long long active() { return stats(*upstream)["active"].numberLong(); }
    long long subscribes() { return stats(*upstream)["subscribes"].numberLong(); }
    // Only the platform can vary, so two calls with the same platform describe the same series.
    bson::BSONObj subscribeParams(int platform = 10000) {
        return BSON("platform_id" << platform << "market" << "SH" << "stock" << "600000" << "metaId" << 3000);
    }

    // Declared first and so destroyed last: the client runs on this engine's io.
    ClientEngine engine;
    std::unique_ptr<pricewell::QuoteReplayServer> upstream;
    std::unique_ptr<InProcessServer> server;
    std::unique_ptr<TestClient> client;
};

}  // namespace

TEST_F(Road, LoginChecksTheConfiguredCredentials) {
    // The login carries the digest of the password, not the plain text the upstream's credentials
    // were set with.
    bson::BSONObj ok = client->call("login", BSON("user" << "desk" << "pass" << pricewell::loginPasswordDigest("desk-password")));
    EXPECT_EQ(0, ok["result"].numberInt());
    EXPECT_EQ(bson::NumberLong, ok["time"].type());
    // The time is a 64-bit number without a remainder below 1000, for example 1700000000000 but
    // not 1700000000123.
    EXPECT_EQ(0, ok["time"].numberLong() % 1000);
    bson::BSONObj bad = client->call("login", BSON("user" << "desk" << "pass" << "wrong"));
    EXPECT_NE(0, bad["result"].numberInt());
    // Fields of the wrong type must give an ordinary answer with a non-zero result. An error
    // answer would make call() throw, as the reload calls in the test of malformed requests show.
    bson::BSONObj none = client->call("login", BSON("user" << 1 << "pass" << 2));
    EXPECT_NE(0, none["result"].numberInt());
}

TEST_F(Road, CachedListsAnswerAtOnceThenStockListStatus) {
    Recorder daily, dates;
    client->subscribe("requestByDaily", BSON("market" << "SH"), daily);
    ASSERT_TRUE(daily.waitFor(1));
    std::map<std::string, se::RPCStockCodeInfo> stocks = se::readStockList(daily.last());
    ASSERT_EQ(1u, stocks.size());
    EXPECT_EQ("浦发银行", stocks["600000"].name);
    // The count covers the client's whole life, hence 1 here and then 2 and 3 for the later
    // requests. Waiting for it also makes it certain that notes() isn't empty when back() is read.
    ASSERT_TRUE(waitUntil([&] { return client->notesNamed("stockListStatus") == 1; }));
    EXPECT_EQ(1, client->notes().back().second["status"].numberInt());

    client->subscribe("requestByCount", BSON("traderDate" << 0 << "market" << "SZ"), dates);
    ASSERT_TRUE(dates.waitFor(1));
    // The list comes for SZ although the subscription just before it was for SH: each request is
    // answered by its own market.
    EXPECT_EQ(5u, se::readTradeDateList(dates.last()).size());
    EXPECT_TRUE(waitUntil([&] { return client->notesNamed("stockListStatus") == 2; }));

    // A market nobody caches is asked of the upstream, and answered as it answers.
    Recorder other;
    client->subscribe("requestByDaily", BSON("market" << "SHO"), other);
    ASSERT_TRUE(other.waitFor(1));
    EXPECT_EQ("SHO", other.last()["market"].str());
    EXPECT_TRUE(waitUntil([&] { return client->notesNamed("stockListStatus") == 3; }));
}

TEST_F(Road, SubscriptionPushesQuotesAndStatus) {
    Recorder quotes, status;
    client->subscribe("subscribeByCount", subscribeParams(), quotes);
    // No burst has been sent yet, so this first push is the quote the upstream already had.
    ASSERT_TRUE(quotes.waitFor(1));
    bson::BSONObj d = quotes.last()["data"].embeddedObject();
    EXPECT_EQ("600000", d["m_strInstrumentID"].str());
    EXPECT_EQ("SH", d["m_strExchangeID"].str());
    EXPECT_DOUBLE_EQ(10.05, d["m_dLastPrice"].numberDouble());
    EXPECT_DOUBLE_EQ(10.05, d["m_dSettlementPrice"].numberDouble());
    EXPECT_DOUBLE_EQ(10.0, d["m_dPreSettlementPrice"].numberDouble());
    EXPECT_DOUBLE_EQ(10.0, d["m_dPreClosePrice"].numberDouble());
    EXPECT_EQ("浦发银行", d["m_strInstrumentName"].str());

    upstream->burst(3);  // two of the three lines are this instrument
    // One quote from the subscription and two from the burst make three. The price goes from 10.05
    // to 10.07 over those two, so checking the last one also shows that none is stale.
    ASSERT_TRUE(quotes.waitFor(3));
    EXPECT_DOUBLE_EQ(10.07, quotes.last()["data"]["m_dLastPrice"].numberDouble());

    // 1111 is served by the upstream of 10000.
    Recorder mapped;
    client->subscribe("subscribeByCount", subscribeParams(1111), mapped);
    EXPECT_TRUE(mapped.waitFor(1));

    client->subscribe("subscribeStatus", BSON("platform_id" << 10000), status);
    // Nothing changes the status in this test, so the push must be the state at the time of
    // subscribing.
    ASSERT_TRUE(status.waitFor(1));
    EXPECT_EQ(3, status.last()["status"].numberInt());
}

// Requests of one series share one upstream subscription; a request that joins has the
// latest quote at once. The same seq again replaces the earlier request (which would push on
// beside it under that seq); the upstream subscription ends with the series' last request.
TEST_F(Road, RepeatedSeqReplacesTheRequestAndOneSeriesSharesItsUpstream) {
    // A raw session lets the test choose the seq itself, which it needs in order to send the same
    // one twice.
    RawSession raw(server->port(), "127.0.0.1");
    ASSERT_TRUE(raw.open());
    const long long seq = 7;
    ASSERT_TRUE(raw.send(seq, net::PACKAGE_SUBSCRIBE, "subscribeByCount", subscribeParams()));
    // The first request's quote is read before the second request goes out, so the second one
    // meets a request that is already being served.
    ASSERT_TRUE(raw.nextAnswer().hasField("data"));
    ASSERT_TRUE(raw.send(seq, net::PACKAGE_SUBSCRIBE, "subscribeByCount", subscribeParams()));
    ASSERT_TRUE(raw.nextAnswer().hasField("data"));
    // Hides the fixture's member of the same name: from here to the end of the test, engine is the
    // quote engine of platform 10000.
    se::QSDataImpPtr engine = upstreamManager()->quoteEngine();
    EXPECT_TRUE(waitUntil([&] { return engine->requests() == 1; }));
    EXPECT_EQ(1u, engine->upstreamSubscriptions());

    Recorder other;
    client->subscribe("subscribeByCount", subscribeParams(), other);
    ASSERT_TRUE(other.waitFor(1));
    EXPECT_DOUBLE_EQ(10.05, other.last()["data"]["m_dLastPrice"].numberDouble());
    // One request is left of the two raw ones, and the client's makes two.
    EXPECT_EQ(2u, engine->requests());
    // Three requests have been made by now, yet the upstream was asked once.
    EXPECT_EQ(1, subscribes());
    EXPECT_EQ(1, active());

    // The seq in the body names the subscription to end, 7; the frame travels under a seq of its
    // own, 8.
    ASSERT_TRUE(raw.send(8, net::PACKAGE_REQUEST, "unsubscribe", BSON("platform_id" << 10000 << "seq" << seq)));
    EXPECT_TRUE(waitUntil([&] { return engine->requests() == 1; }));
    EXPECT_EQ(1, active());
    // The other request must still be fed after its neighbour has gone: its first quote and this
    // one make two.
    upstream->burst(1);
    EXPECT_TRUE(other.waitFor(2));
    // The last request ends through the loss of its connection, without an unsubscribe.
    client.reset();
    EXPECT_TRUE(waitUntil([&] { return active() == 0; }));
    // These need no wait: once the upstream has seen the subscription end, the engine must already
    // have dropped its own records.
    EXPECT_EQ(0u, engine->requests());
    EXPECT_EQ(0u, engine->upstreamSubscriptions());
}

TEST_F(Road, ServiceNotReadyTwiceWithinASecondResubscribesOnce) {
    Recorder quotes;
    client->subscribe("subscribeByCount", BSON("platform_id" << 10000 << "market" << "SH" << "stock" << "600000"
                                                              << "model" << 1),
                      quotes);
    ASSERT_TRUE(quotes.waitFor(1));
    EXPECT_TRUE(quotes.last().hasField("Z"));  // the compressed model
    const long long before = subscribes();
    quoter::ConnectionInfo entry;
    // The notice has to name the address now in use, or it is ignored, as the end of this test
    // shows.
    entry.addrs.push_back(upstreamManager()->clientSet()->getKey());
    // The two notices carry the result as a 32-bit and as a 64-bit number. Together they may cause
    // one re-subscription only, so the count must end at before + 1, not before + 2.
    upstreamManager()->onNotification("serviceNotReady", BSON("result" << 5), entry);
    upstreamManager()->onNotification("serviceNotReady", BSON("result" << 5LL), entry);
    // Lets the work queued by both notices finish, so that a second re-subscription would have
    // been set off before the counts are read.
    server->manager()->drainStrand();
    EXPECT_TRUE(waitUntil([&] { return subscribes() == before + 1; }));
    EXPECT_TRUE(waitUntil([&] { return active() == 1; }));
    EXPECT_EQ(1u, upstreamManager()->quoteEngine()->requests());
    // The client keeps the model it asked for.
    const std::size_t had = quotes.count();
    // The count is taken before the burst, so the wait below can't be met by a quote that came
    // earlier.
    upstream->burst(1);
    ASSERT_TRUE(quotes.waitFor(had + 1));
    EXPECT_TRUE(quotes.last().hasField("Z"));
    // Another result or another client's notification asks for nothing.
    upstreamManager()->onNotification("serviceNotReady", BSON("result" << 4), entry);
    quoter::ConnectionInfo other;
    other.addrs.push_back("127.0.0.1:1");
    upstreamManager()->onNotification("serviceNotReady", BSON("result" << 6), other);
    // There is no event to wait for when nothing should happen. Without the drain the check could
    // pass just because the work hadn't run yet.
    server->manager()->drainStrand();
    EXPECT_EQ(before + 1, subscribes());
}

// Quotes stopped (a market of no fixed hours, so trading at any time): the subscriptions are
// asked for again and the watch goes on; after a second silent period another upstream
// serves, as after a login, and the client's pushes come from it.
TEST_F(Road, QuotesStoppedResubscribeThenSwitchTheUpstream) {
    pricewell::QuoteReplayServer second(sampleQuotes(), 0, 0);
    second.setCredentials("desk", "desk-password");
    second.start();
    Recorder quotes;
    client->subscribe("subscribeByCount", subscribeParams(), quotes);
    ASSERT_TRUE(quotes.waitFor(1));
    const long long before = subscribes();
    // The first silent period, reported by hand so that the test needn't sit through a real one.
    upstreamManager()->onDataNotArrived(se::DataHelper::EVENT_NO_DATA, "WP", 1, 30);
    server->manager()->drainStrand();
    EXPECT_TRUE(waitUntil([&] { return subscribes() == before + 1; }));
    EXPECT_TRUE(waitUntil([&] { return active() == 1; }));
    EXPECT_TRUE(upstreamManager()->clientSet()->timerStarted());

    const std::string secondAddress = "127.0.0.1:" + std::to_string(second.port());
    // The entries are for pid 1111 and still reach the manager of 10000, which serves that
    // platform.
    auto entry = [](const std::string& address) {
        return BSON("pid" << 1111 << "investorId" << "desk" << "password" << "desk-password" << "addrs"
                          << BSON_ARRAY(address));
    };
    // Lists the current upstream along with the second, so the reload adds a choice without taking
    // away the one in use.
    bson::BSONObj done = client->call(
        "reload", BSON("infos" << BSON_ARRAY(entry("127.0.0.1:" + std::to_string(upstream->port())) << entry(secondAddress))));
    EXPECT_EQ("1", done["success"].str());
    // The second upstream must be usable before the next silence is reported, or there would be
    // nothing to switch to.
    ASSERT_TRUE(waitUntil([&] {
        return upstreamManager()->clientSet()->clientStatus(secondAddress) == se::DataHelper::STATUS_USABLE;
    }));
    upstreamManager()->onDataNotArrived(se::DataHelper::EVENT_NO_DATA, "WP", 2, 30);
    // Checked without a wait, so the new address must be chosen within the call above. Moving the
    // subscriptions takes longer and is waited for below.
    EXPECT_EQ(secondAddress, upstreamManager()->clientSet()->getKey());
    EXPECT_TRUE(waitUntil([&] { return stats(second)["active"].numberLong() == 1; }));
    // The old upstream must be released as well, or the client would be fed from both.
    EXPECT_TRUE(waitUntil([&] { return active() == 0; }));
    const std::size_t had = quotes.count();
    second.burst(1);
    EXPECT_TRUE(quotes.waitFor(had + 1));
    second.stop();
}

TEST_F(Road, ClosingTheClientCancelsItsUpstreamRequestsAndStatusSubscription) {
    Recorder quotes, status;
    client->subscribe("subscribeByCount", subscribeParams(), quotes);
    client->subscribe("subscribeStatus", BSON("platform_id" << 10000), status);
    ASSERT_TRUE(quotes.waitFor(1));
    ASSERT_TRUE(status.waitFor(1));
    // Fixes the starting point: without a registered subscriber, the later wait for zero would
    // prove nothing.
    ASSERT_EQ(1u, upstreamManager()->statusSubscribers());
    // Closing is all the client does; it sends no unsubscribe. The upstream subscription, the
    // status subscriber and the connection's records are cleared separately, hence three waits.
    client.reset();
    EXPECT_TRUE(waitUntil([&] { return active() == 0; }));
    EXPECT_TRUE(waitUntil([&] { return upstreamManager()->statusSubscribers() == 0; }));
    EXPECT_TRUE(waitUntil([&] { return server->manager()->connectionsWithRecords() == 0; }));
}

TEST_F(Road, ReloadFromLoopbackSwitchesTheUpstreamAndOthersAreRefused) {
    pricewell::QuoteReplayServer second(sampleQuotes(), 0, 0);
    second.start();
    Recorder quotes;
    client->subscribe("subscribeByCount", subscribeParams(), quotes);
    ASSERT_TRUE(quotes.waitFor(1));
    const bson::BSONObj infos =
        BSON("infos" << BSON_ARRAY(BSON("pid" << 1111 << "investorId" << "desk" << "password" << "desk-password"
                                              << "addrs" << BSON_ARRAY("127.0.0.1:" + std::to_string(second.port())))));
    // From another address: refused, nothing changes.
    bson::BSONObj refused = rawCall(server->port(), "127.0.0.2", "reload", infos);
    EXPECT_EQ("0", refused["success"].str());
    bson::BSONObj refusedConfig = rawCall(server->port(), "127.0.0.10", "reloadConfig", infos);
    EXPECT_EQ("0", refusedConfig["success"].str());
    // Both refusals must come before any effect: the address list is as it was, and the second
    // upstream has had no subscription.
    EXPECT_EQ(1u, upstreamManager()->clientSet()->addresses().size());
    EXPECT_EQ(0, stats(second)["subscribes"].numberLong());

    bson::BSONObj done = client->call("reload", infos);
    EXPECT_EQ("1", done["success"].str());
    // The client doesn't subscribe again; the server carries its subscription over to the new
    // upstream.
    EXPECT_TRUE(waitUntil([&] { return stats(second)["active"].numberLong() == 1; }));
    EXPECT_EQ("127.0.0.1:" + std::to_string(second.port()), upstreamManager()->clientSet()->getKey());
    const std::size_t had = quotes.count();
    second.burst(1);
    EXPECT_TRUE(quotes.waitFor(had + 1));  // a quote of the new upstream
    second.stop();
}

// A status subscription of a mapped platform, as one frame a peer wrote, and a login after it,
// on many connections one after another (each closed): every one is answered, the status
// first, and the places of the closed connections are given back.
TEST_F(Road, StatusFrameThenLoginIsAnsweredOnEveryFreshConnection) {
    const unsigned char statusFrame[] = {
        0x5c, 0x00, 0x00, 0x00, 0x12, 0x73, 0x65, 0x71, 0x00, 0x06, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10,
        0x6b, 0x69, 0x6e, 0x64, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x6e, 0x61, 0x6d, 0x65, 0x00, 0x10, 0x00, 0x00,
        0x00, 0x73, 0x75, 0x62, 0x73, 0x63, 0x72, 0x69, 0x62, 0x65, 0x53, 0x74, 0x61, 0x74, 0x75, 0x73, 0x00, 0x10,
        0x6d, 0x6f, 0x64, 0x65, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03, 0x62, 0x6f, 0x64, 0x79, 0x00, 0x16, 0x00, 0x00,
        0x00, 0x10, 0x70, 0x6c, 0x61, 0x74, 0x66, 0x6f, 0x72, 0x6d, 0x5f, 0x69, 0x64, 0x00, 0x57, 0x04, 0x00, 0x00,
        0x00, 0x00};
    // The length is given because the bytes contain zeros; built from the pointer alone, the
    // string would end at the first of them.
    const std::string bytes(reinterpret_cast<const char*>(statusFrame), sizeof statusFrame);
    const int kConnections = 600;
    // The session lives for one round, so its connection closes before the next one opens. The
    // round number is added to each check to show where a failure came.
    for (int i = 0; i < kConnections; ++i) {
        RawSession raw(server->port(), "127.0.0.1");
        ASSERT_TRUE(raw.open()) << i;
        ASSERT_TRUE(raw.sendBytes(bytes)) << i;
        // Sent without waiting for the status answer, so both requests can be on their way
        // together. The seq, 1099511627776, doesn't fit in 32 bits.
        ASSERT_TRUE(raw.send(1LL << 40, net::PACKAGE_REQUEST, "login", BSON("user" << "desk" << "pass" << "x"))) << i;
        ASSERT_EQ(3, raw.nextAnswer()["status"].numberInt()) << i;
        // The password is wrong on purpose or not, it makes no difference here: having a result
        // field is enough, whatever its value.
        ASSERT_TRUE(raw.nextAnswer().hasField("result")) << i;
    }
    EXPECT_TRUE(waitUntil([&] { return upstreamManager()->statusSubscribers() == 0; }));
    // Closing is noticed some time after the peer has gone, so the count is polled.
    EXPECT_TRUE(waitUntil([&] { return server->app().server()->connections().size() == 1; }));  // the fixture's client
}

TEST_F(Road, MalformedRequestsGetNoCrashAndTheServerServesOn) {
    const char* functions[] = {"login", "requestByCount", "unRequest", "requestByDaily", "requestTradedatelist",
                               "subscribeByCount", "unsubscribe", "subscribeStatus", "subscribeQuotesMirror",
                               "unsubscribeQuotesMirror", "reloadConfig", "reload"};
    // The bodies cover missing fields, wrong types, empty strings, fractions, negative numbers,
    // lists of mixed content and 1e300, which no 64-bit integer can hold.
    const bson::BSONObj bad[] = {
        bson::BSONObj(),
        BSON("platform_id" << "x" << "market" << 5 << "stock" << BSON_ARRAY(1) << "seq" << "y"),
        BSON("platform_id" << 10000 << "market" << "" << "stock" << "" << "metaId" << 1.5 << "traderDate" << true),
        BSON("platform_id" << 10000LL << "infos" << BSON_ARRAY(1 << "a" << BSON("addrs" << 3) << BSON("pid" << "p"))),
        BSON("infos" << "notalist" << "seq" << 1e300 << "count" << -1 << "meta" << 7),
    };
    // Twelve functions with five bodies each make 60 requests, sent one after another without
    // looking at the answers.
    for (const char* f : functions)
        for (const bson::BSONObj& p : bad) client->send(f, p);
    // A wrong connection entry is the caller's error: told, and the upstream stays.
    EXPECT_THROW(client->call("reload", BSON("infos" << BSON_ARRAY(BSON("pid" << 10000 << "addrs" << 3)))), bson::BSONObj);
    // Here the list holds a bare number where an entry should be; above, it was an entry whose
    // addrs is no list.
    EXPECT_THROW(client->call("reloadConfig", BSON("platform_id" << 10000 << "infos" << BSON_ARRAY(1))), bson::BSONObj);
    EXPECT_EQ(1u, upstreamManager()->clientSet()->addresses().size());
    // Still serving, and still answering well-formed calls on the same connection.
    bson::BSONObj ok = client->call("login", BSON("user" << "desk" << "pass" << pricewell::loginPasswordDigest("desk-password")));
    // The connection that carried all the malformed requests must still work, so no new one is
    // opened.
    EXPECT_EQ(0, ok["result"].numberInt());
    Recorder quotes;
    client->subscribe("subscribeByCount", subscribeParams(), quotes);
    EXPECT_TRUE(quotes.waitFor(1));
}

TEST(RoadMany, AThousandClientsConnectAndSubscribeAtOnce) {
    ClientEngine engine;
    pricewell::QuoteReplayServer upstream(sampleQuotes(), 0, 0);
    upstream.start();
    InProcessServer server(serverConfig(upstream.port()));
    ASSERT_TRUE(server.waitServing());
    ASSERT_TRUE(waitUntil([&] { return server.manager()->getDataSourceManager(10000)->loggedIn(); }));
    const int kClients = 1000;
    // Held by pointer, so growing the vectors never moves a client or a recorder; a subscription
    // is given its recorder by reference.
    std::vector<std::unique_ptr<TestClient>> clients;
    std::vector<std::unique_ptr<Recorder>> recorders;
    // All clients are made before the first is waited for, so that their connections overlap.
    for (int i = 0; i < kClients; ++i) {
        clients.emplace_back(new TestClient(engine.io(), server.port()));
        recorders.emplace_back(new Recorder);
    }
    for (int i = 0; i < kClients; ++i) {
        ASSERT_TRUE(clients[i]->waitConnected()) << i;
        clients[i]->subscribe("subscribeByCount", BSON("platform_id" << 10000 << "market" << "SH" << "stock" << "600000"),
                              *recorders[i]);
    }
    // Each has its first quote.
    int served = 0;
    // Counted afresh on each poll. The counter lives outside the lambda so that the failure
    // message can tell how far it got, such as "997 of 1000 served".
    EXPECT_TRUE(waitUntil(
        [&] {
            served = 0;
            for (const auto& r : recorders) served += r->count() >= 1;
            return served == kClients;
        },
        std::chrono::minutes(3)))
        << served << " of " << kClients << " served";
    // The recorders are still alive here, so a push that arrives while the clients are closing has
    // somewhere to go.
    clients.clear();
    EXPECT_TRUE(waitUntil([&] { return server.manager()->connectionsWithRecords() == 0; }));
    upstream.stop();
}

// Local data: the lists the upstream answered are kept, and a later start serves them before
// any upstream answers; a kept file that is no document is left unused; without local data
// nothing is kept.
TEST(DataCentreLocalData, KeptListsServeTheNextStart) {
    ClientEngine engine;
    pricewell::QuoteReplayServer upstream(sampleQuotes(), 0, 0);
    upstream.start();
    testsupport::ScratchDir dir("pricewell-local");
    // One full run of a data centre against the upstream: connect, fetch the lists, close. What
    // outlasts it is whatever was written under the path, and that is what the test looks at.
    auto fetch = [&](int local, const std::string& path) {
        se::DataCenterPtr center(new se::DataCenter);
        net::RPCClientPtr client(new net::RPCClient(engine.io(), "127.0.0.1", upstream.port()));
        // The local data settings come before init(), which is where a start reads kept lists, as
        // the restarted centre below shows.
        center->setUseLocalData(local);
        center->setAppDataPath(path);
        center->setRPCClient(client);
        center->init(true);
        auto ready = connectTold(*client);
        EXPECT_TRUE(waitUntil([&] { return ready->load(); }));
        // No server stands around the centre here, so the test reports the connection itself, once
        // the client is up.
        center->onConnected(bson::BSONObj(), bson::BSONObj(), client->remoteAddress());
        EXPECT_TRUE(waitUntil([&] { return center->isAllReady(); }));
        client->close();
    };
    // The fetch succeeds in this mode too; only the keeping must be missing.
    fetch(0, dir.file("off"));
    EXPECT_FALSE(boost::filesystem::exists(dir.file("off/quotelists")));
    fetch(1, dir.path());
    ASSERT_TRUE(boost::filesystem::exists(dir.file("quotelists/SH.stocks.bson")));

    // This centre gets no client at all, so whatever it can answer comes from the files.
    se::DataCenter restarted;
    restarted.setUseLocalData(1);
    restarted.setAppDataPath(dir.path());
    restarted.init(true);
    // An empty text means that nothing is awaited: the kept lists alone make the centre ready.
    EXPECT_EQ("", restarted.waitingFor());
    EXPECT_FALSE(restarted.getFromNet());
    EXPECT_EQ("浦发银行", restarted.getStockCodeInfo("SH", "600000").name);
    EXPECT_EQ(5u, restarted.getTraderDateList("SZ").size());

    // The stream is a temporary, closed at the end of the statement, so the spoilt content is in
    // the file before the next centre reads it.
    std::ofstream(dir.file("quotelists/SZ.dates.bson"), std::ios::trunc) << "not a document";
    se::DataCenter broken;
    broken.setUseLocalData(1);
    broken.setAppDataPath(dir.path());
    broken.init(true);
    // Only the days of SZ are named as lacking: one spoilt file doesn't cost the centre its other
    // lists.
    EXPECT_EQ("a connection to the upstream quote service, then the trading days of SZ", broken.waitingFor());
    upstream.stop();
}
