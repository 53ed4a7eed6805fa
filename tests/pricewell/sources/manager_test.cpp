// The module manager: the module kinds it makes, the reloads of connection settings and the
// platform's status.
#include "SourcesKit.h"
#include "Pricewell/fuvss/FutureVss.h"
#include "Pricewell/ksvss/V8tFutureVss.h"
#include "Pricewell/optionvss/OptionVss.h"

namespace {

using srctest::RecordingManager;

// An empty kind leaves the map empty, so the platform has no module assigned and firstModule() is
// null after init().
srctest::RecordingManagerPtr made(const std::string& config, const std::string& kind) {
    srctest::RecordingManagerPtr m(new RecordingManager(config, srctest::futuresCenter()));
    std::map<std::string, std::string> funcs;
    if (!kind.empty()) funcs["20001"] = kind;
    m->init("20001", funcs);
    return m;
}

TEST(ModuleKinds, TheBuiltKindsMakeTheirModules) {
    const std::pair<const char*, bool> cases[] = {{"fuvss", true}, {"optionvss", true}, {"v8tfuvss", true},
                                                  {"nosuch", false}, {"", false}};
    for (const auto& c : cases) {
        srctest::RecordingManagerPtr m = made("[validTimeInterval]\nsleepTime=3600\n", c.first);
        EXPECT_EQ(m->firstModule() != nullptr, c.second) << c.first;
        // c.first is a plain character pointer, so one side must be a std::string; comparing two
        // pointers would compare addresses and not text.
        if (c.first == std::string("fuvss")) {
            EXPECT_TRUE(boost::dynamic_pointer_cast<mdquoter::fuvss::FutureVss>(m->firstModule()));
        }
        if (c.first == std::string("v8tfuvss")) {
            EXPECT_TRUE(boost::dynamic_pointer_cast<mdquoter::v8tfuvss::V8tFutureVss>(m->firstModule()));
        }
        if (std::string(c.first) == "optionvss") {
            EXPECT_TRUE(boost::dynamic_pointer_cast<mdquoter::optionvss::OptionVss>(m->firstModule()));
        }
        // Status 0 is the answer before any connection, and it is given even when no module was
        // made.
        EXPECT_EQ(m->subscribeStatus(1, net::NetConnectionPtr())["status"].Int(), 0) << c.first;
        m->stop();
    }
}

TEST(ModuleKinds, MirrorsGoOutWithCompressionOneWhateverWasAsked) {
    // Stands in for the mirrors and keeps what the manager passes on. compression begins at 0, so
    // the 1 checked below must have come through subscribe().
    struct Mirror : mdquoter::IMirrorMgr {
        void setMarkets(const std::vector<std::string>& m) override { markets = m; }
        void createMirrors() override {}
        void start() override {}
        void onMarketInit(const std::string&, const boost::shared_ptr<utils::Configuration>&) override {}
        void subscribe(const std::string& market, long long, const net::NetConnectionPtr&, int c) override {
            subscribed = market;
            compression = c;
        }
        void unsubscribe(long long, const net::NetConnectionPtr&) override {}
        void onRealQuote(const std::string&, const std::string&, const zavodurez::CPriceDataPtr&) override {}
        std::vector<std::string> markets;
        std::string subscribed;
        int compression = 0;
    };
    boost::shared_ptr<Mirror> mirror(new Mirror);
    // The factory returns the same object the test holds, so its fields can be read afterwards. It
    // has to be installed before the manager is made and initMirrors() runs.
    mdquoter::setMirrorMgrFactory([mirror] { return mirror; });
    srctest::RecordingManagerPtr m = made("[validTimeInterval]\nsleepTime=3600\n", "fuvss");
    m->initMirrors();
    m->subscribeQuoteMirror(3, net::NetConnectionPtr(), "SF");
    // The factory is a process-wide setting. Putting an empty one back keeps this mirror out of
    // later tests.
    mdquoter::setMirrorMgrFactory(mdquoter::MirrorMgrFactory());
    EXPECT_EQ(mirror->markets, (std::vector<std::string>{"DF", "ZF", "SF", "IF"}));
    EXPECT_EQ(mirror->subscribed, "SF");
    EXPECT_EQ(mirror->compression, 1);
    m->stop();
}

// A module that keeps what it was reloaded with.
struct Recorded : mdquoter::VssModule {
    Recorded() : VssModule("20003") {}
    // Replaces the step that would open connections, so a reload can be counted and its final
    // settings read without a network.
    void reloadVde(const std::vector<mdquoter::CTPConnInfo>& infos) override {
        got = infos;
        ++reloads;
    }
    std::vector<mdquoter::CTPConnInfo> got;
    int reloads = 0;
};

struct ReloadFixture : ::testing::Test {
    void make(const std::string& config) {
        manager.reset(new RecordingManager(config, srctest::futuresCenter()));
        // No kinds are given, so init() makes no module and the recording one added below is the
        // one that reloads reach.
        manager->init("20003", {});
        module.reset(new Recorded);
        manager->addModuleForTest(module);
    }
    srctest::RecordingManagerPtr manager;
    boost::shared_ptr<Recorded> module;
};

// The address list mixes a string with the number 5. ReloadConfigAnswers expects one address back,
// so entries that are not strings are skipped without refusing the whole list.
bson::BSONObj info(const std::string& broker, const std::string& name) {
    return BSON("name" << name << "brokerId" << broker << "investorId" << "inv" << "password" << "pw" << "addrs"
                       << BSON_ARRAY("127.0.0.1:1" << 5));
}

TEST_F(ReloadFixture, ReloadConfigAnswers) {
    make("[mdquoter]\nplatform_id=20003\n");
    // Two kinds of refusal are told apart: a request for another platform, or for none, fails
    // without an error field, while one for this platform with bad content names an error.
    struct Case {
        const char* name;
        bson::BSONObj params;
        bool success;
        bool hasError;
    };
    // Broker and connection names holding a slash, a backslash or a leading ".." are refused. The
    // last case passes the platform as a 64-bit integer and still gets an error, which shows that
    // the number was matched before the name was checked.
    const Case cases[] = {
        {"another platform", BSON("platform_id" << 20004 << "infos" << BSON_ARRAY(info("b", "n"))), false, false},
        {"no platform", BSON("infos" << BSON_ARRAY(info("b", "n"))), false, false},
        {"no infos", BSON("platform_id" << 20003), false, true},
        {"infos not a list", BSON("platform_id" << 20003 << "infos" << "x"), false, true},
        {"an entry not a document", BSON("platform_id" << 20003 << "infos" << BSON_ARRAY(3)), false, true},
        {"broker with a separator", BSON("platform_id" << 20003 << "infos" << BSON_ARRAY(info("a/b", "n"))), false, true},
        {"name climbing up", BSON("platform_id" << 20003 << "infos" << BSON_ARRAY(info("b", "..x"))), false, true},
        {"name with a backslash", BSON("platform_id" << 20003LL << "infos" << BSON_ARRAY(info("b", "a\\b"))), false, true},
    };
    for (const Case& c : cases) {
        bson::BSONObj r = manager->reloadConfig(c.params, net::NetConnectionPtr());
        EXPECT_FALSE(r["success"].Bool()) << c.name;
        EXPECT_EQ(r.hasField("error"), c.hasError) << c.name;
    }
    // All eight refusals must leave the module untouched, including those found bad at the entry
    // level; nothing may be applied before the checks are done.
    EXPECT_EQ(module->reloads, 0);
    // A floating-point 20003.0 matches as well, so the platform is compared by value and not by
    // BSON type.
    bson::BSONObj ok = manager->reloadConfig(BSON("platform_id" << 20003.0 << "infos" << BSON_ARRAY(info("b", "n"))),
                                             net::NetConnectionPtr());
    EXPECT_TRUE(ok["success"].Bool());
    ASSERT_EQ(module->got.size(), 1u);
    EXPECT_EQ(module->got[0].addrs, std::vector<std::string>{"127.0.0.1:1"});
    EXPECT_EQ(module->platformId(), 20003);
}

TEST_F(ReloadFixture, OwnCredentialsReplaceOnlyWhenSet) {
    make("[mdquoter]\nplatform_id=20003\n[v8tfuvss]\nuser=own-user\n");
    manager->reloadConfig(BSON("platform_id" << 20003 << "infos" << BSON_ARRAY(info("b", "n"))), net::NetConnectionPtr());
    // The assertion must stop the test here, since the lines below index the first entry.
    ASSERT_EQ(module->got.size(), 1u);
    // Values from the module's own section win over those in the request, one field at a time:
    // user is configured and replaces "inv", while the password and broker, not configured, stay
    // as sent.
    EXPECT_EQ(module->got[0].investorId, "own-user");
    EXPECT_EQ(module->got[0].password, "pw");
    EXPECT_EQ(module->got[0].brokerId, "b");
}

TEST_F(ReloadFixture, ReloadOfTheCoreRecords) {
    make("[mdquoter]\nplatform_id=20003\n[v8tfuvss]\nbrokerid=own-broker\n");
    // The typed entry point keeps the same rules as the BSON one: an empty list, another platform
    // and a name that climbs up are refused, and none of them reaches the module.
    EXPECT_FALSE(manager->reloadInfos({})["success"].Bool());
    quoter::ConnectionInfo c;
    c.platformId = 20004;
    c.name = "n";
    EXPECT_FALSE(manager->reloadInfos({c})["success"].Bool());
    c.platformId = 20003;
    c.name = "../n";
    EXPECT_FALSE(manager->reloadInfos({c})["success"].Bool());
    EXPECT_EQ(module->reloads, 0);
    // No address: status 0, told to the status subscribers before the modules reload.
    manager->subscribeStatus(4, net::NetConnectionPtr());
    c.name = "n";
    c.brokerId = "b";
    // A connection without addresses is still a valid reload: the module receives it, and the
    // status stays at 0.
    EXPECT_TRUE(manager->reloadInfos({c})["success"].Bool());
    // The single recorded reply is the push to the subscriber above.
    ASSERT_EQ(manager->replies().size(), 1u);
    EXPECT_EQ(manager->replies()[0].doc["status"].Int(), 0);
    EXPECT_EQ(module->got[0].brokerId, "own-broker");
    c.addrs = {"127.0.0.1:1"};
    manager->reloadInfos({c});
    EXPECT_EQ(manager->status(), 1);
    // Two accepted reloads, one without and one with an address; the three refused ones added
    // nothing.
    EXPECT_EQ(module->reloads, 2);
}

}  // namespace
