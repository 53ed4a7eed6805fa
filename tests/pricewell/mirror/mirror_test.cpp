#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "MirrorKit.h"
#include "Pricewell/MarketCodes.h"
#include "Pricewell/mirror/MirrorMgr.h"
#include "Pricewell/mirror/MirrorRecords.h"
#include "RpcFixture.h"
#include "feedline/DataCenter.h"
#include "feedline/QuoteLists.h"
#include "support/LogLineCapture.h"
#include "toolbox/Clock.h"
#include "toolbox/Configuration.h"
#include "toolbox/DateTime.h"

namespace {

using V = std::vector<int32_t>;
using Names = std::vector<std::string>;

se::RPCStockCodeInfo stock(const std::string& code, double preClose, double tick) {
    se::RPCStockCodeInfo s;
    s.code = code;
    s.preClose = preClose;
    s.priceTick = tick;
    return s;
}

// Mirrors of "SH" and "SF" over a data centre of their own, served to loopback clients that
// subscribe with "subscribeQuotesMirror" {"market", "type"}.
class MirrorTest : public wiretest::RpcFixture {
protected:
    void SetUp() override {
        RpcFixture::SetUp();
        setStocks("SH", {stock("600000", 10.0, 0.01), stock("600001", 5.5, 0.01)});
        setStocks("SF", {stock("cu2601", 70000, 10), stock("zn2601", 22000, 5)});
        m_mgr.reset(new quoter::CMirrorMgr(m_center));
        m_mgr->setMarkets({"SH", "SF"});
        m_mgr->createMirrors();
        net::RPCFuncTable table;
        table["subscribeQuotesMirror"] = [this](const bson::BSONObj& p, long long seq, const net::NetConnectionPtr& c) {
            {
                std::lock_guard<std::mutex> lock(m_connMutex);
                m_lastConn = c;
            }
            m_mgr->subscribe(pricewell::stringField(p, "market"), seq, c,
                             static_cast<int>(pricewell::intField(p, "type", 1)));
            return bson::BSONObj();
        };
        table["unsubscribeQuotesMirror"] = [this](const bson::BSONObj& p, long long, const net::NetConnectionPtr& c) {
            m_mgr->unsubscribe(pricewell::intField(p, "seq", 0), c);
            return bson::BSONObj();
        };
        startServer(table);
    }
    void TearDown() override {
        m_mgr->stop();
        utils::clearTestTime();
        RpcFixture::TearDown();
    }

    void setStocks(const std::string& market, const std::vector<se::RPCStockCodeInfo>& stocks) {
        m_center->setLists(market, se::makeTradeDateList(market, {20261228}), se::makeStockList(market, stocks));
    }
    void start() {
        m_mgr->start();
        for (const char* m : {"SH", "SF"}) mirror(m)->runOnWorker([] {});
    }
    quoter::CMirrorPtr mirror(const std::string& market) { return m_mgr->mirror(market); }

    // A subscription of a client of its own; its calls are the documents it was sent.
    wiretest::Collector subscribe(const std::string& market, int type = 1, long long* seq = nullptr) {
        wiretest::Collector c;
        const long long s = connectedClient()->emitSubscribe("subscribeQuotesMirror",
                                                             BSON("market" << market << "type" << type), c.handler());
        if (seq) *seq = s;
        return c;
    }
    static bson::BSONObj opened(const wiretest::Collector& c, std::size_t i) {
        return mirrorkit::openEnvelope(c.calls().at(i).result);
    }
    // One object of an opened document, owning its bytes.
    static bson::BSONObj part(const wiretest::Collector& c, std::size_t i, const char* field) {
        return opened(c, i).getObjectField(field).getOwned();
    }

    zavodurez::CPriceDataPtr futuresQuote(double last, double low) {
        zavodurez::CPriceDataPtr q(new zavodurez::CPriceData);
        q->m_strTradingDay = "20261228";
        q->m_strUpdateTime = "09:30:00";
        q->m_dLastPrice = last;
        q->m_dOpenPrice = last;
        q->m_dHighestPrice = last;
        q->m_dLowestPrice = low;
        q->m_nVolume = 10;
        q->m_dTurnover = last * 10;
        return q;
    }

