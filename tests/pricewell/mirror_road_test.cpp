// The whole-market mirrors of an upstream platform through the quote server: with
// [app] subFromWholeQuoter=1 a "subscribeQuotesMirror" client gets the market's snapshot,
// then the increments of the periodic send.
#include <gtest/gtest.h>

#include "PricewellKit.h"
#include "Pricewell/mirror/MirrorMgr.h"
#include "mirror/MirrorKit.h"

using namespace pwtest;

namespace {

std::string mirroredConfig(int upstreamPort) {
    std::string text = serverConfig(upstreamPort);
    const std::string app = "[app]\n";
    text.insert(text.find(app) + app.size(), "subFromWholeQuoter=1\n");
    return text;
}

TEST(MirrorRoad, SubscriberGetsTheSnapshotAndThePeriodsIncrements) {
    ClientEngine engine;
    pricewell::QuoteReplayServer upstream(sampleQuotes(), 0, 0);
    upstream.setCredentials("desk", "desk-password");
    upstream.start();
    {
        InProcessServer server(mirroredConfig(upstream.port()));
        ASSERT_TRUE(server.waitServing());
        pricewell::DataSourceManagerPtr up = server.manager()->getDataSourceManager(10000);
        ASSERT_TRUE(up && up->mirrors());
        TestClient client(engine.io(), server.port());
        ASSERT_TRUE(client.waitConnected());

        Recorder mirror, unknown;
        client.subscribe("subscribeQuotesMirror", BSON("platform_id" << 10000 << "market" << "SH"), mirror);
        ASSERT_TRUE(mirror.waitFor(1));
        const bson::BSONObj envelope = mirror.docs()[0];
        EXPECT_EQ(1, envelope.getIntField("T"));
        const bson::BSONObj snapshot = mirrorkit::openEnvelope(envelope);
        EXPECT_EQ((std::vector<std::string>{"F", "C"}), mirrorkit::fieldNames(snapshot));
        const bson::BSONObj columns = snapshot.getObjectField("C").getOwned();
        EXPECT_EQ(16u, mirrorkit::fieldNames(columns).size());  // "SIZE" and 15 columns
        EXPECT_EQ((std::vector<int32_t>{600000}), mirrorkit::column(columns, "I"));

        // Whole-market quotes of the upstream go out with the next period's increment.
        auto quote = boost::make_shared<quoter::QuoterAllData>();
        quote->last = 10.09;
        up->mirrors()->onQuoterData("SH", {{"600000", quote}});
        ASSERT_TRUE(mirror.waitFor(2));
        const bson::BSONObj inc = mirrorkit::openEnvelope(mirror.docs()[1]).getObjectField("C").getOwned();
        EXPECT_EQ(1, inc.getIntField("SIZE"));
        EXPECT_EQ(9u, mirrorkit::fieldNames(inc).size());

        client.subscribe("subscribeQuotesMirror", BSON("platform_id" << 10000 << "market" << "XX"), unknown);
        ASSERT_TRUE(waitUntil([&] { return unknown.errors().size() == 1; }));
        EXPECT_EQ(std::string("market is not support"), unknown.errors()[0].getStringField("error"));
    }
    upstream.stop();
}

}  // namespace
