// What both futures sources take from their common base: the window settings, the client pool
// a reload builds and replaces, and the status the clients' notices leave.
#include "SourcesKit.h"
#include "Pricewell/fuvss/FutureVss.h"
#include "Pricewell/ksvss/V8tFutureVss.h"
#include "support/LogLineCapture.h"
#include "support/ScratchDir.h"
#include "toolbox/Clock.h"

namespace {

using mdquoter::fuvss::FutureVss;
using mdquoter::v8tfuvss::V8tFutureVss;

template <class Module>
struct Kind;
template <>
struct Kind<FutureVss> {
    static constexpr const char* platform = "20001";
    static constexpr const char* func = "fuvss";
    static constexpr const char* allDown = "disconnected with all future, reconnecting...";
};
template <>
struct Kind<V8tFutureVss> {
    static constexpr const char* platform = "20003";
    static constexpr const char* func = "v8tfuvss";
    static constexpr const char* allDown = "disconnected with all v8t future, reconnecting...";
};

mdquoter::CTPConnInfo connection(const std::string& name) {
    mdquoter::CTPConnInfo c;
    c.name = name;
    c.brokerId = "9999";
    // Nothing listens there; the clients are not started anyway (outside every window).
    c.addrs = {"127.0.0.1:1"};
    return c;
}

template <class Module>
struct FuturesBaseTest : ::testing::Test {
    void make(const std::string& settings) {
        manager.reset(new srctest::RecordingManager(
            "[validTimeInterval]\nsleepTime=3600\n" + settings + "[fuvss]\nuserdata_dir=" + dir.path() + "\n",
            srctest::futuresCenter()));
        manager->init(Kind<Module>::platform, {{Kind<Module>::platform, Kind<Module>::func}});
        module = boost::dynamic_pointer_cast<Module>(manager->firstModule());
        ASSERT_TRUE(module);
    }
    void TearDown() override {
        if (manager) manager->stop();
        utils::clearTestTime();
    }
    std::vector<std::string> clientNames() {
        std::vector<std::string> names;
        for (const auto& c : module->clients()) names.push_back(c->connection().name);
        return names;
    }
    testsupport::ScratchDir dir{"pricewell-futuresbase"};
    srctest::RecordingManagerPtr manager;
    boost::shared_ptr<Module> module;
};

typedef ::testing::Types<FutureVss, V8tFutureVss> Sources;
TYPED_TEST_SUITE(FuturesBaseTest, Sources);

TYPED_TEST(FuturesBaseTest, WindowSettingsPairStartsWithEndsByPosition) {
    this->make("startTime=90000|x|210000\nendTime=113000|150000|230000\n");
    EXPECT_EQ(this->module->startTimes(), (std::vector<int>{90000, 210000}));
    EXPECT_EQ(this->module->endTimes(), (std::vector<int>{113000, 230000}));
    utils::setTestTime(utils::d8_datetimeToSecond(20261228, 100000) * 1000);
    EXPECT_TRUE(this->module->isInTimeInterval());
    utils::setTestTime(utils::d8_datetimeToSecond(20261228, 120000) * 1000);
    EXPECT_FALSE(this->module->isInTimeInterval());
}

TYPED_TEST(FuturesBaseTest, AReloadReplacesThePoolAndOneWithoutAddressesEmptiesIt) {
    // 03:00, outside the default windows: the clients are made but not started.
    utils::setTestTime(utils::d8_datetimeToSecond(20261228, 30000) * 1000);
    this->make("");
    this->module->reload({connection("a"), connection("b")});
    this->module->drainMain();
    EXPECT_EQ(this->clientNames(), (std::vector<std::string>{"a", "b"}));
    for (const auto& c : this->module->clients()) EXPECT_FALSE(c->started());
    this->module->reload({connection("c")});
    this->module->drainMain();
    EXPECT_EQ(this->clientNames(), (std::vector<std::string>{"c"}));
    mdquoter::CTPConnInfo none = connection("d");
    none.addrs.clear();
    this->module->reload({none});
    this->module->drainMain();
    EXPECT_TRUE(this->clientNames().empty());
}

TYPED_TEST(FuturesBaseTest, TheStatusFallsOnlyWhenNoClientIsLoggedIn) {
    this->make("");
    testsupport::ScopedLogCapture log(utils::LOG_LEVEL_WARN, mdquoter::kPricewellLogger);
    const mdquoter::CTPConnInfo a = connection("a");
    this->module->onClientLogin(a);
    this->module->drainWorker();
    EXPECT_EQ(this->module->status(), TypeParam::STATUS_LOGGED_IN);
    // No client of the (empty) pool is logged in: the drop of the last one.
    this->module->onClientDisconnected(a);
    this->module->drainWorker();
    EXPECT_EQ(this->module->status(), TypeParam::STATUS_NONE);
    EXPECT_EQ(log.count(Kind<TypeParam>::allDown), 1);
}

}  // namespace
