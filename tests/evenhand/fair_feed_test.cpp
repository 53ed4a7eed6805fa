// The feed's decisions: which instructions are kept, by whom, the credit check over the
// accounts' subjects, and which task records move the rows.
#include <gtest/gtest.h>

#include "Dealcore/Dealcore.h"
#include "Dealcore/base/calculator/Calculator.h"
#include "Evenhand/data/FairFeed.h"
#include "briefboard/DataKit.h"
#include "recstore/records/CStkSubjects.h"

namespace zavodurez {
namespace {

using namespace KQ::fair;
using bbtest::makeCommand;
using bbtest::makeParam;

TEST(FairFeedTest, EligibleByTraderTypeStatusAndCredit) {
    struct Case {
        int traderType;
        int status;
        bool credit;
        bool eligible;
    };
    const Case cases[] = {
        {TRADER_TYPE_STOCK, COMMAND_WAITING, false, true},  {TRADER_TYPE_STOCK, COMMAND_RUNNING, false, true},
        {TRADER_TYPE_STOCK, COMMAND_REJECTED, false, false}, {TRADER_TYPE_STOCK, COMMAND_COMPLETED, false, false},
        {TRADER_TYPE_CREDIT, COMMAND_RUNNING, true, true},  {TRADER_TYPE_CREDIT, COMMAND_RUNNING, false, false},
        {TRADER_TYPE_FUTURE, COMMAND_RUNNING, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.traderType << " " << c.status << " " << c.credit);
        EXPECT_EQ(c.eligible, isEligible(*makeCommand(1, c.traderType, {}, c.status), c.credit));
    }
}

TEST(FairFeedTest, HandledByTheLastUser) {
    COrderCommandPtr command = makeCommand(1, TRADER_TYPE_STOCK, {});
    EXPECT_TRUE(isHandledBy(*command, ""));
    EXPECT_FALSE(isHandledBy(*command, "trader1"));
    command->m_vUsers = {"trader1", "fm2"};
    EXPECT_FALSE(isHandledBy(*command, "trader1"));
    EXPECT_TRUE(isHandledBy(*command, "fm2"));
}

class CreditSubjectTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_saved = Dealcore::instance()->getCalculator();
        Dealcore::instance()->setCalculator(boost::make_shared<Calculator>());
        m_credit = testkit::makeAccountInfo(BROKER_TYPE_CREDIT, "880000001");
        m_stock = testkit::makeAccountInfo(BROKER_TYPE_STOCK, "310000001");
        for (const CAccountInfoPtr& account : {m_credit, m_stock}) {
            CAccountDataPtr store = boost::make_shared<CAccountData>(CAccountData::PRICE_UPDATE_OFF);
            store->setAccountInfo(account);
            m_stores[account->getKey()] = store;
        }
        m_details["SH600000"] = testkit::makeInstrument("SH", "600000", "浦发银行");
        m_details["SH510300"] = testkit::makeInstrument("SH", "510300", "沪深300ETF");
        m_lookups.detail = [this](const std::string& key) {
            auto found = m_details.find(key);
            return found == m_details.end() ? CInstrumentDetailPtr() : found->second;
        };
        m_lookups.store = [this](const std::string& key) {
            auto found = m_stores.find(key);
            return found == m_stores.end() ? CAccountDataPtr() : found->second;
        };
    }
    void TearDown() override {
        for (auto& entry : m_stores) entry.second->clear();
        Dealcore::instance()->setCalculator(m_saved);
    }
    void addSubject(const CAccountInfoPtr& account, const std::string& market, const std::string& code) {
        CStkSubjectsPtr subject = boost::make_shared<CStkSubjects>();
        subject->m_nPlatformId = account->m_nPlatformId;
        subject->m_strBrokerId = account->m_strBrokerId;
        subject->m_strExchangeID = market;
        subject->m_strInstrumentID = code;
        subject->m_strAccountId = account->m_strAccountId;
        m_stores[account->getKey()]->updateData(subject);
    }
    COrderCommandPtr credit(const std::string& code) {
        return makeCommand(1, TRADER_TYPE_CREDIT, {makeParam(m_credit, "SH", "510300", 100),
                                                   makeParam(m_credit, "SH", code, 100)});
    }

    CalculatorPtr m_saved;
    CAccountInfoPtr m_credit, m_stock;
    std::map<std::string, CAccountDataPtr> m_stores;
    std::map<std::string, CInstrumentDetailPtr> m_details;
    CreditLookups m_lookups;
};

TEST_F(CreditSubjectTest, ACreditInstructionNeedsOneSubjectOfACreditAccount) {
    const std::vector<CAccountInfoPtr> accounts = {m_stock, m_credit};
    EXPECT_TRUE(isStkSubjects(makeCommand(1, TRADER_TYPE_STOCK, {}), accounts, m_lookups));
    EXPECT_FALSE(isStkSubjects(COrderCommandPtr(), accounts, m_lookups));
    EXPECT_FALSE(isStkSubjects(credit("600000"), accounts, m_lookups));

    // A subject of the stock account does not count.
    addSubject(m_stock, "SH", "600000");
    EXPECT_FALSE(isStkSubjects(credit("600000"), accounts, m_lookups));
    addSubject(m_credit, "SH", "600000");
    EXPECT_TRUE(isStkSubjects(credit("600000"), accounts, m_lookups));
    // An instrument without detail counts as no subject.
    EXPECT_FALSE(isStkSubjects(credit("600999"), accounts, m_lookups));
    // Without a calculator nothing is a subject.
    Dealcore::instance()->setCalculator(CalculatorPtr());
    EXPECT_FALSE(isStkSubjects(credit("600000"), accounts, m_lookups));
}

TEST(FairFeedTest, FollowedTasks) {
    const std::string day = "20261228";
    struct Case {
        const char* name;
        int traderType;
        const char* date;
        const char* user;
        bool fast;
        bool followed;
    };
    const Case cases[] = {
        {"own task of the day", TRADER_TYPE_STOCK, "20261228", "trader1", false, true},
        {"the system's", TRADER_TYPE_STOCK, "20261228", "系统", false, true},
        {"another user's on the fast flow", TRADER_TYPE_STOCK, "20261228", "fm2", true, true},
        {"another user's otherwise", TRADER_TYPE_STOCK, "20261228", "fm2", false, false},
        {"another day", TRADER_TYPE_STOCK, "20261227", "trader1", false, false},
        {"credit", TRADER_TYPE_CREDIT, "20261228", "trader1", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTaskDetail task;
        task.m_zwTag = boost::make_shared<CZwOrderTag>();
        task.m_zwTag->m_eTraderType = c.traderType;
        task.m_zwTag->m_strDate = c.date;
        task.m_zwTag->m_strUser = c.user;
        const bool fast = c.fast;
        EXPECT_EQ(c.followed, isFollowedTask(task, day, "trader1", [fast](const CZwOrderTag&) { return fast; }));
    }
    CTaskDetail untagged;
    EXPECT_FALSE(isFollowedTask(untagged, day, "trader1", nullptr));
}

}  // namespace
}  // namespace zavodurez
