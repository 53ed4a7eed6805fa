// The portfolio manager: portfolios created by approved instructions or a first tagged deal,
// the increments and whole records it reports, the instruction checks and limits, removal,
// the counter document, the restart and the rollover of past days, on host threads and the
// strand.
#include "Dealcore/ZwConstants.h"

#include <atomic>
#include <climits>
#include <string>
#include <thread>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "Dealcore/base/calculator/positions/PositionCalculator.h"
#include "Dealcore/base/data/center/CPortfolioHelper.h"
#include "Dealcore/base/data/center/PortfolioManager.h"
#include "Dealcore/base/data/center/PortfolioWrapper.h"
#include "keepsake/PersistService.h"
#include "kit/calculator/CalculatorFixture.h"
#include "kit/LogCapture.h"
#include "kit/store/PersistFile.h"
#include "kit/portfolio/PortfolioKit.h"
#include "kit/TestClock.h"
#include "recstore/RecordCodes.h"
#include "recstore/records/CCodeOrderParam.h"
#include "recstore/records/CExchangeDetail.h"
#include "recstore/records/COrderCommand.h"
#include "recstore/records/CPortfolio.h"
#include "recstore/records/CPortfolioIncrement.h"
#include "recstore/records/CPortfolioIncrementDeal.h"
#include "recstore/records/CPortfolioIncrementPosition.h"
#include "recstore/records/CStockInfo.h"
#include "recstore/records/CZwOrderTag.h"

namespace zavodurez {
namespace {

// Later than what other suites leave, so it is the data centre's latest trading day.
const char* const kDay = "20300105";
// Both days lie before kDay. Dating a portfolio with one of them makes it a past one for a
// rollover to kDay, which drops it if it holds no position.
const char* const kYesterday = "20300104";
const char* const kLastWeek = "20291228";
// The product that deal() and command() fill in by default. Tests that need a portfolio outside
// this product's limit pass 20 instead.
const int kProduct = 10;

// Opens the protected operations to the test.
class ProbeManager : public PortfolioManager {
public:
    using PortfolioManager::checkPersistData;
    using PortfolioManager::checkPortfolioNumByDate;
    using PortfolioManager::m_strand;
    using PortfolioManager::onTimer;
};

// Runs one manager against one started future account. A test feeds it with deal() and command(),
// then looks at the result from three sides: the live portfolios through group(), the documents
// through stored(), and the reports in m_increments and m_wholeRecords. Tests call the manager's
// methods directly, so no data centre feed is involved.
class PortfolioManagerTest : public testkit::CalculatorFixture {
protected:
    void SetUp() override {
        CalculatorFixture::SetUp();
        // The exchange day is in place before any manager exists, because a manager that runs
        // init() rolls over to that day.
        setTradeDay(kDay);
        m_store = startedStore(BROKER_TYPE_FUTURE, "pm");
        m_store->setTradeDate(kDay);
        m_store->setData(fee(m_store));
        m_core->setCalculator(boost::make_shared<Calculator>(boost::make_shared<PositionCalculator>()));
        // Built without init(), so nothing is read from the file here. Tests about a restart build
        // their own manager and call init() themselves.
        m_manager.reset(new ProbeManager());
        // The slots are tied to this one manager. A manager that a test later puts into m_manager
        // reports to neither list unless connect() is called for it too.
        connect(*m_manager);
    }
    void TearDown() override {
        // The manager goes first, while the store and the core it was working with are still up.
        m_manager.reset();
        // Blanks the day of this suite's exchange, so that the 2030 date does not stay behind as
        // the latest trading day for suites that run afterwards.
        setTradeDay("");
        CalculatorFixture::TearDown();
    }

    void setTradeDay(const std::string& day) {
        boost::shared_ptr<CExchangeDetail> exchange = boost::make_shared<CExchangeDetail>();
        exchange->m_strExchangeID = "PORTFOLIOTEST";
        exchange->m_strTradingDay = day;
        m_dataCenter->setExchanges({exchange});
    }
    static boost::shared_ptr<CInstrumentFee> fee(const CAccountDataPtr& store) {
        return testkit::makeFeeWithRates(store->getAccountInfo(),
                                         testkit::makeContract("CFFEX", "IF2601", 300, 0.0, 0.0, 100.0));
    }
    // The slots capture the fixture, so the manager must not report after the fixture is gone;
    // TearDown destroys it in time.
    void connect(PortfolioManager& manager) {
        manager.sigPortfolioIncrement.connect([this](int product, IDataPtr increment) {
            // Host threads and the strand can both cause reports in the last test, so the lists
            // are filled under a mutex.
            std::lock_guard<std::mutex> lock(m_seenMutex);
            m_increments.push_back(increment);
            // Runs parallel to m_increments, entry by entry. Tests that clear m_increments leave
            // this list alone, so the indexes match only up to the first clear.
            m_incrementProducts.push_back(product);
        });
        manager.sigPortfolio.connect([this](CPortfolioPtr record) {
            std::lock_guard<std::mutex> lock(m_seenMutex);
            m_wholeRecords.push_back(record);
        });
    }
    // Reads the list without the mutex. Call it only while no other thread is driving the manager.
    std::vector<int> incrementTypes() const {
        std::vector<int> types;
        for (const IDataPtr& increment : m_increments) types.push_back(increment->getBaseId());
        return types;
    }

