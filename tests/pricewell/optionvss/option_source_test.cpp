// The option source: its date-keyed cache, what it publishes, the answers from the cache,
// reloads of its pool and the pool's combined status, with the gateway stand-in in process.
#include <boost/make_shared.hpp>

#include "SourcesKit.h"
#include "Pricewell/optionvss/OptionVss.h"
#include "Pricewell/standin/OptionGatewayServer.h"
#include "support/LogLineCapture.h"
#include "toolbox/Clock.h"
#include "toolbox/DateTime.h"

namespace {

using mdquoter::optionvss::OptionVss;
using mdquoter::optionvss::OptionClientPtr;
using mdquoter::optionvss::DepthPtr;

// Drives an option source in process: records go in through onResponse and the tests read back
// what a recording manager collected. The fixture builds manager and module over a data centre
// with one call and one put, and feed() runs a record through the worker and then the delivery
// queue, so a test can check right after it. Results are told apart by shape: live pushes by
// subscription number, cache answers by their "C" field and pool statuses by their "status" field.
// The last test polls a gateway on a local port instead, so it waits for conditions with
// waitUntil.
const char* const kPlatform = "20010";
const int kDay = 20261228;
const char* const kCall = "10005001";
const char* const kPut = "10005002";

se::DataCenterPtr optionCenter() {
    // The tests count the price change from this 0.24: a last price of 0.253 must give 0.253 -
    // 0.24.
    se::RPCStockCodeInfo call = srctest::instrument(kCall, "50ETF购1月2800", 0.24, 10000);
    // Comes out again as m_dPreSettlementPrice in the gateway test, whose records carry no such
    // field.
    call.preSettlement = 0.245;
    call.upperLimit = 0.5;
    call.lowerLimit = 0.0001;
    se::RPCStockCodeInfo put = srctest::instrument(kPut, "50ETF沽1月2800", 0.04, 10000);
    se::DataCenterPtr c(new se::DataCenter);
    // The date list holds kDay alone, yet records of kDay + 1 are accepted too: the source takes
    // its date from the records.
    c->setLists("SHO", se::makeTradeDateList("SHO", {srctest::dayMs(kDay)}), se::makeStockList("SHO", {call, put}));
    return c;
}

// A depth record as the gateway client hands it over.
DepthPtr record(const std::string& code, int day, const std::string& time, double last,
                const std::string& extra = std::string()) {
    // `extra` is appended as it stands, so it must bring its own leading comma. std::to_string
    // writes six decimals, so 0.253 goes in as 0.253000.
    return DepthPtr(new CThostFtdcDepthMarketDataField(srctest::depth(
        "InstrumentID=" + code + ",ExchangeInstID=" + code + ",ExchangeID=SHO,TradingDay=" + std::to_string(day) +
        ",ActionDay=" + std::to_string(day) + ",UpdateTime=" + time + ",LastPrice=" + std::to_string(last) + extra)));
}

// Each price and volume is different, so a swapped side or level shows up in the comparison. The
// leading comma lets it follow the fields that record() writes.
const std::string kBook =
    ",BidPrice1=0.252,BidPrice2=0.251,BidPrice3=0.25,BidPrice4=0.249,BidPrice5=0.248"
    ",BidVolume1=30,BidVolume2=31,BidVolume3=32,BidVolume4=33,BidVolume5=34"
    ",AskPrice1=0.254,AskPrice2=0.255,AskPrice3=0.256,AskPrice4=0.257,AskPrice5=0.258"
    ",AskVolume1=25,AskVolume2=26,AskVolume3=27,AskVolume4=28,AskVolume5=29";

struct OptionSourceFixture : ::testing::Test {
    void SetUp() override {
        // The 50 ms period is checked through pollPeriod() in the reload test, and it keeps the
        // gateway test short.
        manager.reset(new srctest::RecordingManager("[mdquoter]\nplatform_id=20010\n[optionvss]\npollMilliseconds=50\n",
                                                    optionCenter()));
        // Must come before firstModule(): the map given here ties the platform to "optionvss",
        // which makes the module.
        manager->init(kPlatform, {{kPlatform, "optionvss"}});
        module = boost::dynamic_pointer_cast<OptionVss>(manager->firstModule());
        // The cast gives null if the module is of another type. A fatal failure in SetUp keeps the
        // test body from running, so tests may use `module` unchecked.
        ASSERT_TRUE(module);
    }
    void TearDown() override { manager->stop(); }
    // The connection is null because replies are recorded by the manager; `seq` is the key a test
    // finds them under.
    void subscribe(const std::string& stock, int metaId, long long seq) {
        manager->subscribe(srctest::subscription("SHO", stock, metaId), seq, net::NetConnectionPtr());
    }
    // The subscription to end is named by "seq" in the document; the call's own number is 0.
    void unsubscribe(long long seq) { manager->unsubscribe(BSON("seq" << seq), 0, net::NetConnectionPtr()); }
    // Hands a record over as a client does and waits until it went as far as it goes.
    void feed(const DepthPtr& r) {
        // The order matters: the worker decides what is published and so fills the delivery queue.
        // Draining delivery first could leave a push under way when the test looks.
        module->onResponse(r);
        module->drainWorker();
        manager->drainDelivery();
    }
    // Prices keep the order of arrival, so a comparison checks order and number of the pushes as
    // well as their values.
    std::vector<double> lastPrices(long long seq) {
        std::vector<double> out;
        for (const srctest::Reply& r : manager->quotesOf(seq)) out.push_back(r.doc["data"]["m_dLastPrice"].Number());
        return out;
    }
    // Answers straight from the cache carry the module's own message.
    std::vector<bson::BSONObj> cacheAnswers(long long seq) {
        std::vector<bson::BSONObj> out;
        // A live push has "data" at its top level, while a cache answer wraps its content in "C".
        // The same seq can get both, so the number alone would not separate them.
        for (const srctest::Reply& r : manager->replies())
            if (r.seq == seq && r.doc.hasField("C")) out.push_back(r.doc);
        return out;
    }
    // Collects across all sequence numbers, so a test should subscribe to the status once; a
    // second subscriber's replies would be mixed in.
    std::vector<int> statuses() {
        std::vector<int> out;
        for (const srctest::Reply& r : manager->replies())
            if (r.doc.hasField("status")) out.push_back(r.doc["status"].Int());
        return out;
    }
    // Each inner list becomes one entry of "infos": {{"a", "b"}, {}} gives gw0 with two addresses
    // and gw1 with an empty "addrs" array.
    bson::BSONObj connections(const std::vector<std::vector<std::string>>& addrs) {
        bson::BSONArrayBuilder infos;
        for (std::size_t i = 0; i < addrs.size(); ++i) {
            bson::BSONArrayBuilder a;
            for (const std::string& s : addrs[i]) a.append(s);
            infos.append(BSON("name" << "gw" + std::to_string(i) << "investorId" << "8001" << "addrs" << a.arr()));
        }
        return BSON("platform_id" << 20010 << "infos" << infos.arr());
    }
    void reload(const std::vector<std::vector<std::string>>& addrs) {
        // Success is expected even when the reload leaves the pool as it was, so a test has to
        // compare pool() to see whether it was replaced.
        EXPECT_TRUE(manager->reloadConfig(connections(addrs), net::NetConnectionPtr())["success"].Bool());
        // The reload's work runs on the main queue; without draining it, pool() and clients()
        // could still show the state before.
        module->drainMain();
    }