    // The connection of the latest subscription (written on the server's threads).
    net::NetConnectionPtr lastConn() {
        std::lock_guard<std::mutex> lock(m_connMutex);
        return m_lastConn;
    }

    se::DataCenterPtr m_center{new se::DataCenter};
    quoter::CMirrorMgrPtr m_mgr;
    std::mutex m_connMutex;
    net::NetConnectionPtr m_lastConn;
};

TEST_F(MirrorTest, SubscriberGetsTheSnapshotThenIncrementsOfWhatChanged) {
    start();
    wiretest::Collector sub = subscribe("SH");
    ASSERT_TRUE(sub.waitFor(1));
    const bson::BSONObj envelope = sub.calls()[0].result;
    EXPECT_EQ((Names{"B", "T"}), mirrorkit::fieldNames(envelope));
    EXPECT_EQ(1, envelope.getIntField("T"));
    const bson::BSONObj snapshot = opened(sub, 0);
    EXPECT_EQ((Names{"F", "C"}), mirrorkit::fieldNames(snapshot));
    const bson::BSONObj columns = snapshot.getObjectField("C");
    EXPECT_EQ(16u, mirrorkit::fieldNames(columns).size());
    EXPECT_EQ((V{600000, 600001}), mirrorkit::column(columns, "I"));
    EXPECT_EQ((V{1000, 550}), mirrorkit::column(columns, "a"));
    EXPECT_EQ((V{600000, 600001}), mirrorkit::column(snapshot.getObjectField("F"), "S"));

    // Two quotes of one instrument in one period: one row, from the stored state to the newest.
    auto first = boost::make_shared<quoter::QuoterAllData>();
    first->timeMs = 1766885400000LL;
    first->last = first->low = 10.02;
    auto second = boost::make_shared<quoter::QuoterAllData>(*first);
    second->last = 10.05;
    second->low = 9.98;
    m_mgr->onQuoterData("SH", {{"600000", first}});
    m_mgr->onQuoterData("SH", {{"600000", second}});
    mirror("SH")->sendNow();
    ASSERT_TRUE(sub.waitFor(2));
    const bson::BSONObj inc = opened(sub, 1);
    EXPECT_EQ((Names{"C"}), mirrorkit::fieldNames(inc));
    const bson::BSONObj c = inc.getObjectField("C");
    EXPECT_EQ((Names{"SIZE", "1", "3", "8", "G1", "G2", "I", "b", "e"}), mirrorkit::fieldNames(c));
    EXPECT_EQ(1, c.getIntField("SIZE"));
    EXPECT_EQ((V{600000}), mirrorkit::column(c, "I"));
    const V prices = mirrorkit::column(c, "8");
    ASSERT_EQ(15u, prices.size());
    EXPECT_EQ(1000 - 998, prices[3]) << "the low enters as old minus new";
    EXPECT_EQ(1005 - 1000, prices[4]);

    // A period without quotes sends nothing: the next document is the next change.
    mirror("SH")->sendNow();
    auto third = boost::make_shared<quoter::QuoterAllData>(*second);
    third->last = 10.06;
    m_mgr->onQuoterData("SH", {{"600001", third}});
    mirror("SH")->sendNow();
    ASSERT_TRUE(sub.waitFor(3));
    EXPECT_EQ((V{600001}), mirrorkit::column(part(sub, 2, "C"), "I"));
    mirror("SH")->runOnWorker([] {});
    EXPECT_EQ(3u, sub.size());
}

TEST_F(MirrorTest, QuotesOfTheRecordKindReachTheMarketOfTheirExchange) {
    start();
    wiretest::Collector sub = subscribe("SF");
    ASSERT_TRUE(sub.waitFor(1));
    const bson::BSONObj stocks = part(sub, 0, "F");
    EXPECT_EQ((V{0, 1}), mirrorkit::column(stocks, "I")) << "other markets number their codes in order";
    EXPECT_EQ(std::string("zn2601"), stocks.getObjectField("S").getStringField("1"));

    m_mgr->onRealQuote("SHFE", "zn2601", futuresQuote(22100, 21900));
    m_mgr->onRealQuote("SHFE", "not-listed", futuresQuote(1, 1));
    m_mgr->onRealQuote("NOWHERE", "zn2601", futuresQuote(1, 1));
    mirror("SF")->sendNow();
    ASSERT_TRUE(sub.waitFor(2));
    const bson::BSONObj c = part(sub, 1, "C");
    EXPECT_EQ((V{1}), mirrorkit::column(c, "I"));
    EXPECT_EQ((V{10}), mirrorkit::column(c, "1"));
    EXPECT_EQ(4400 - 4380, mirrorkit::column(c, "8").at(3));
}

TEST_F(MirrorTest, SubscriptionsBeforeTheMirrorIsCompleteWaitForIt) {
    wiretest::Collector a = subscribe("SH");
    wiretest::Collector b = subscribe("SH");
    ASSERT_TRUE(testsupport::waitUntil([&] { return lastConn() != nullptr; }));
    EXPECT_EQ(0u, a.size());
    start();
    ASSERT_TRUE(a.waitFor(1));
    ASSERT_TRUE(b.waitFor(1));
    EXPECT_EQ(2, part(a, 0, "C").getIntField("SIZE"));
}

TEST_F(MirrorTest, RepeatedUnknownAndCancelledSubscriptions) {
    start();
    long long seq = 0;
    wiretest::Collector sub = subscribe("SH", 1, &seq);
    ASSERT_TRUE(sub.waitFor(1));
    const net::NetConnectionPtr conn = lastConn();
    // The same number again on its connection: a second snapshot, one set of increments.
    mirror("SH")->subscribe(seq, conn, quoter::MIRROR_LZMA);
    ASSERT_TRUE(sub.waitFor(2));
    EXPECT_EQ(1u, mirror("SH")->subscriberCount());
    auto q = boost::make_shared<quoter::QuoterAllData>();
    q->last = 10.1;
    m_mgr->onQuoterData("SH", {{"600000", q}});
    mirror("SH")->sendNow();
    ASSERT_TRUE(sub.waitFor(3));
    EXPECT_EQ(1, sub.calls()[2].result.getIntField("T")) << "the first type stays";
    mirror("SH")->runOnWorker([] {});
    EXPECT_EQ(3u, sub.size());

    wiretest::Collector none = subscribe("SZ");
    ASSERT_TRUE(none.waitFor(1));
    EXPECT_FALSE(none.calls()[0].ok());
    EXPECT_EQ(std::string("market is not support"), none.calls()[0].error.getStringField("error"));

    // An unsubscription of a number not yet taken in drops it when it comes.
    m_mgr->unsubscribe(seq + 1000, conn);
    mirror("SH")->subscribe(seq + 1000, conn, 1);
    mirror("SH")->runOnWorker([] {});
    EXPECT_EQ(1u, mirror("SH")->subscriberCount());

    m_mgr->removeConnection(conn);
    EXPECT_EQ(0u, mirror("SH")->subscriberCount());
}

TEST_F(MirrorTest, EnvelopesAreBuiltOnlyForTheTypesSubscribed) {
    start();
    testsupport::ScopedLogCapture log(utils::LOG_LEVEL_INFO);
    wiretest::Collector odd = subscribe("SH", 3);
    wiretest::Collector zlib = subscribe("SH", quoter::MIRROR_ZLIB);
    ASSERT_TRUE(zlib.waitFor(1));
    auto q = boost::make_shared<quoter::QuoterAllData>();
    q->last = 10.1;
    m_mgr->onQuoterData("SH", {{"600000", q}});
    mirror("SH")->sendNow();
    ASSERT_TRUE(zlib.waitFor(2));
    EXPECT_EQ(1, log.count("lzmasize = 5, count = 1")) << "no LZMA envelope without an LZMA subscriber";
    EXPECT_EQ(1, log.count("[mirror] snapshot not compressed"));
    EXPECT_EQ(0u, odd.size()) << "a type that cannot be compressed gets nothing";
}

TEST_F(MirrorTest, EachSubscriberGetsItsOwnCompressionOfOneIncrement) {
    start();
    wiretest::Collector zlib = subscribe("SH", quoter::MIRROR_ZLIB);
    wiretest::Collector lzma = subscribe("SH", quoter::MIRROR_LZMA);
    ASSERT_TRUE(zlib.waitFor(1));
    ASSERT_TRUE(lzma.waitFor(1));
    EXPECT_EQ(2, lzma.calls()[0].result.getIntField("T"));
    auto q = boost::make_shared<quoter::QuoterAllData>();
    q->last = 10.1;
    m_mgr->onQuoterData("SH", {{"600001", q}});
    mirror("SH")->sendNow();
    ASSERT_TRUE(zlib.waitFor(2));
    ASSERT_TRUE(lzma.waitFor(2));
    EXPECT_EQ(2, lzma.calls()[1].result.getIntField("T"));
    EXPECT_EQ(0, opened(lzma, 1).woCompare(opened(zlib, 1)));
}

TEST_F(MirrorTest, ZeroTimeStaysZero) {
    start();
    wiretest::Collector sub = subscribe("SH");
    ASSERT_TRUE(sub.waitFor(1));
    auto timed = boost::make_shared<quoter::QuoterAllData>();
    timed->timeMs = 1766885400123LL;
    timed->last = 10.1;
    auto untimed = boost::make_shared<quoter::QuoterAllData>();
    untimed->last = 5.6;
    m_mgr->onQuoterData("SH", {{"600000", timed}, {"600001", untimed}});
    mirror("SH")->sendNow();
    ASSERT_TRUE(sub.waitFor(2));
    const bson::BSONObj c = part(sub, 1, "C");
    EXPECT_EQ((V{1766885400, 0}), mirrorkit::column(c, "G1"));
    EXPECT_EQ((V{123, 0}), mirrorkit::column(c, "G2"));
    bson::BSONObj snapshot;
    mirror("SH")->runOnWorker([&] { snapshot = mirror("SH")->buildSnapshot(); });
    EXPECT_EQ((V{1766885400, 0}), mirrorkit::column(snapshot.getObjectField("C"), "G1"));
}

int64_t exchangeTimeMs(int hhmmss) { return utils::d8_datetimeToSecond(20261228, hhmmss) * 1000; }

TEST_F(MirrorTest, ReinitialisationBeforeTheOpenMovesIdsAndSendsANewSnapshot) {
    start();
    wiretest::Collector sub = subscribe("SF");
    ASSERT_TRUE(sub.waitFor(1));
    auto config = boost::make_shared<utils::Configuration>();
    setStocks("SF", {stock("al2601", 19000, 5), stock("cu2601", 70000, 10), stock("zn2601", 22000, 5)});

    utils::setTestTime(exchangeTimeMs(92500));
    m_mgr->onMarketInit("SF", config);
    mirror("SF")->runOnWorker([] {});
    EXPECT_EQ(1u, sub.size()) << "at 09:25:00 the list is not read again";

    utils::setTestTime(exchangeTimeMs(92459));
    m_mgr->onMarketInit("SF", config);
    ASSERT_TRUE(sub.waitFor(2)) << "ids behind the new code moved: a new image first";
    const bson::BSONObj stocks = part(sub, 1, "F");
    EXPECT_EQ((V{0, 1, 2}), mirrorkit::column(stocks, "I"));
    EXPECT_EQ(std::string("al2601"), stocks.getObjectField("S").getStringField("0"));
    EXPECT_TRUE(mirror("SF")->ready());

    // An instrument that left takes its waiting change with it.
    m_mgr->onRealQuote("SHFE", "zn2601", futuresQuote(22100, 21900));
    mirror("SF")->runOnWorker([] {});
    setStocks("SF", {stock("al2601", 19000, 5), stock("cu2601", 70000, 10)});
    m_mgr->onMarketInit("SF", config);
    ASSERT_TRUE(sub.waitFor(3));
    EXPECT_EQ(2, part(sub, 2, "C").getIntField("SIZE"));
    mirror("SF")->sendNow();
    mirror("SF")->runOnWorker([] {});
    EXPECT_EQ(3u, sub.size()) << "no increment of an instrument the mirror no longer has";
}

}  // namespace