    // A deal of the store's account tagged with the portfolio (date, id).
    CDealDetailPtr deal(const std::string& tradeId, int offset, int volume, int portfolioId = 7,
                        const std::string& date = kDay, CAccountInfoPtr account = CAccountInfoPtr()) const {
        // An opening deal buys and any other offset sells, so deals made here build up and reduce
        // one long position: open 3, open 2, close 1 leaves 4.
        CDealDetailPtr d = testkit::portfolioDeal(account ? account : m_store->getAccountInfo(), tradeId,
                                                  offset == OFFSET_OPEN ? ENTRUST_BUY : ENTRUST_SELL, offset, volume,
                                                  kDay);
        d->m_orderTag->m_nPortfolioId = portfolioId;
        // Names the portfolio only. The deal itself is made with kDay whatever date is passed, so
        // a deal of today can go to a portfolio of last week.
        d->m_orderTag->m_strPortfolioDate = date;
        d->m_orderTag->m_nFundProductID = kProduct;
        return d;
    }
    // A flagged instruction of the portfolio (date, id) with one parameter per (operation, volume).
    boost::shared_ptr<COrderCommand> command(int id, int status, const std::vector<std::pair<int, int> >& params = {},
                                             int portfolioId = 7, const std::string& date = kDay,
                                             int product = kProduct) const {
        auto c = testkit::portfolioCommand(m_store->getAccountInfo(), id, status, params, 1, portfolioId, date);
        c->m_nProductID = product;
        c->m_startTime = 1000;
        // The portfolio limits of checkCommand apply to flagged instructions only; the limits test
        // clears the flag to show it.
        c->m_bPortfolioFlag = true;
        return c;
    }
    // Gives a null pointer when the manager has no such portfolio, which is how tests check for
    // absence. Assert it before dereferencing where the portfolio might be missing.
    PortfolioWrapperPtr group(int id, const std::string& date = kDay) {
        const PortfolioManager::Groups groups = m_manager->getGroupsData();
        auto it = groups.find(PortfolioManager::PortfolioKey(date, id));
        return it == groups.end() ? PortfolioWrapperPtr() : it->second;
    }
    static std::string saveKey(int id, const std::string& date = kDay) {
        return "portfolio" + std::string(KEY_SPLITTER) + CPortfolio::genKey(date, id);
    }
    // Flushes first because writes are queued; a read without the flush could still see the older
    // document. A stored portfolio has a "_typeId" field, so a missing field means the document is
    // gone.
    static bson::BSONObj stored(const std::string& key) {
        testkit::PersistFile::service()->flush();
        return testkit::PersistFile::service()->readData(TRADE_DATA_TABLE, key);
    }
    // Rolls the store's account to the next day, so the portfolio's holdings become yesterday's.
    void nextDay(const std::string& day) {
        // Only the account's funds move to the new day. The exchange day stays kDay, so this does
        // not expire portfolios; it only turns today's holdings into earlier ones.
        CAccountDetailPtr funds = m_store->getAccountDetail();
        funds->m_strTradingDay = day;
        m_store->setData(funds);
        m_manager->onAccountInitilized(m_store);
    }

