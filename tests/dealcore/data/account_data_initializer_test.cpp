// The account loader against a scripted broker side: type lists, busy retries, stops, pushes.
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "Dealcore/base/data/center/AccountDataInitializer.h"
#include "kit/gateway/ScriptedLoaderGateway.h"
#include "kit/TestClock.h"
#include "recstore/records/CCalcInfo.h"
#include "recstore/records/CExchangeRateInfo.h"
#include "recstore/records/CInstrumentFee.h"
#include "recstore/records/CStkCompacts.h"
#include "recstore/records/CStkSubjects.h"
#include "support/records/RecordBuilders.h"

namespace zavodurez {
namespace {

using testkit::ScriptedLoaderGateway;

typedef AccountDataInitializer Loader;

struct Completion {
    int calls = 0;
    utils::YVError error;
    Loader::AnswerMap answers;
    Loader::PushMap pushes;

    Loader::InitCallback callback() {
        return [this](const utils::YVError& e, const Loader::AnswerMap& a, const Loader::PushMap& p) {
            ++calls;
            error = e;
            answers = a;
            pushes = p;
        };
    }
};

class LoaderTest : public ::testing::Test {
protected:
    boost::shared_ptr<Loader> makeLoader(ScriptedLoaderGateway& gateway, int brokerType = 2, int retries = 5,
                                         int delayMs = 0) {
        boost::shared_ptr<Loader> loader =
            boost::make_shared<Loader>(testkit::makeAccountInfo(brokerType, "L1"), gateway.queryFunc(),
                                       m_done.callback());
        loader->setRetryPolicy(retries, delayMs);
        return loader;
    }

    static IDataPtr position(const std::string& code, int volume) {
        return testkit::makePosition(testkit::makeAccountInfo(BROKER_TYPE_STOCK, "L1"), "SH", code, volume);
    }