    // Members are destroyed in reverse order, so the module reference goes before the manager that
    // made it.
    srctest::RecordingManagerPtr manager;
    boost::shared_ptr<OptionVss> module;
};

TEST_F(OptionSourceFixture, PublishesWantedRecordsAsFullQuotes) {
    feed(record(kCall, kDay, "100000", 0.25));  // nobody wants it yet
    EXPECT_FALSE(module->cached(kCall));
    // An unwanted record does not even set the trading date; 0 means that no record has been taken
    // yet.
    EXPECT_EQ(0, module->tradeDate());

    subscribe(kCall, 1010, 1);
    feed(record(kCall, kDay, "100001", 0.253, kBook + ",Volume=1200,Turnover=3036000,SettlementPrice=0.25,OpenPrice=0.25"));
    // Exactly one push: the record of 100000, fed before the subscription, is not delivered
    // afterwards.
    ASSERT_EQ(1u, manager->quotesOf(1).size());
    const bson::BSONObj q = manager->quotesOf(1)[0].doc["data"].Obj();
    EXPECT_EQ(kCall, q["m_strInstrumentID"].String());
    EXPECT_EQ("50ETF购1月2800", q["m_strInstrumentName"].String());
    EXPECT_EQ("SHO", q["m_strExchangeID"].String());
    EXPECT_EQ(std::to_string(kDay), q["m_strTradingDay"].String());
    EXPECT_DOUBLE_EQ(0.253, q["m_dLastPrice"].Number());
    EXPECT_DOUBLE_EQ(0.253 - 0.24, q["m_dPriceChange"].Number());
    EXPECT_DOUBLE_EQ(0.25, q["m_dSettlementPrice"].Number());
    EXPECT_EQ(30, q["m_nBidVolume1"].Int());
    EXPECT_EQ(kDay, module->tradeDate());
}

TEST_F(OptionSourceFixture, OnlyTheFirstRecordOfASecondPasses) {
    subscribe(kCall, 1010, 1);
    feed(record(kCall, kDay, "100000", 0.25));
    feed(record(kCall, kDay, "100000", 0.26));  // a second client's answer of the same second
    // Times compare as numbers: 95959 is 09:59:59 and lies below 100000, though as text it would
    // sort after it.
    feed(record(kCall, kDay, "95959", 0.27));   // older
    feed(record(kCall, kDay, "100001", 0.28));
    // 0.25 opens second 100000 and 0.26 falls in the same second; 0.27 is older; 0.28 opens
    // 100001. That leaves the first and the last.
    EXPECT_EQ((std::vector<double>{0.25, 0.28}), lastPrices(1));
}

TEST_F(OptionSourceFixture, TheCacheHoldsOneTradingDate) {
    testsupport::ScopedLogCapture log(utils::LOG_LEVEL_DEBUG, mdquoter::kPricewellLogger);
    subscribe(kCall, 1010, 1);
    subscribe(kPut, 1010, 2);
    feed(record(kCall, kDay, "150000", 0.25));
    feed(record(kPut, kDay, "150000", 0.04));

    // A later date empties the cache once: the next record of that date finds the first.
    feed(record(kCall, kDay + 1, "093000", 0.26));
    // The put's record of the old date is gone. 093000 is less than the 150000 cached before, but
    // the later date lets the record pass.
    EXPECT_EQ((std::vector<std::string>{kCall}), module->cachedCodes());
    feed(record(kPut, kDay + 1, "093000", 0.05));
    // Had the cache been emptied for each record of the new date, only the put would be left here.
    EXPECT_EQ((std::vector<std::string>{kCall, kPut}), module->cachedCodes());
    // The step from no date (0) to kDay is not logged as a change; only the step to kDay + 1 is
    // counted.
    EXPECT_EQ(1, log.count("date Changed"));
    EXPECT_EQ(kDay + 1, module->tradeDate());

    // A late answer of the day before is dropped with one line; the day's quotes stay.
    feed(record(kCall, kDay, "150001", 0.3));
    EXPECT_EQ(kDay + 1, module->tradeDate());
    EXPECT_EQ((std::vector<std::string>{kCall, kPut}), module->cachedCodes());
    // The late 0.3 was not published either. Seq 1 wants the call alone, so the put's prices do
    // not appear.
    EXPECT_EQ((std::vector<double>{0.25, 0.26}), lastPrices(1));
    EXPECT_EQ(1, log.count("dropped a record of 10005001 dated 20261228"));
    EXPECT_EQ(1, log.count("date Changed"));
}

TEST_F(OptionSourceFixture, ARecordWithoutANumericDateOrTimeIsDroppedAndTheNextPasses) {
    testsupport::ScopedLogCapture log(utils::LOG_LEVEL_WARN, mdquoter::kPricewellLogger);
    subscribe(kCall, 1010, 1);
    DepthPtr badDay = record(kCall, kDay, "100000", 0.25);
    // One letter among eight characters is enough to make the conversion fail; the length stays
    // that of a real date.
    mdapi::copyField(badDay->ActionDay, "2026x228");
    DepthPtr badTime = record(kCall, kDay, "10:00:00", 0.25);
    feed(badDay);
    feed(badTime);
    // One line for each bad record. The second being logged shows that the first failure did not
    // stop the worker.
    EXPECT_EQ(2, log.count("bad lexical cast"));
    EXPECT_FALSE(module->cached(kCall));

    // No date at all: today's.
    DepthPtr today = record(kCall, kDay, "100001", 0.26);
    // TradingDay still holds kDay, so the check on tradeDate() below also shows that the date is
    // taken from ActionDay.
    mdapi::copyField(today->ActionDay, "");
    feed(today);
    EXPECT_EQ((std::vector<double>{0.26}), lastPrices(1));
    EXPECT_EQ(utils::secondsToDate(utils::currentSeconds()), module->tradeDate());
}

TEST_F(OptionSourceFixture, ASubscriptionIsAnsweredFromTheCacheByMetaId) {
    subscribe(kCall, 1010, 1);
    // Has to be fed before the other subscriptions, since they are answered from what is cached at
    // that moment.
    feed(record(kCall, kDay, "100000", 0.253, kBook));
    const long long ts = utils::timeToMilliseconds(kDay, 100000);
    // The same code is asked for under five ids: 1010 gives the full quote, 1004 the bids, 1005
    // the asks, 1000 the last price, and 1003 gets no answer from the cache.
    subscribe(kCall, 1010, 2);
    subscribe(kCall, 1004, 3);
    subscribe(kCall, 1005, 4);
    subscribe(kCall, 1000, 5);
    subscribe(kCall, 1003, 6);

    ASSERT_EQ(1u, cacheAnswers(2).size());
    const bson::BSONObj full = cacheAnswers(2)[0];
    // woCompare returns 0 only if names, order and values of the fields agree, so an extra field
    // in "F" would fail here.
    EXPECT_EQ(0, full["F"].Obj().woCompare(BSON("M" << "SHO" << "S" << kCall << "I" << 1010 << "P" << 0LL)));
    EXPECT_EQ(ts, full["C"]["G"].Long());
    // The live push took number 1 of the same series.
    EXPECT_EQ(2, full["C"]["Q"].Long());
    EXPECT_DOUBLE_EQ(0.253, full["C"]["data"]["m_dLastPrice"].Number());
    EXPECT_EQ("50ETF购1月2800", full["C"]["data"]["m_strInstrumentName"].String());

    const struct {
        long long seq;
        int kind;
        std::vector<double> prices;
        std::vector<int> volumes;
    } sides[] = {{3, 1004, {0.252, 0.251, 0.25, 0.249, 0.248}, {30, 31, 32, 33, 34}},
                 {4, 1005, {0.254, 0.255, 0.256, 0.257, 0.258}, {25, 26, 27, 28, 29}}};
    for (const auto& side : sides) {
        SCOPED_TRACE(side.kind);
        ASSERT_EQ(1u, cacheAnswers(side.seq).size());
        const bson::BSONObj m = cacheAnswers(side.seq)[0];
        EXPECT_EQ(side.kind, m["F"]["I"].Int());
        // The type is checked by itself because milliseconds since the epoch do not fit into 32
        // bits.
        EXPECT_EQ(bson::NumberLong, m["C"]["G"].type());
        EXPECT_EQ(ts, m["C"]["G"].Long());
        // Numbers are counted for each kind separately: nothing was sent as 1004 or 1005 before,
        // so these start at 1 while 1010 is already at 2.
        EXPECT_EQ(1, m["C"]["Q"].Long());
        std::vector<double> prices;
        std::vector<int> volumes;
        // "0" holds the prices and "1" the volumes, both from level 1 to level 5.
        for (const bson::BSONElement& e : m["C"]["0"].Array()) prices.push_back(e.Number());
        for (const bson::BSONElement& e : m["C"]["1"].Array()) volumes.push_back(e.Int());
        EXPECT_EQ(side.prices, prices);
        EXPECT_EQ(side.volumes, volumes);
    }
    ASSERT_EQ(1u, cacheAnswers(5).size());
    // For 1000, "0" is a single number, not an array as for the two sides.
    EXPECT_DOUBLE_EQ(0.253, cacheAnswers(5)[0]["C"]["0"].Number());
    EXPECT_TRUE(cacheAnswers(6).empty());

    // Not cached: no answer.
    subscribe(kPut, 1004, 7);
    EXPECT_TRUE(cacheAnswers(7).empty());
}

TEST_F(OptionSourceFixture, AnUnsubscribedCodeKeepsItsRecordWhileAnotherClientWantsIt) {
    subscribe(kCall, 1010, 1);
    subscribe(kCall, 1004, 2);
    feed(record(kCall, kDay, "100000", 0.25));
    // Seq 2 wants the same code under another id, so the record has to stay until that
    // subscription ends too.
    unsubscribe(1);
    EXPECT_TRUE(module->cached(kCall));
    unsubscribe(2);
    EXPECT_FALSE(module->cached(kCall));
}

TEST_F(OptionSourceFixture, ReloadsReplaceThePoolOnlyWhenTheFirstEntryHasAnAddress) {
    EXPECT_EQ(std::chrono::milliseconds(50), module->pollPeriod());
    // A pool exists from the start, before any reload, but it has no clients.
    ASSERT_TRUE(module->pool());
    EXPECT_EQ("conn", module->pool()->name());
    EXPECT_TRUE(module->clients().empty());

    reload({{"127.0.0.1:1", "127.0.0.1:2", "127.0.0.1:3"}, {"tcp://127.0.0.1:4"}});
    const utils::ClientPoolPtr pool = module->pool();
    EXPECT_EQ("optionVss-client-pool", pool->name());
    std::vector<OptionClientPtr> clients = module->clients();
    ASSERT_EQ(2u, clients.size());
    EXPECT_EQ(1, clients[0]->port());
    EXPECT_EQ(4, clients[1]->port());
    EXPECT_EQ(std::chrono::milliseconds(50), clients[0]->period());

    // Neither call may replace the pool: here the first entry is empty although the second has an
    // address, and the next list has no entries at all. Comparing the pointers shows that it is
    // still the same object.
    reload({{}, {"127.0.0.1:5"}});
    reload({});
    EXPECT_EQ(pool, module->pool());
    clients.clear();
}

TEST_F(OptionSourceFixture, PoolStatusesAsTheManagerHearsThem) {
    manager->subscribeStatus(1, net::NetConnectionPtr());
    // Left is the state the pool reports, right the status number the manager passes on to its
    // subscribers.
    const std::pair<int, int> reported[] = {{utils::CONNECTING, 1}, {utils::CONNECTED, 3}, {utils::DISCONNECTED, 0}};
    for (const auto& r : reported) module->onPoolStatus(r.first);
    // 7 is none of the three known states: it adds no reply, and status() stays at the 0 of the
    // last known one.
    module->onPoolStatus(7);
    module->drainMain();
    EXPECT_EQ((std::vector<int>{1, 3, 0}), statuses());
    EXPECT_EQ(0, manager->status());
}

TEST_F(OptionSourceFixture, PollsTheGatewayStandIn) {
    // An ordered list of name and value pairs, all text. The test later changes the price by
    // position: call[3] is OPT_TRD_PRICE, so a field put in before it would shift that index.
    pricewell::GatewayRecord call = {{"OPT_NUM", kCall}, {"STKEX", "10"}, {"TRD_DATE", std::to_string(kDay)},
                                     {"OPT_TRD_PRICE", "0.2530"}, {"BUY_PRICE1", "0.2520"}, {"BUY_VOLUME1", "30"}};
    // Port 0 leaves the choice to the system, so the address can be built only after start().
    pricewell::OptionGatewayServer gateway({{kCall, call}}, 0);
    gateway.start();
    const std::string address = "127.0.0.1:" + std::to_string(gateway.port());
    // Comes before the reload, or the first status, 1 for connecting, could be missed.
    manager->subscribeStatus(1, net::NetConnectionPtr());

    // Subscribed before any connection: the first pool takes the code over.
    subscribe(kCall, 1010, 2);
    reload({{address}});
    ASSERT_TRUE(srctest::waitUntil([&] { return statuses() == std::vector<int>{1, 3}; }));
    ASSERT_TRUE(srctest::waitUntil([&] { return !manager->quotesOf(2).empty(); }));
    const bson::BSONObj first = manager->quotesOf(2)[0].doc["data"].Obj();
    EXPECT_DOUBLE_EQ(0.253, first["m_dLastPrice"].Number());
    EXPECT_DOUBLE_EQ(0.245, first["m_dPreSettlementPrice"].Number());

    // Every poll asks again; a change passes with the next second.
    call[3].second = "0.2600";
    gateway.setRecord(kCall, call);
    // back() needs a non-empty vector; the wait for the first quote above ensures that.
    ASSERT_TRUE(srctest::waitUntil([&] { return lastPrices(2).back() == 0.26; }));

    // Two clients: the second connecting while the first is connected tells the manager nothing.
    reload({{address}, {address}});
    // The new pool adds one more 1 and 3 for both clients together, and letting the old pool go
    // adds no 0.
    ASSERT_TRUE(srctest::waitUntil([&] { return statuses() == std::vector<int>{1, 3, 1, 3}; }));
    ASSERT_TRUE(srctest::waitUntil([&] {
        std::vector<OptionClientPtr> c = module->clients();
        return c.size() == 2 && c[0]->isConnected() && c[1]->isConnected();
    }));
    // Both clients are connected by now; draining lets any status still queued arrive before the
    // list is compared again.
    module->drainMain();
    EXPECT_EQ((std::vector<int>{1, 3, 1, 3}), statuses());
    // The new pool's clients poll the subscribed code too, and only their records count.
    for (const OptionClientPtr& c : module->clients())
        EXPECT_EQ((std::map<std::string, int>{{kCall, 1}}), c->table());
    call[3].second = "0.2700";
    gateway.setRecord(kCall, call);
    ASSERT_TRUE(srctest::waitUntil([&] { return lastPrices(2).back() == 0.27; }));
    gateway.stop();
}

}  // namespace