    // Declared ahead of the store and the manager. Members are destroyed in reverse order, so the
    // file outlives both.
    testkit::PersistFile m_file;
    CAccountDataPtr m_store;
    std::unique_ptr<ProbeManager> m_manager;
    std::mutex m_seenMutex;
    std::vector<IDataPtr> m_increments;
    std::vector<int> m_incrementProducts;
    std::vector<CPortfolioPtr> m_wholeRecords;
};

TEST_F(PortfolioManagerTest, InstructionStatusesWaitForApprovalThenCreateAndForward) {
    typedef PortfolioManager::PortfolioKey Key;
    testkit::ScopedLogCapture log(utils::LOG_LEVEL_INFO);
    m_manager->onCommandStatus(command(1, COMMAND_WAITING, {}, 7, kDay, 10));
    // The wait is kept per (date, id) with the product as its value, which lets the product limit
    // count approvals later.
    EXPECT_EQ((std::map<Key, int>{{Key(kDay, 7), 10}}), m_manager->getApproving());
    m_manager->onCommandStatus(command(1, COMMAND_WAITING, {}, 7, kDay, 11));
    EXPECT_EQ(1, log.count("zavodurez::PortfolioManager::onCommandStatus, Portfolio 20300105_7 already in "
                           "m_mApproving with m_nProductID 11"));
    // The second wait replaces the product and adds no second entry: 10 becomes 11.
    EXPECT_EQ((std::map<Key, int>{{Key(kDay, 7), 11}}), m_manager->getApproving());

    // A refusal after the approval wait creates nothing.
    m_manager->onCommandStatus(command(1, COMMAND_CANCELED));
    EXPECT_TRUE(m_manager->getApproving().empty());
    EXPECT_TRUE(m_manager->getGroupsData().empty());

    // A status 1 for a waiting pair without a portfolio changes nothing.
    m_manager->onCommandStatus(command(2, COMMAND_WAITING, {}, 8));
    // A rejection leaves the entry waiting, unlike the cancel above, which took portfolio 7 out.
    // Portfolio 8 therefore stays in the map for the rest of the test.
    m_manager->onCommandStatus(command(2, COMMAND_REJECTED, {}, 8));
    EXPECT_EQ((std::map<Key, int>{{Key(kDay, 8), kProduct}}), m_manager->getApproving());
    EXPECT_TRUE(m_manager->getGroupsData().empty());
    EXPECT_TRUE(m_increments.empty());

    // In flow: out of the wait, created, forwarded, one figures increment.
    m_manager->onCommandStatus(command(3, COMMAND_WAITING));
    auto flowing = command(3, COMMAND_IN_FLOW);
    flowing->m_strPortfolioText = "hedge book";
    m_manager->onCommandStatus(flowing);
    // Portfolio 7 has left the wait; the entry still here is portfolio 8's from the step before.
    EXPECT_EQ((std::map<Key, int>{{Key(kDay, 8), kProduct}}), m_manager->getApproving());
    PortfolioWrapperPtr created = group(7);
    ASSERT_TRUE(created);
    // The status was also passed on to the new portfolio, which counts the instruction as running.
    EXPECT_EQ(1u, created->runningCommands());
    EXPECT_EQ(1, log.count("create position group " + saveKey(7)));
    const CPortfolioPtr record = created->getData();
    EXPECT_EQ(kProduct, record->m_nProductId);
    EXPECT_EQ(1, record->m_nWorkflowId);
    EXPECT_EQ(1000, record->m_nStartTime);
    EXPECT_EQ("hedge book", record->m_strPortfolioText);
    EXPECT_TRUE(stored(saveKey(7)).hasField("_typeId"));
    // Creation by an instruction reports figures only. There is no deal or position to report yet.
    ASSERT_EQ(std::vector<int>({CPortfolioIncrement::TYPE_ID}), incrementTypes());
    EXPECT_EQ(kProduct, m_incrementProducts[0]);
    EXPECT_EQ("hedge book", boost::dynamic_pointer_cast<CPortfolioIncrement>(m_increments[0])->m_strPortfolioText);

    // Instructions naming no portfolio are not looked at.
    for (int none : {INT_MAX, -1}) m_manager->onCommandStatus(command(4, COMMAND_RUNNING, {}, none));
    // Still one portfolio: 7. Portfolio 8 is only waiting, and INT_MAX and -1 both stand for no
    // portfolio.
    EXPECT_EQ(1u, m_manager->getGroupsData().size());
    EXPECT_EQ(1u, m_increments.size());
}

TEST_F(PortfolioManagerTest, ADealAloneSendsItsIncrementsABatchTheWholeRecordOnce) {
    testkit::ScopedLogCapture log(utils::LOG_LEVEL_INFO);
    m_manager->onDeals({deal("T1", OFFSET_OPEN, 3)});
    // The order matters to a listener that applies the increments one after another: figures, then
    // the deal, then the position.
    EXPECT_EQ(std::vector<int>({CPortfolioIncrement::TYPE_ID, CPortfolioIncrementDeal::TYPE_ID,
                                CPortfolioIncrementPosition::TYPE_ID}),
              incrementTypes());
    EXPECT_TRUE(m_wholeRecords.empty());
    ASSERT_TRUE(group(7));
    EXPECT_EQ(3, group(7)->getPosition());
    EXPECT_EQ(kProduct, group(7)->getData()->m_nProductId);

    // A listener that applies the increments holds what the portfolio holds.
    CPortfolioPtr mirror = boost::make_shared<CPortfolio>();
    // The mirror starts empty and is fed nothing but the increments, in the order they came. Its
    // id of 7 below therefore comes from them as well.
    for (const IDataPtr& increment : m_increments) CPortfolioHelper::setPortfolioIncrement(mirror, increment);
    EXPECT_EQ(group(7)->getData()->m_vecDealKeys, mirror->m_vecDealKeys);
    EXPECT_EQ(group(7)->getData()->m_vecPositionKeys, mirror->m_vecPositionKeys);
    EXPECT_EQ(7, mirror->m_nPortfolioId);

    // Two deals of one portfolio: saved once, one whole record, no increments.
    m_increments.clear();
    // The earlier deal already logged a save, so the batch is measured as a difference: two deals,
    // one more save.
    const int savesBefore = log.count("save portfolio, m_saveKey: " + saveKey(7) + ".");
    m_manager->onDeals({deal("T2", OFFSET_OPEN, 2), deal("T3", OFFSET_CLOSE, 1)});
    EXPECT_TRUE(m_increments.empty());
    ASSERT_EQ(1u, m_wholeRecords.size());
    // Compares pointers: the report carries the portfolio's own record, not a copy, so a listener
    // that keeps it sees later changes too.
    EXPECT_EQ(group(7)->getData(), m_wholeRecords[0]);
    EXPECT_EQ(savesBefore + 1, log.count("save portfolio, m_saveKey: " + saveKey(7) + "."));
    // 3 from the first deal, plus 2 opened, minus 1 closed.
    EXPECT_EQ(4, group(7)->getPosition());

    // An empty batch does nothing; deals naming no portfolio are ignored.
    m_manager->onDeals({});
    CDealDetailPtr untagged = deal("T4", OFFSET_OPEN, 1);
    untagged->m_orderTag.reset();
    EXPECT_FALSE(m_manager->onDeal(untagged, true));
    EXPECT_FALSE(m_manager->onDeal(deal("T5", OFFSET_OPEN, 1, INT_MAX), true));
    EXPECT_FALSE(m_manager->onDeal(deal("T6", OFFSET_OPEN, 1, -1), true));
    EXPECT_TRUE(m_increments.empty());
    // The count is unchanged, so the empty batch did not report a whole record either.
    EXPECT_EQ(1u, m_wholeRecords.size());
}

TEST_F(PortfolioManagerTest, ADealThatCannotApplyYetIsNotRecordedAndAppliesWhenItComesAgain) {
    // The account's store is not there yet: the deal is skipped, no position changes.
    const CAccountInfoPtr late = testkit::makeAccountInfo(BROKER_TYPE_FUTURE, "pmlate");
    m_manager->onDeals({deal("L1", OFFSET_OPEN, 2, 7, kDay, late)});
    // The portfolio is created and its figures and the deal are reported, but the position
    // increment is missing because nothing was applied.
    EXPECT_EQ(std::vector<int>({CPortfolioIncrement::TYPE_ID, CPortfolioIncrementDeal::TYPE_ID}), incrementTypes());
    ASSERT_TRUE(group(7));
    EXPECT_EQ(0, group(7)->getPosition());
    // The skipped deal must stay out of the record. Had it been kept, the duplicate check would
    // turn it away when it comes again, and the 2 would be lost.
    EXPECT_TRUE(group(7)->getData()->m_vecDeals.empty());

    // The account now has its store, trade date and fee, so the same trade id goes through and the
    // position moves from 0 to 2.
    CAccountDataPtr store = startedStore(BROKER_TYPE_FUTURE, "pmlate");
    store->setTradeDate(kDay);
    store->setData(fee(store));
    m_manager->onDeals({deal("L1", OFFSET_OPEN, 2, 7, kDay, late)});
    EXPECT_EQ(2, group(7)->getPosition());
}

TEST_F(PortfolioManagerTest, TheSameDealCountsOnceAlsoAcrossARestart) {
    m_manager->onDeals({deal("T1", OFFSET_OPEN, 3)});
    m_manager->onDeals({deal("T1", OFFSET_OPEN, 3)});
    EXPECT_EQ(3, group(7)->getPosition());
    // The repeat is stopped by its trade id: neither the volume nor the list of deals grows.
    EXPECT_EQ(1u, group(7)->getData()->m_vecDeals.size());

    // The new manager knows the portfolio only through the file, so what follows shows that the
    // deals already counted are stored with it.
    m_file.restart();
    m_manager.reset(new ProbeManager());
    m_manager->init();
    ASSERT_TRUE(group(7));
    EXPECT_EQ(3, group(7)->getPosition());
    m_manager->onDeals({deal("T1", OFFSET_OPEN, 3)});
    // The batch path has to filter as well, both against the stored deals and within the batch,
    // where the same deal stands twice.
    m_manager->onDeals({deal("T1", OFFSET_OPEN, 3), deal("T1", OFFSET_OPEN, 3)});
    EXPECT_EQ(3, group(7)->getPosition());
    EXPECT_EQ(1u, group(7)->getData()->m_vecDeals.size());
}

TEST_F(PortfolioManagerTest, ClosingInstructionsAreRefusedByWhatRunsAndWhatIsHeld) {
    // 100 opened by "开多", yesterday's after the account's next day.
    m_manager->onDeals({deal("T1", OFFSET_OPEN, 100)});
    // The closing operations below take from earlier holdings, so the 100 must stop being today's
    // first.
    nextDay("20300106");
    ASSERT_FALSE(group(7)->getData()->m_vecPositions[0]->m_bIsToday);

    struct Case {
        const char* name;
        // One pair of operation and volume for each parameter of the instruction.
        std::vector<std::pair<int, int> > params;
        const char* refusal;  // empty: passes
    };
    // With 100 held, 60 + 40 = 100 just passes and 60 + 50 = 110 is refused. The third case asks
    // to close only 10 and is still refused, because an opening parameter stands first. An
    // instruction that only opens is not measured against the holding, so 5000 passes.
    const std::vector<Case> cases = {
        {"60 + 40 closing yesterday's", {{OPT_CLOSE_LONG_HISTORY, 60}, {OPT_CLOSE_LONG_HISTORY, 40}}, ""},
        {"60 + 50 closing yesterday's",
         {{OPT_CLOSE_LONG_HISTORY, 60}, {OPT_CLOSE_LONG_HISTORY, 50}},
         "投资组合检测失败, 平仓量大于持仓量"},
        {"an opening first parameter", {{OPT_OPEN_LONG, 1}, {OPT_CLOSE_LONG_HISTORY, 10}}, "投资组合检测失败, 平仓量大于持仓量"},
        {"opening only", {{OPT_OPEN_LONG, 5000}}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The text passed in has a meaning: "OnCommandTest" marks a test run, whose closes are not
        // recorded. This keeps the cases independent of each other. A check that passes leaves the
        // text as it was.
        std::string error = "OnCommandTest";
        // -1 switches the global limit off and 100 is far above the one portfolio here, so a
        // refusal can only come from the position checks.
        EXPECT_EQ(*c.refusal == 0, m_manager->checkCommand(command(10, COMMAND_WAITING, c.params), -1, 100, error));
        EXPECT_EQ(*c.refusal ? c.refusal : "OnCommandTest", error);
    }
    // Test runs record nothing.
    EXPECT_EQ(0u, group(7)->checkedCloseCommands());

    // A checked close blocks the next of its workflow until a final status of it.
    for (int final : {COMMAND_REJECTED, COMMAND_COMPLETED, COMMAND_CANCELED, COMMAND_RISK_REJECTED}) {
        SCOPED_TRACE(final);
        std::string error;
        ASSERT_TRUE(m_manager->checkCommand(command(11, COMMAND_WAITING, {{OPT_CLOSE_LONG_HISTORY, 10}}), -1, 100, error));
        // 10 + 10 would fit into the 100 held, so the refusal comes from the pending close and not
        // from the volume.
        EXPECT_FALSE(m_manager->checkCommand(command(12, COMMAND_WAITING, {{OPT_CLOSE_LONG_HISTORY, 10}}), -1, 100, error));
        EXPECT_EQ("投资组合检测失败, 有正在交易的平仓指令", error);
        m_manager->onCommandStatus(command(11, final, {{OPT_CLOSE_LONG_HISTORY, 10}}));
        error.clear();
        EXPECT_TRUE(m_manager->checkCommand(command(12, COMMAND_WAITING, {{OPT_CLOSE_LONG_HISTORY, 10}}), -1, 100, error));
        EXPECT_EQ("", error);
        // Instruction 12 was recorded when it passed. Without its own final status it would block
        // instruction 11 in the next round.
        m_manager->onCommandStatus(command(12, COMMAND_COMPLETED, {{OPT_CLOSE_LONG_HISTORY, 10}}));
    }

    // A running closing instruction refuses every close.
    m_manager->onCommandStatus(command(13, COMMAND_RUNNING, {{OPT_CLOSE_LONG_HISTORY, 10}}));
    std::string error;
    // A volume of 1 is refused all the same. The text differs from the one for a close that was
    // checked but is not running yet.
    EXPECT_FALSE(m_manager->checkCommand(command(14, COMMAND_WAITING, {{OPT_CLOSE_LONG_HISTORY, 1}}), -1, 100, error));
    EXPECT_EQ("投资组合检测失败, 有正在运行的指令", error);
}

TEST_F(PortfolioManagerTest, TheGlobalAndProductLimitsCountPortfoliosAndApprovals) {
    m_manager->onCommandStatus(command(1, COMMAND_RUNNING, {}, 1, kDay, kProduct));
    m_manager->onCommandStatus(command(2, COMMAND_RUNNING, {}, 2, kDay, kProduct));
    m_manager->onCommandStatus(command(3, COMMAND_RUNNING, {}, 3, kDay, 20));
    m_manager->onCommandStatus(command(4, COMMAND_WAITING, {}, 4, kDay, 20));
    // The approval of portfolio 4 creates nothing, so there are three portfolios and one wait.
    // Globally that counts as 4; product 10 has 2, and product 20 has 1 plus the wait.
    ASSERT_EQ(3u, m_manager->getGroupsData().size());

    struct Case {
        int global;
        int product;
        bool flagged;
        const char* refusal;  // empty: passes
    };
    // A limit is reached when the count equals it: 4 counted against a global 4 is refused,
    // against 5 it passes; product 10 has 2, so 2 is refused and 3 passes. Zero is a real limit
    // that refuses everything flagged, while -1 means none. Without the flag even 0 / 0 passes.
    const std::vector<Case> cases = {
        {4, 100, true, "创建投资组合失败, 超出全局投资组合数目最大限制 4 !"},
        {5, 100, true, ""},
        {0, 100, true, "创建投资组合失败, 超出全局投资组合数目最大限制 0 !"},
        {-1, 100, true, ""},
        {-1, 2, true, "创建投资组合失败, 超出产品投资组合数目最大限制 2 !"},
        {-1, 3, true, ""},
        {-1, 0, true, "创建投资组合失败, 超出产品投资组合数目最大限制 0 !"},
        {0, 0, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.global) + " / " + std::to_string(c.product));
        // Portfolio 9 is new in each case. A check that passes does not put it into the wait;
        // otherwise it would raise product 10 to 3 and the later case with limit 3 would fail.
        auto instruction = command(9, COMMAND_WAITING, {}, 9);
        instruction->m_bPortfolioFlag = c.flagged;
        std::string error = "before";
        EXPECT_EQ(*c.refusal == 0, m_manager->checkCommand(instruction, c.global, c.product, error));
        EXPECT_EQ(*c.refusal ? c.refusal : "before", error);
    }
    // A product's approvals count against it as well.
    std::string error;
    // Product 20 has one portfolio and one waiting approval, which makes 2 against a limit of 2.
    EXPECT_FALSE(m_manager->checkCommand(command(9, COMMAND_WAITING, {}, 9, kDay, 20), -1, 2, error));
}

TEST_F(PortfolioManagerTest, TheProductLimitFollowsRemovalExpiryAndARestart) {
    m_manager->onCommandStatus(command(1, COMMAND_RUNNING, {}, 1, kDay));
    m_manager->onCommandStatus(command(2, COMMAND_RUNNING, {}, 2, kYesterday));
    m_manager->onCommandStatus(command(3, COMMAND_RUNNING, {}, 3, kDay, 20));
    // Asks whether product 10 may have one more portfolio under the given limit. The check leaves
    // no trace, so it can be repeated after each step.
    auto passes = [&](int productMax) {
        std::string error;
        return m_manager->checkCommand(command(9, COMMAND_WAITING, {}, 9), -1, productMax, error);
    };
    // Product 10 has today's portfolio 1 and yesterday's portfolio 2; portfolio 3 belongs to
    // product 20 and does not count. So 2 is refused and 3 passes.
    EXPECT_FALSE(passes(2));
    EXPECT_TRUE(passes(3));
    ASSERT_TRUE(m_manager->removePortfolio(1, kDay));
    // Removing portfolio 1 leaves one of the product, so a limit of 2 has room again and a limit
    // of 1 has not.
    EXPECT_TRUE(passes(2));
    EXPECT_FALSE(passes(1));
    // The rollover expires yesterday's portfolio 2, which has no position, and brings the
    // product's count to 0.
    m_manager->onTradeDateChange(kDay);
    EXPECT_TRUE(passes(1));

    // Read back: the stored portfolio of the product counts again.
    m_manager->onCommandStatus(command(4, COMMAND_RUNNING, {}, 4, kDay));
    m_file.restart();
    m_manager.reset(new ProbeManager());
    m_manager->init();
    // Portfolio 4 is the only one of product 10 in the file, so the count after the restart is 1.
    EXPECT_FALSE(passes(1));
    EXPECT_TRUE(passes(2));
}

TEST_F(PortfolioManagerTest, RemovalIsPersistedReportedAndRemembered) {
    testkit::ScopedLogCapture log(utils::LOG_LEVEL_INFO);
    m_manager->onCommandStatus(command(1, COMMAND_RUNNING));
    m_increments.clear();
    EXPECT_TRUE(m_manager->removePortfolio(7, kDay));
    EXPECT_FALSE(group(7));
    EXPECT_FALSE(stored(saveKey(7)).hasField("_typeId"));
    // Removed portfolios are kept in a document of their own, written as date&id, so that the
    // removal is still known after a restart.
    EXPECT_EQ("{ \"content\" : [ \"20300105&7\" ] }", stored(REMOVE_PORTFOLIO_KEY).jsonString());
    ASSERT_EQ(1u, m_increments.size());
    auto removed = boost::dynamic_pointer_cast<CPortfolioIncrement>(m_increments[0]);
    ASSERT_TRUE(removed);
    // A removal travels as an ordinary figures increment. The start time of -1 and the text
    // "removed" are what a listener can recognise it by.
    EXPECT_EQ(-1, removed->m_nStartTime);
    EXPECT_EQ("removed", removed->m_strPortfolioText);
    EXPECT_EQ(1, log.count("zavodurez::PortfolioManager::removePortfolio, removePortfolio " + removed->getKey()));

    // Removing it again succeeds, but is only logged: no second report and no second entry in the
    // list.
    EXPECT_TRUE(m_manager->removePortfolio(7, kDay));
    EXPECT_EQ(1, log.count("portfolio 20300105_7 is already removed."));
    EXPECT_EQ(1u, m_increments.size());

    // An id that was not found fails and must not enter the list of removed ones, which is checked
    // next.
    EXPECT_FALSE(m_manager->removePortfolio(8, kDay));
    EXPECT_EQ(1, log.count("can not find portfolio for id: 8, date: 20300105."));
    EXPECT_EQ(std::vector<std::string>({"20300105&7"}), m_manager->getRemoved());
    EXPECT_EQ("{ \"content\" : [ \"20300105&7\" ] }", stored(REMOVE_PORTFOLIO_KEY).jsonString());

    // The removed portfolio takes no deal and no status; a waiting status updates the counter.
    EXPECT_FALSE(m_manager->onDeal(deal("T1", OFFSET_OPEN, 1), true));
    m_manager->onCommandStatus(command(2, COMMAND_WAITING));
    EXPECT_EQ(1, log.count("zavodurez::PortfolioManager::onCommandStatus, Portfolio 20300105_7 is removed"));
    EXPECT_TRUE(m_manager->getGroupsData().empty());
    EXPECT_TRUE(m_manager->getApproving().empty());
    EXPECT_EQ(1u, m_increments.size());
    // Removed ids stay in use: no live portfolio plus one removed makes 1, and the counter is one
    // ahead of that.
    EXPECT_EQ(2, stored(PORTFOLIO_ID_COUNTER_KEY).getIntField("portfolioId"));
}

TEST_F(PortfolioManagerTest, TheCounterDocumentStaysAheadOfTheIdsInUse) {
    persist::CPersistService* service = testkit::PersistFile::service();
    m_manager->onCommandStatus(command(1, COMMAND_RUNNING, {}, 1));
    m_manager->onCommandStatus(command(2, COMMAND_RUNNING, {}, 2));
    m_manager->onCommandStatus(command(3, COMMAND_RUNNING, {}, 3));
    m_manager->onCommandStatus(command(4, COMMAND_RUNNING, {}, 4, kYesterday));
    ASSERT_TRUE(m_manager->removePortfolio(3, kDay));
    // Portfolios 1 and 2 are live and 3 is removed, which still counts. Portfolio 4 belongs to
    // another day and is left out.
    EXPECT_EQ(3, m_manager->checkPortfolioNumByDate(kDay));

    // The id passed in is neither used for the document nor changed: the counter becomes 3 + 1 =
    // 4, while 55 stays 55.
    int id = 55;
    m_manager->checkPersistData(kDay, id);
    EXPECT_EQ(55, id);
    const bson::BSONObj written = stored(PORTFOLIO_ID_COUNTER_KEY);
    EXPECT_EQ("{ \"curTradingDay\" : \"20300105\", \"portfolioId\" : 4 }", written.jsonString());
    // The JSON text looks the same for a 32-bit and a 64-bit number, so the type is checked
    // separately.
    EXPECT_EQ(bson::NumberInt, written.getField("portfolioId").type());

    bson::BSONObjBuilder older;
    older.append("curTradingDay", kLastWeek);
    older.append("portfolioId", 7);
    service->writeData(TRADE_DATA_TABLE, PORTFOLIO_ID_COUNTER_KEY, older.obj(), false);
    m_manager->checkPersistData(kDay, id);
    // An existing document for another day is left as it is, although the count for kDay would
    // give 4.
    EXPECT_EQ("{ \"curTradingDay\" : \"20291228\", \"portfolioId\" : 7 }", stored(PORTFOLIO_ID_COUNTER_KEY).jsonString());
}

TEST_F(PortfolioManagerTest, InitRestoresPortfoliosPrunesRemovalsAndExpiresPastEmptyOnes) {
    persist::CPersistService* service = testkit::PersistFile::service();
    // Two documents of one (date, id): the first key wins.
    for (const auto& doc : {std::make_pair("portfolio____a", 1), std::make_pair("portfolio____b", 2)}) {
        CPortfolio record;
        record.m_nPortfolioId = 5;
        record.m_strPortfolioDate = kDay;
        // The only difference between the two documents, so the product read back tells which of
        // them was taken.
        record.m_nProductId = doc.second;
        bson::BSONObjBuilder builder;
        record.appendElements(builder);
        // These keys hold neither date nor id, so init() has to take both from the record inside
        // the document.
        service->writeData(TRADE_DATA_TABLE, doc.first, builder.obj(), false);
    }
    // Last week's portfolio holds a position; yesterday's holds none.
    m_manager->onDeals({deal("T1", OFFSET_OPEN, 2, 1, kLastWeek)});
    m_manager->onCommandStatus(command(2, COMMAND_RUNNING, {}, 2, kYesterday));
    m_manager->onCommandStatus(command(3, COMMAND_RUNNING, {}, 3, kDay));
    ASSERT_TRUE(m_manager->removePortfolio(3, kDay));
    m_manager->onCommandStatus(command(4, COMMAND_RUNNING, {}, 4, kYesterday));
    ASSERT_TRUE(m_manager->removePortfolio(4, kYesterday));

    // Stored by now: portfolio 5 twice, last week's 1 with a position, yesterday's 2 without one,
    // and the removals of 3 and 4.
    m_file.restart();
    setTradeDay(kDay);
    m_manager.reset(new ProbeManager());
    testkit::ScopedLogCapture log(utils::LOG_LEVEL_INFO);
    m_manager->init();
    EXPECT_EQ(1, log.count("PortfolioManager::init, m_vRemovePortfolio size: 2."));
    // Both removals were read, as the logged size of 2 shows. The one of yesterday is then dropped
    // and only today's is remembered.
    EXPECT_EQ(std::vector<std::string>({"20300105&3"}), m_manager->getRemoved());
    ASSERT_TRUE(group(5));
    EXPECT_EQ(1, group(5)->getData()->m_nProductId);
    ASSERT_TRUE(group(1, kLastWeek));
    // Last week's portfolio survives the rollover in init() because it still holds 2.
    EXPECT_EQ(2, group(1, kLastWeek)->getPosition());
    EXPECT_FALSE(group(2, kYesterday));
    // Expiry deletes the document too; otherwise the next start would read the portfolio back.
    EXPECT_FALSE(stored(saveKey(2, kYesterday)).hasField("_typeId"));
    EXPECT_EQ(1, log.count("zavodurez::PortfolioManager::onTradeDateChange, remove position group 2, 20300104,  now "
                           "date 20300105"));
    EXPECT_EQ(1, log.count("zavodurez::PortfolioManager::onTradeDateChange to newTradeDate 20300105, checkout "
                           "timeout portfolio"));
}

TEST_F(PortfolioManagerTest, TheRolloverDestroysOnlyPastPortfoliosWithoutPosition) {
    m_manager->onDeals({deal("T1", OFFSET_OPEN, 2, 1, kYesterday)});
    m_manager->onCommandStatus(command(2, COMMAND_RUNNING, {}, 2, kYesterday));
    m_manager->onCommandStatus(command(3, COMMAND_RUNNING, {}, 3, kDay));
    // Keeps the portfolio alive after the manager lets go of it, so that its record can still be
    // looked for below.
    PortfolioWrapperPtr past = group(2, kYesterday);
    // Puts the portfolio's record into the global store, which gives the rollover something to
    // take out there.
    past->init();
    const CAccountDataPtr global = m_dataCenter->getGlobalData();
    auto inGlobal = [&]() {
        for (const IDataPtr& r : global->getVector(CPortfolio::TYPE_ID))
            if (r == past->getData()) return true;
        return false;
    };
    ASSERT_TRUE(inGlobal());

    m_manager->onTradeDateChange(kDay);
    EXPECT_FALSE(group(2, kYesterday));
    EXPECT_FALSE(inGlobal());
    EXPECT_FALSE(stored(saveKey(2, kYesterday)).hasField("_typeId"));
    // Kept although it is past, because it holds 2. Portfolio 3 holds nothing and is kept because
    // it is of today.
    EXPECT_TRUE(group(1, kYesterday));
    EXPECT_TRUE(group(3, kDay));
    // Expiry is not a removal: the pair does not enter the list, so a later status can create the
    // portfolio again.
    EXPECT_TRUE(m_manager->getRemoved().empty());
    EXPECT_TRUE(m_wholeRecords.empty());
}

TEST_F(PortfolioManagerTest, AnAccountsNewDayReportsEachChangedPortfolioOnce) {
    m_manager->onDeals({deal("T1", OFFSET_OPEN, 2, 1)});
    m_manager->onDeals({deal("T2", OFFSET_OPEN, 2, 2)});
    m_manager->onCommandStatus(command(3, COMMAND_RUNNING, {}, 3));
    nextDay("20300106");
    // Portfolio 3 has no position that could change with the day, so only the first two are
    // reported.
    ASSERT_EQ(2u, m_wholeRecords.size());
    EXPECT_EQ(group(1)->getData(), m_wholeRecords[0]);
    EXPECT_EQ(group(2)->getData(), m_wholeRecords[1]);
    // The account is already on this day, so nothing changes and nothing is reported.
    nextDay("20300106");
    EXPECT_EQ(2u, m_wholeRecords.size());
}

TEST_F(PortfolioManagerTest, IncrementRecordsAreReadAndAppliedByType) {
    auto figures = boost::make_shared<CPortfolioIncrement>();
    figures->m_nPortfolioId = 3;
    figures->m_strPortfolioDate = kDay;
    figures->m_dAmount = 12.5;
    figures->m_nWorkflowId = 9;
    auto positions = boost::make_shared<CPortfolioIncrementPosition>();
    positions->m_nPortfolioId = 4;
    positions->m_strPortfolioDate = kYesterday;
    positions->m_vecPositions.push_back(testkit::makePosition(m_store->getAccountInfo(), "CFFEX", "IF2601", 5));

    struct Case {
        IDataPtr data;
        bool increment;
        int id;
        std::string date;
    };
    // An increment with no fields set gives INVALID_INT and an empty date. For a record that is no
    // increment the id becomes -1 and the date is not touched.
    const std::vector<Case> cases = {
        {figures, true, 3, kDay},
        {boost::make_shared<CPortfolioIncrementDeal>(), true, INVALID_INT, ""},
        {positions, true, 4, kYesterday},
        {boost::make_shared<CPortfolio>(), false, -1, "unchanged"},
        {testkit::makeDeal(m_store->getAccountInfo(), "T", "S", 1), false, -1, "unchanged"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data->getBaseId());
        EXPECT_EQ(c.increment, CPortfolioHelper::isPortfolioIncrementData(c.data));
        // Starts at 0, a value no case expects, so both INVALID_INT and -1 must have been written
        // by the call.
        int id = 0;
        std::string date = "unchanged";
        CPortfolioHelper::getPortfolioIncrementInfo(c.data, id, date);
        EXPECT_EQ(c.id, id);
        EXPECT_EQ(c.date, date);
    }

    CPortfolioPtr record = boost::make_shared<CPortfolio>();
    record->m_strPortfolioText = "kept";
    CPortfolioHelper::setPortfolioIncrement(record, figures);
    EXPECT_EQ(3, record->m_nPortfolioId);
    EXPECT_EQ(12.5, record->m_dAmount);
    EXPECT_EQ(9, record->m_nWorkflowId);
    // The figures carried no text, and an empty one does not overwrite what the record has.
    EXPECT_EQ("kept", record->m_strPortfolioText);
    CPortfolioHelper::setPortfolioIncrement(record, positions);
    CPortfolioHelper::setPortfolioIncrement(record, positions);
    // Applied twice, held once: a position with a known key replaces the earlier one and is not
    // added again.
    ASSERT_EQ(1u, record->m_vecPositions.size());
    EXPECT_EQ(positions->m_vecPositions[0]->getKey(), record->m_vecPositionKeys[0]);
    // Not an increment: nothing changes.
    CPortfolioHelper::setPortfolioIncrement(record, boost::make_shared<CPortfolio>());
    // Still 3 as well after the position increment, which carries the id 4: it changes the
    // positions and not the record's identity.
    EXPECT_EQ(3, record->m_nPortfolioId);
}

TEST_F(PortfolioManagerTest, TheHourlyRolloverRunsOnTheStrand) {
    testkit::TestClock clock;
    m_manager->onTimer(boost::system::error_code());
    // Created after the first run: the next run, an hour on, expires it.
    m_manager->onCommandStatus(command(2, COMMAND_RUNNING, {}, 2, kYesterday));
    // One second short of the hour, to pin the interval down: nothing may expire yet.
    clock.advance(3599 * 1000);
    EXPECT_TRUE(group(2, kYesterday));
    clock.advance(1000);
    EXPECT_FALSE(group(2, kYesterday));
    // And it armed the run after.
    m_manager->onCommandStatus(command(3, COMMAND_RUNNING, {}, 3, kYesterday));
    clock.advance(3600 * 1000);
    EXPECT_FALSE(group(3, kYesterday));
}

TEST_F(PortfolioManagerTest, WithoutAStrandTheTimerArmsNothing) {
    testkit::TestClock clock;
    // The timer's work is posted to the strand, so without one there is nothing to run it on.
    m_manager->m_strand.reset();
    testkit::ScopedLogCapture log(utils::LOG_LEVEL_WARN);
    m_manager->onTimer(boost::system::error_code());
    EXPECT_EQ(1, log.count("PortfolioManager::onTimer, no dispatcher strand"));
    m_manager->onCommandStatus(command(2, COMMAND_RUNNING, {}, 2, kYesterday));
    clock.advance(3600 * 1000);
    // A full hour passes and yesterday's empty portfolio is still there, so no run was armed.
    EXPECT_TRUE(group(2, kYesterday));
}

TEST_F(PortfolioManagerTest, HostThreadsMeetTheRolloverOnTheStrand) {
    testkit::TestClock clock;
    testkit::ScopedLogCapture log(utils::LOG_LEVEL_INFO);
    m_manager->onTimer(boost::system::error_code());
    std::atomic<bool> stop(false);
    std::atomic<int> rounds[3] = {{0}, {0}, {0}};
    // Nothing between here and the joins may leave the test early, such as a failing ASSERT:
    // destroying a thread that was not joined ends the whole program.
    std::vector<std::thread> hosts;
    hosts.emplace_back([&]() {
        // The round is counted in the loop's step, after the body, so the counters hold finished
        // rounds only.
        for (int i = 0; !stop; ++i, ++rounds[0]) {
            std::string error;
            // Neither limit can refuse here, so the checks go on to the portfolio itself while
            // other threads remove or expire it.
            m_manager->checkCommand(command(i, COMMAND_WAITING, {{OPT_CLOSE_LONG_HISTORY, 1}}, i % 50, kYesterday), -1,
                                    INT_MAX, error);
        }
    });
    hosts.emplace_back([&]() {
        // Works on the same ids 0 to 49 as the checks and the first group of statuses, so that the
        // threads meet on the same portfolios.
        for (int i = 0; !stop; ++i, ++rounds[1]) m_manager->removePortfolio(i % 50, kYesterday);
    });
    hosts.emplace_back([&]() {
        for (int i = 0; !stop; ++i, ++rounds[2]) {
            m_manager->onCommandStatus(command(i, i % 3 == 0 ? COMMAND_WAITING : COMMAND_RUNNING, {}, i % 50,
                                               kYesterday));
            // Ids 100 to 149 are left alone by the removing thread. A removed portfolio takes no
            // more statuses, but an expired one can be created again, so these keep giving the
            // rollover something to expire.
            m_manager->onCommandStatus(command(i, COMMAND_RUNNING, {}, 100 + i % 50, kYesterday));
        }
    });
    // Each hour the strand expires yesterday's portfolios that the host threads keep making.
    auto done = [&]() {
        // At least 20 expiries and 500 finished rounds in each thread, so the test does not end
        // before the threads have really overlapped.
        return log.count("remove position group") >= 20 && rounds[0] >= 500 && rounds[1] >= 500 && rounds[2] >= 500;
    };
    // The clock moves on this thread, one rollover for each hour. The bound ends the loop if a
    // thread makes no progress, and the check of done() at the end then fails.
    for (int hour = 0; hour < 1000000 && !done(); ++hour) clock.advance(3600 * 1000);
    stop = true;
    for (std::thread& t : hosts) t.join();
    EXPECT_TRUE(done());
}

}  // namespace
}  // namespace zavodurez