    Completion m_done;
};

TEST_F(LoaderTest, AsksTheTypesOfTheBrokerTypeInOrder) {
    struct Case {
        int brokerType;
        std::vector<int> types;
    };
    const std::vector<Case> cases = {
        {3,
         {CAccountDetail::TYPE_ID, CCalcInfo::TYPE_ID, CInstrumentFee::TYPE_ID, COrderDetail::TYPE_ID,
          CPositionDetail::TYPE_ID, CDealDetail::TYPE_ID, CExchangeStatus::TYPE_ID, CStkSubjects::TYPE_ID,
          CStkCompacts::TYPE_ID}},
        {7,
         {CAccountDetail::TYPE_ID, CCalcInfo::TYPE_ID, CInstrumentFee::TYPE_ID, COrderDetail::TYPE_ID,
          CPositionDetail::TYPE_ID, CDealDetail::TYPE_ID, CExchangeStatus::TYPE_ID, CExchangeRateInfo::TYPE_ID}},
        {2,
         {CAccountDetail::TYPE_ID, CCalcInfo::TYPE_ID, CInstrumentFee::TYPE_ID, COrderDetail::TYPE_ID,
          CPositionDetail::TYPE_ID, CDealDetail::TYPE_ID, CExchangeStatus::TYPE_ID}},
        {1,
         {CAccountDetail::TYPE_ID, CCalcInfo::TYPE_ID, CInstrumentFee::TYPE_ID, COrderDetail::TYPE_ID,
          CPositionDetail::TYPE_ID, CDealDetail::TYPE_ID, CExchangeStatus::TYPE_ID}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.brokerType);
        ScriptedLoaderGateway gateway(true);
        gateway.script(CPositionDetail::TYPE_ID, ScriptedLoaderGateway::Answer{{}, {position("600000", 10)}, {}});
        m_done = Completion();
        makeLoader(gateway, c.brokerType)->init();

        EXPECT_EQ(c.types, gateway.queried());
        EXPECT_EQ(1, gateway.maxDepth());  // answers at once do not nest queries
        ASSERT_EQ(1, m_done.calls);
        EXPECT_TRUE(m_done.error.isSuccess());
        ASSERT_EQ(c.types.size(), m_done.answers.size());
        for (int t : c.types) EXPECT_EQ(t == CPositionDetail::TYPE_ID ? 1u : 0u, m_done.answers.at(t).size()) << t;
    }
}

TEST_F(LoaderTest, BusyAnswersAreAskedAgainWithoutNesting) {
    ScriptedLoaderGateway gateway(true);
    gateway.scriptBusy(CCalcInfo::TYPE_ID, 3);
    // Busy carried in the answer's error document counts the same.
    gateway.script(CInstrumentFee::TYPE_ID,
                   ScriptedLoaderGateway::Answer{{}, {}, utils::YVError(Loader::BUSY_ERROR, "busy").toBson()});
    makeLoader(gateway)->init();

    EXPECT_EQ(4, gateway.count(CCalcInfo::TYPE_ID));
    EXPECT_EQ(2, gateway.count(CInstrumentFee::TYPE_ID));
    EXPECT_EQ(1, gateway.maxDepth());
    ASSERT_EQ(1, m_done.calls);
    EXPECT_TRUE(m_done.error.isSuccess());
    EXPECT_EQ(1u, m_done.answers.count(CCalcInfo::TYPE_ID));
}

TEST_F(LoaderTest, BusyPastTheRetriesEndsWithTheErrorAndInitResumes) {
    ScriptedLoaderGateway gateway(true);
    gateway.scriptBusy(COrderDetail::TYPE_ID, 3);
    boost::shared_ptr<Loader> loader = makeLoader(gateway, 2, 2);
    loader->init();

    EXPECT_EQ(3, gateway.count(COrderDetail::TYPE_ID));
    EXPECT_EQ(0, gateway.count(CPositionDetail::TYPE_ID));
    ASSERT_EQ(1, m_done.calls);
    EXPECT_EQ(Loader::BUSY_ERROR, m_done.error.errorID());
    EXPECT_EQ(3u, m_done.answers.size());  // funds, calculation information and fees so far

    loader->init();
    EXPECT_EQ(4, gateway.count(COrderDetail::TYPE_ID));
    ASSERT_EQ(2, m_done.calls);
    EXPECT_TRUE(m_done.error.isSuccess());
    EXPECT_EQ(7u, m_done.answers.size());
}

TEST_F(LoaderTest, BusyRetryWaitsForItsDelay) {
    testkit::TestClock clock;
    ScriptedLoaderGateway gateway(true);
    gateway.scriptBusy(CAccountDetail::TYPE_ID, 1);
    makeLoader(gateway, 2, 3, 1000)->init();
    EXPECT_EQ(1, gateway.count(CAccountDetail::TYPE_ID));
    clock.advance(999);
    EXPECT_EQ(1, gateway.count(CAccountDetail::TYPE_ID));
    clock.advance(1);
    EXPECT_EQ(2, gateway.count(CAccountDetail::TYPE_ID));
    ASSERT_EQ(1, m_done.calls);
    EXPECT_TRUE(m_done.error.isSuccess());
}

TEST_F(LoaderTest, OtherErrorsStopAtTheirType) {
    struct Case {
        const char* name;
        ScriptedLoaderGateway::Answer answer;
        int expected;
    };
    const std::vector<Case> cases = {
        {"error value", {utils::YVError(-1, "down"), {}, {}}, -1},
        {"error document", {{}, {}, utils::YVError(100005, "refused").toBson()}, 100005},
        // A document that names no failure still stops the load: never reported as success.
        {"error document with id 0", {{}, {}, utils::YVError(0, "odd").toBson()}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedLoaderGateway gateway(true);
        gateway.script(CCalcInfo::TYPE_ID, c.answer);
        m_done = Completion();
        boost::shared_ptr<Loader> loader = makeLoader(gateway);
        loader->init();
        ASSERT_EQ(1, m_done.calls);
        EXPECT_EQ(c.expected, m_done.error.errorID());
        EXPECT_EQ(1u, m_done.answers.size());
        EXPECT_EQ((std::vector<int>{CAccountDetail::TYPE_ID, CCalcInfo::TYPE_ID}), gateway.queried());

        loader->init();  // resumes at the calculation information
        EXPECT_EQ(2, gateway.count(CCalcInfo::TYPE_ID));
        EXPECT_EQ(2, m_done.calls);
        EXPECT_TRUE(m_done.error.isSuccess());
    }
}

TEST_F(LoaderTest, DestroyWhileAQueryIsOutGivesNotInitializing) {
    ScriptedLoaderGateway gateway(false);
    boost::shared_ptr<Loader> loader = makeLoader(gateway);
    loader->init();
    ASSERT_TRUE(gateway.release());  // the funds
    loader->onUpdateAccountData(position("600000", 1));
    loader->destroy();
    loader->onUpdateAccountData(position("600001", 1));  // ignored once stopped
    ASSERT_TRUE(gateway.release());                      // the calculation information, answered after destroy

    ASSERT_EQ(1, m_done.calls);
    EXPECT_EQ(Loader::NOT_INITIALIZING_ERROR, m_done.error.errorID());
    EXPECT_EQ("not initilizing", m_done.error.errorMsg());
    EXPECT_EQ(1u, m_done.answers.count(CAccountDetail::TYPE_ID));
    EXPECT_EQ(1u, m_done.pushes.at(CPositionDetail::TYPE_ID).size());
    EXPECT_EQ(0u, gateway.held());
    EXPECT_EQ((std::vector<int>{CAccountDetail::TYPE_ID, CCalcInfo::TYPE_ID}), gateway.queried());
}

TEST_F(LoaderTest, DestroyDuringARetryWaitGivesNotInitializing) {
    testkit::TestClock clock;
    ScriptedLoaderGateway gateway(true);
    gateway.scriptBusy(CAccountDetail::TYPE_ID, 1);
    boost::shared_ptr<Loader> loader = makeLoader(gateway, 2, 3, 1000);
    loader->init();
    loader->destroy();
    clock.advance(1000);
    ASSERT_EQ(1, m_done.calls);
    EXPECT_EQ(Loader::NOT_INITIALIZING_ERROR, m_done.error.errorID());
    EXPECT_EQ(1, gateway.count(CAccountDetail::TYPE_ID));
}

TEST_F(LoaderTest, PushesAreBufferedWhileLoadingLatestWinning) {
    ScriptedLoaderGateway gateway(false);
    boost::shared_ptr<Loader> loader = makeLoader(gateway);
    loader->onUpdateAccountData(position("600009", 1));  // before init: ignored
    loader->init();
    IDataPtr later = position("600000", 20);
    loader->onUpdateAccountData(position("600000", 10));
    loader->onUpdateAccountDatas({IDataPtr(), later, position("600001", 5)});
    while (gateway.release()) {
    }

    ASSERT_EQ(1, m_done.calls);
    EXPECT_TRUE(m_done.error.isSuccess());
    const std::map<std::string, IDataPtr>& positions = m_done.pushes.at(CPositionDetail::TYPE_ID);
    ASSERT_EQ(2u, positions.size());
    EXPECT_EQ(later, positions.at(later->getKey()));

    // After completion a loader is spent: init asks nothing more.
    loader->init();
    EXPECT_EQ(0u, gateway.held());
    EXPECT_EQ(7u, gateway.queried().size());
}

TEST_F(LoaderTest, WithoutQueryOperationInitDoesNothing) {
    boost::shared_ptr<Loader> loader = boost::make_shared<Loader>(testkit::makeAccountInfo(BROKER_TYPE_STOCK, "L1"),
                                                                  Loader::QueryFunc(), m_done.callback());
    loader->init();
    loader->onUpdateAccountData(position("600000", 1));
    EXPECT_EQ(0, m_done.calls);
}

}  // namespace
}  // namespace zavodurez
