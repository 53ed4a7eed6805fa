// The futures market-data client against the simulated front program: logins, counted
// subscriptions over reconnections, front rotation, flow directories, the lock file.
#include <boost/filesystem.hpp>

#include "SourcesKit.h"
#include "Pricewell/fuvss/FutureClient.h"
#include "support/ScratchDir.h"

namespace {

using mdquoter::fuvss::FutureClient;
using srctest::FrontProgram;

struct ClientFixture : ::testing::Test {
    ClientFixture() : dir("pricewell-fuclient") {}
    boost::shared_ptr<FutureClient> client(const std::vector<std::string>& addrs, const std::string& password = "pw") {
        boost::shared_ptr<FutureClient> c(new FutureClient(mdquoter::kPricewellLogger, srctest::RecordingManager::configOf(
            "[fuvss]\nuserdata_dir=" + dir.path() + "\nl1_data_cache_dir=flow\n")));
        mdquoter::CTPConnInfo info;
        info.name = "front";
        info.brokerId = "9999";
        info.investorId = "desk";
        info.password = password;
        info.addrs = addrs;
        c->setDataCallback([this](const mdquoter::fuvss::DepthRecordPtr& r) {
            std::lock_guard<std::mutex> lock(mutex);
            records.push_back(r->InstrumentID);
        });
        c->init(info, nullptr);
        return c;
    }
    std::size_t recordCount() {
        std::lock_guard<std::mutex> lock(mutex);
        return records.size();
    }
    testsupport::ScratchDir dir;
    std::mutex mutex;
    std::vector<std::string> records;
};

const std::vector<std::string> kLogin = {"--broker", "9999", "--user", "desk", "--password", "pw"};

TEST_F(ClientFixture, ACodeLeavesTheFrontOnlyAtItsLastUnsubscribe) {
    FrontProgram front(kLogin);
    auto c = client({front.address()});
    c->subscribe({"rb2405", "rb2405", "m2405"});
    c->start();
    ASSERT_TRUE(front.waitFor("subscribe m2405"));
    ASSERT_TRUE(front.waitFor("subscribe rb2405"));
    EXPECT_TRUE(c->loggedIn());
    EXPECT_EQ(front.count("login 9999 desk ok"), 1);
    EXPECT_EQ(c->subscriptionCount("rb2405"), 2);
    c->unsubscribe({"rb2405"});
    c->unsubscribe({"m2405"});
    ASSERT_TRUE(front.waitFor("unsubscribe m2405"));
    EXPECT_EQ(front.count("unsubscribe rb2405"), 0);
    c->unsubscribe({"rb2405"});
    ASSERT_TRUE(front.waitFor("unsubscribe rb2405"));
    EXPECT_EQ(front.count("subscribe rb2405"), 1);
    c->stop();
}

TEST_F(ClientFixture, AReconnectionSendsTheCodesAgainWithTheirCounts) {
    FrontProgram front(kLogin);
    auto c = client({front.address()});
    c->start();
    ASSERT_TRUE(srctest::waitUntil([&] { return c->loggedIn(); }));
    c->subscribe({"rb2405"});
    ASSERT_TRUE(front.waitFor("subscribe rb2405"));
    front.command("record InstrumentID=rb2405,LastPrice=3600,UpdateTime=10:00:00");
    ASSERT_TRUE(srctest::waitUntil([&] { return recordCount() == 1; }));
    front.command("drop");
    ASSERT_TRUE(front.waitFor("login 9999 desk ok", 2));
    ASSERT_TRUE(front.waitFor("subscribe rb2405", 2));
    EXPECT_EQ(c->subscriptionCount("rb2405"), 1);
    c->unsubscribe({"rb2405"});
    ASSERT_TRUE(front.waitFor("unsubscribe rb2405"));
    c->stop();
}

TEST_F(ClientFixture, ARefusedLoginStaysUnsubscribed) {
    FrontProgram front(kLogin);
    auto c = client({front.address()}, "wrong");
    c->subscribe({"rb2405"});
    c->start();
    ASSERT_TRUE(front.waitFor("login 9999 desk refused"));
    EXPECT_FALSE(c->loggedIn());
    EXPECT_EQ(front.count("subscribe rb2405"), 0);
    c->stop();
}

TEST_F(ClientFixture, EachNewApiObjectTakesTheNextFrontAndItsOwnFlowDirectory) {
    FrontProgram a, b;
    auto c = client({a.address(), "tcp://" + b.address()});
    auto twin = client({a.address()});
    for (int round = 0; round < 3; ++round) {
        c->start();
        FrontProgram& want = round % 2 == 0 ? a : b;
        ASSERT_TRUE(want.waitFor("login 9999 desk ok", round / 2 + 1)) << round;
        c->stop();
    }
    twin->start();
    ASSERT_TRUE(a.waitFor("login 9999 desk ok", 3));
    twin->stop();
    std::set<std::string> dirs;
    for (boost::filesystem::directory_iterator it(dir.file("flow")), end; it != end; ++it)
        dirs.insert(it->path().filename().string());
    EXPECT_EQ(dirs.size(), 4u);
    for (const std::string& d : dirs) EXPECT_EQ(d.compare(0, 11, "9999_front_"), 0) << d;
}

TEST_F(ClientFixture, ALockFileThatCannotBeOpenedLeavesTheClientStoppedAndTriedAgain) {
    FrontProgram front(kLogin);
    boost::filesystem::create_directories(dir.file("sfit.lock"));
    auto c = client({front.address()});
    c->start();
    EXPECT_FALSE(c->started());
    boost::filesystem::remove(dir.file("sfit.lock"));
    c->start();
    EXPECT_TRUE(c->started());
    ASSERT_TRUE(front.waitFor("login 9999 desk ok"));
    c->stop();
    EXPECT_FALSE(c->started());
}

TEST(Combinations, LegsOfACode) {
    const struct {
        const char* code;
        const char* leg1;
        const char* leg2;
    } cases[] = {{"SP rb2405&rb2410", "rb2405", "rb2410"}, {"a&b", "a", "b"}, {"SP x y&z", "x y", "z"}, {"plain", "plain", ""}};
    for (const auto& c : cases) {
        std::string a, b;
        mdquoter::fuvss::splitCombination(c.code, a, b);
        EXPECT_EQ(a, c.leg1) << c.code;
        EXPECT_EQ(b, c.leg2) << c.code;
    }
}

}  // namespace
