// The second futures client against the simulated front program: the connection timer, the
// full restart after a drop or an error answer, subscriptions by pair in batches, counts.
#include <future>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/post.hpp>

#include "SourcesKit.h"
#include "Pricewell/ksvss/V8tFutureClient.h"
#include "support/LogLineCapture.h"
#include "support/ScratchDir.h"

namespace {

using mdquoter::v8tfuvss::MarketCode;
using mdquoter::v8tfuvss::V8tFutureClient;
using srctest::FrontProgram;

// The same broker, user and password that client() puts into its connection, so a front started
// with these accepts the login.
const std::vector<std::string> kLogin = {"--broker", "9999", "--user", "desk", "--password", "pw"};
// Differs from client()'s login in the user alone, so a front started with it refuses "desk".
const std::vector<std::string> kOtherLogin = {"--broker", "9999", "--user", "other", "--password", "pw"};

// Members are built in the order of their declaration, so the loop exists before the guard and the
// thread that use it. The guard keeps run() from returning while the loop has nothing to do.
struct KsClientFixture : ::testing::Test {
    KsClientFixture()
        : dir("pricewell-ksclient"), work(boost::asio::make_work_guard(loop)), thread([this] { loop.run(); }) {}
    // The order matters. Clients are stopped on the loop while its thread still runs, as onLoop()
    // would wait for ever after that. Dropping the guard lets run() return, and after the join no
    // handler is running when the fixture gives up its references.
    ~KsClientFixture() override {
        for (auto& c : made) onLoop([&] { c->stop(); });
        work.reset();
        thread.join();
        made.clear();
        V8tFutureClient::waitForReleases();
    }
    // Returns a client that is set up but not started, so a test can subscribe before the start.
    // The timeout reaches it through the settings text; a test about the timer passes a short one.
    boost::shared_ptr<V8tFutureClient> client(const std::vector<std::string>& addrs, int timeoutMs = 30000) {
        boost::shared_ptr<V8tFutureClient> c(new V8tFutureClient(
            loop, mdquoter::kPricewellLogger,
            srctest::RecordingManager::configOf("[fuvss]\nuserdata_dir=" + dir.path() +
                                                "\nl1_data_cache_dir=flow\n[v8tfuvss]\nconnect_timeout_ms=" +
                                                std::to_string(timeoutMs) + "\n")));
        mdquoter::CTPConnInfo info;
        info.name = "front";
        info.brokerId = "9999";
        info.investorId = "desk";
        info.password = "pw";
        info.addrs = addrs;
        // Called straight from the test's thread, which is in order here because nothing has been
        // posted to the loop for this client yet.
        c->setConnection(info);
        made.push_back(c);
        return c;
    }
    // A client started on the front and logged in.
    boost::shared_ptr<V8tFutureClient> loggedIn(const FrontProgram& front) {
        auto c = client({front.address()});
        onLoop([&] { c->start(); });
        // EXPECT and not ASSERT: a fatal assertion needs a function returning void, and this one
        // returns the client.
        EXPECT_TRUE(srctest::waitUntil([&] { return c->loggedIn(); }));
        return c;
    }
    // Runs on the client's loop, as the module runs its client operations.
    void onLoop(const std::function<void()>& f) {
        // The caller is held until f has run, which is why the lambdas may capture the test's
        // locals by reference. It must not be called from the loop's own thread, which would then
        // wait for itself. With one thread running the loop, an empty f serves as a barrier for
        // what was posted before it.
        std::promise<void> done;
        boost::asio::post(loop, [&] {
            f();
            done.set_value();
        });
        done.get_future().wait();
    }
    // Gives n different codes numbered upwards: shfe(45, 40) is c45 to c84 and repeats nothing of
    // shfe(0, 45).
    static std::vector<MarketCode> shfe(int from, int n) {
        std::vector<MarketCode> out;
        for (int i = from; i < from + n; ++i) out.emplace_back("SHFE", "c" + std::to_string(i));
        return out;
    }
    testsupport::ScratchDir dir;
    boost::asio::io_context loop;
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work;
    std::thread thread;
    std::vector<boost::shared_ptr<V8tFutureClient>> made;
};

TEST_F(KsClientFixture, NoLoginInTimeRestartsOnTheNextFront) {
    testsupport::ScopedLogCapture log(utils::LOG_LEVEL_INFO, mdquoter::kPricewellLogger);
    FrontProgram refusing(kOtherLogin), accepting(kLogin);
    // The refusing front comes first in the list, and 1500 ms lets the timer fire without a long
    // wait.
    auto c = client({refusing.address(), accepting.address()}, 1500);
    onLoop([&] { c->start(); });
    ASSERT_TRUE(accepting.waitFor("login 9999 desk ok"));
    ASSERT_TRUE(srctest::waitUntil([&] { return c->loggedIn(); }));
    // One refused login, one timeout line and one restart: the refusal by itself restarts nothing,
    // the timer does.
    EXPECT_EQ(refusing.count("login 9999 desk refused"), 1);
    EXPECT_EQ(c->restarts(), 1);
    EXPECT_EQ(log.count("connecting to v8t future server timeout "), 1);
    // The login cancelled the timer: nothing is left to restart the connection.
    onLoop([] {});
    ASSERT_TRUE(srctest::waitUntil([&] { return !c->timerPending(); }));
    onLoop([&] { c->subscribe({{"SHFE", "rb2405"}}); });
    ASSERT_TRUE(accepting.waitFor("subscribe rb2405"));
    EXPECT_EQ(c->restarts(), 1);
    // A further restart would log in again, so a single accepted login confirms the count above.
    EXPECT_EQ(accepting.count("login 9999 desk ok"), 1);
}

TEST_F(KsClientFixture, ADropRestartsTheClientWhichSendsItsCodesAgain) {
    testsupport::ScopedLogCapture log(utils::LOG_LEVEL_INFO, mdquoter::kPricewellLogger);
    FrontProgram front(kLogin);
    auto c = client({front.address()});
    // Before the login: only recorded, each pair told as cached, the repeated one too.
    onLoop([&] { c->subscribe({{"SHFE", "rb2405"}, {"CZCE", "SR1405"}, {"SHFE", "rb2405"}}); });
    // No waiting is needed here, as onLoop() returned after subscribe() had run.
    EXPECT_EQ(log.count("cache subscribe req, connection with [front] not established"), 3);
    onLoop([&] { c->start(); });
    ASSERT_TRUE(front.waitFor("subscribe rb2405"));
    ASSERT_TRUE(front.waitFor("subscribe SR1405"));
    // The front's counts run on across the drop, so the waits below ask for the second occurrence
    // of each line.
    front.command("drop");
    ASSERT_TRUE(front.waitFor("login 9999 desk ok", 2));
    ASSERT_TRUE(front.waitFor("subscribe rb2405", 2));
    ASSERT_TRUE(front.waitFor("subscribe SR1405", 2));
    EXPECT_EQ(c->restarts(), 1);
    EXPECT_EQ(log.count(">>> disconnected to v8t future server [front], Failed to read from v8t future server"), 1);
    // A restart keeps the counts as they were.
    EXPECT_EQ(c->subscriptionCount("rb2405"), 2);
    // The market of the first subscription is still known after the restart as well.
    EXPECT_EQ(c->subscriptionMarket("SR1405"), "CZCE");
}

TEST_F(KsClientFixture, AnErrorAnswerRestartsTheClientWhateverItsId) {
    FrontProgram front(kLogin);
    auto c = loggedIn(front);
    KingstarAPI::CThostFtdcRspInfoField info;
    // All zero, so the record carries no error number. Its presence is enough for the restart.
    std::memset(&info, 0, sizeof info);
    c->OnRspError(&info, 0, true);
    ASSERT_TRUE(front.waitFor("login 9999 desk ok", 2));
    EXPECT_EQ(c->restarts(), 1);
    // Without an error record it is only logged.
    c->OnRspError(nullptr, 0, true);
    // Lets a restart posted by the call above run first, so that the count below would show it.
    onLoop([] {});
    EXPECT_EQ(c->restarts(), 1);
}

TEST_F(KsClientFixture, PairsGoOutInBatchesOfTwenty) {
    testsupport::ScopedLogCapture log(utils::LOG_LEVEL_INFO, mdquoter::kPricewellLogger);
    FrontProgram front(kLogin);
    auto c = loggedIn(front);
    // 45 pairs make batches of 20, 20 and 5. Each pair has its own log line giving the size of its
    // batch, hence 40 lines with 20 and 5 lines with 5.
    onLoop([&] { c->subscribe(shfe(0, 45)); });
    ASSERT_TRUE(front.waitFor("subscribe c", 45));
    EXPECT_EQ(log.count(", counts: 20, count: "), 40);
    EXPECT_EQ(log.count(", counts: 5, count: "), 5);
    // The position in a batch counts from 0: c44 is the fifth pair of the last batch, so its count
    // is 4.
    EXPECT_EQ(log.count("request subscribe success, vendor: front, market:SHFE, contract: c44, counts: 5, count: 4."), 1);
    // Two more full batches, not merged with the earlier five: 40 + 40 lines with 20, and 45 + 40
    // subscriptions at the front.
    onLoop([&] { c->subscribe(shfe(45, 40)); });
    ASSERT_TRUE(front.waitFor("subscribe c", 85));
    EXPECT_EQ(log.count(", counts: 20, count: "), 80);
}

TEST_F(KsClientFixture, ACodeLeavesTheFrontAtItsLastUnsubscribeUnderItsFirstMarket) {
    testsupport::ScopedLogCapture log(utils::LOG_LEVEL_INFO, mdquoter::kPricewellLogger);
    FrontProgram front(kLogin);
    auto c = loggedIn(front);
    // Counting goes by code alone: the two pairs differ in market but make a count of 2 for
    // SR1405, and the first market stays.
    onLoop([&] { c->subscribe({{"CZCE", "SR1405"}, {"ZCE", "SR1405"}}); });
    ASSERT_TRUE(front.waitFor("subscribe SR1405"));
    EXPECT_EQ(c->subscriptionCount("SR1405"), 2);
    EXPECT_EQ(c->subscriptionMarket("SR1405"), "CZCE");
    // Takes SR1405 from 2 to 1. The code "never" was not subscribed, so it causes no request
    // either.
    onLoop([&] { c->unsubscribe({{"CZCE", "SR1405"}, {"CZCE", "never"}}); });
    EXPECT_EQ(log.count("request unsubscribe"), 0);
    onLoop([&] { c->unsubscribe({{"CZCE", "SR1405"}}); });
    ASSERT_TRUE(front.waitFor("unsubscribe SR1405"));
    // The text is also contained in "unsubscribe SR1405", so this count relies on lines being
    // matched from their start.
    EXPECT_EQ(front.count("subscribe SR1405"), 1);
    EXPECT_EQ(c->subscriptionCount("SR1405"), 0);
}

}  // namespace
