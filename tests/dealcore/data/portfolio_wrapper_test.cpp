// One portfolio: deals applied once (also across a restart) to positions kept apart from the
// account's holdings, the checks of closing instructions with their exact refusals, and the
// trading-day rollover.
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "Dealcore/base/calculator/positions/PositionCalculator.h"
#include "Dealcore/base/data/center/PortfolioWrapper.h"
#include "Dealcore/ZwConstants.h"
#include "keepsake/PersistService.h"
#include "kit/calculator/CalculatorFixture.h"
#include "kit/LogCapture.h"
#include "kit/store/PersistFile.h"
#include "kit/portfolio/PortfolioKit.h"
#include "recstore/records/CCodeOrderParam.h"
#include "recstore/records/COrderCommand.h"
#include "recstore/records/CPortfolio.h"
#include "recstore/records/CStockInfo.h"
#include "recstore/RecordCodes.h"
#include "recstore/records/CZwOrderTag.h"
#include "recstore/records/KeyedList.h"

namespace zavodurez {
namespace {

// The store, the portfolio record, the deals and the commands all carry this one day. It is also
// part of the portfolio's save key and the prefix of each recorded deal key, so a different day in
// one place would make those keys disagree.
const char* const kDay = "20260105";

// Opens the protected rules to the test.
class ProbeWrapper : public PortfolioWrapper {
public:
    using PortfolioWrapper::PortfolioWrapper;
    using PortfolioWrapper::isCanClose;
};

// Each test gets a new store and a new wrapper for portfolio 7. The id and day in the save key, in
// the record and in the deals and commands must stay equal, since the restart tests build the same
// key again to find the document.
class PortfolioWrapperTest : public testkit::CalculatorFixture {
protected:
    // The base SetUp runs first because the store and the core used below come from the base
    // fixture. The contract goes into the store before any deal on it is applied.
    void SetUp() override {
        CalculatorFixture::SetUp();
        m_store = startedStore(BROKER_TYPE_FUTURE, "pf");
        m_store->setTradeDate(kDay);
        m_store->setData(testkit::makeFeeWithRates(m_store->getAccountInfo(),
                                                   testkit::makeContract("CFFEX", "IF2601", 300, 0.0, 0.0, 100.0)));
        m_core->setCalculator(boost::make_shared<Calculator>(boost::make_shared<PositionCalculator>()));
        // The wrapper knows its save key from construction, while the record arrives separately
        // through setData. A wrapper built from the same key can therefore be filled from a stored
        // document instead, as the restart test does.
        m_wrapper = boost::make_shared<ProbeWrapper>("portfolio____" + CPortfolio::genKey(kDay, 7));
        m_wrapper->setData(record());
    }

    static CPortfolioPtr record() {
        CPortfolioPtr r = boost::make_shared<CPortfolio>();
        r->m_nPortfolioId = 7;
        r->m_strPortfolioDate = kDay;
        return r;
    }
    // Every call builds a new object. Two calls with the same trade id thus give equal deals at
    // different addresses, and a repeat can be recognised by its key but not by its pointer.
    CDealDetailPtr deal(const std::string& tradeId, int direction, int offset, int volume) const {
        return testkit::portfolioDeal(m_store->getAccountInfo(), tradeId, direction, offset, volume, kDay);
    }
    // Each pair in params is an operation type and a volume. The workflow defaults to 1; a test
    // passes 2 to get a command that the checked closes of workflow 1 do not block.
    boost::shared_ptr<COrderCommand> command(int id, int status, const std::vector<std::pair<int, int> >& params,
                                             int workflow = 1) const {
        return testkit::portfolioCommand(m_store->getAccountInfo(), id, status, params, workflow, 7, kDay);
    }
    // A yesterday's long holding of 100 opened by "开多", straight into the record.
    void holdYesterdayLong(int volume) {
        // getData hands out the live record, so what is pushed here is what the closing checks see
        // later.
        CPortfolioPtr r = m_wrapper->getData();
        CPositionDetailPtr p = testkit::makePosition(m_store->getAccountInfo(), "CFFEX", "IF2601", volume, volume);
        p->m_bIsToday = false;
        // The operation in the order tag tells the closing check how the holding was opened. With
        // OPT_OPEN_LONG and the today flag off, it can be matched by a yesterday's close of a long
        // but not by a today's close.
        p->m_orderTag = boost::make_shared<CZwOrderTag>();
        p->m_orderTag->m_eOperationType = OPT_OPEN_LONG;
        // Keys and positions are parallel vectors: entry i of one belongs to entry i of the other,
        // so both grow together.
        r->m_vecPositionKeys.push_back(p->getKey());
        r->m_vecPositions.push_back(p);
    }

    CAccountDataPtr m_store;
    boost::shared_ptr<ProbeWrapper> m_wrapper;
};

TEST_F(PortfolioWrapperTest, DealsApplyOnceToThePortfoliosOwnPositions) {
    // onDeal answers with the keys of the positions the deal touched: one key here for the opened
    // holding, and an empty list when the deal was already applied.
    const std::vector<std::string> opened = m_wrapper->onDeal(deal("T1", ENTRUST_BUY, OFFSET_OPEN, 3));
    ASSERT_EQ(1u, opened.size());
    EXPECT_EQ(3, m_wrapper->getPosition());
    // The account's holdings are not the portfolio's.
    EXPECT_TRUE(m_store->getVector(CPositionDetail::TYPE_ID).empty());
    const CPortfolioPtr r = m_wrapper->getData();
    ASSERT_EQ(1u, r->m_vecPositions.size());
    EXPECT_EQ(opened[0], r->m_vecPositionKeys[0]);
    EXPECT_EQ(0, r->m_vecPositions[0]->m_nFrozenVolume);
    // A deal is remembered under the trading day, the splitter and its own key, which keeps equal
    // trade ids of different days apart.
    EXPECT_EQ(kDay + std::string(KEY_SPLITTER) + deal("T1", ENTRUST_BUY, OFFSET_OPEN, 3)->getKey(), r->m_vecDealKeys[0]);

    // The same deal again changes nothing.
    EXPECT_TRUE(m_wrapper->onDeal(deal("T1", ENTRUST_BUY, OFFSET_OPEN, 3)).empty());
    EXPECT_EQ(3, m_wrapper->getPosition());
    EXPECT_EQ(1u, r->m_vecDeals.size());

    // Closing 2 of the 3 lots reports the key of the same holding, so the close shrinks the
    // existing position to 1 rather than adding a second one.
    EXPECT_EQ(std::vector<std::string>({opened[0]}), m_wrapper->onDeal(deal("T2", ENTRUST_SELL, OFFSET_CLOSE, 2)));
    EXPECT_EQ(1, m_wrapper->getPosition());
}

TEST_F(PortfolioWrapperTest, TheAppliedDealsSurviveARestart) {
    testkit::PersistFile file;
    m_wrapper->onDeal(deal("T1", ENTRUST_BUY, OFFSET_OPEN, 3));
    m_wrapper->save();
    const std::string saveKey = "portfolio____" + CPortfolio::genKey(kDay, 7);
    // The restart comes after the save and before the read, so the document below can only come
    // from what was persisted, not from the first wrapper.
    file.restart();
    const bson::BSONObj document = file.service()->readData(TRADE_DATA_TABLE, saveKey);
    ASSERT_TRUE(document.hasField("_typeId")) << document.toString();

    ProbeWrapper loaded(saveKey);
    loaded.load(document);
    EXPECT_EQ(3, loaded.getPosition());
    // The list of applied deals is part of the document. Without it T1 would be applied a second
    // time after a restart and the position would become 6.
    EXPECT_TRUE(loaded.onDeal(deal("T1", ENTRUST_BUY, OFFSET_OPEN, 3)).empty());
    // The position index came back: a close finds the loaded holding.
    EXPECT_EQ(1u, loaded.onDeal(deal("T2", ENTRUST_SELL, OFFSET_CLOSE, 1)).size());
    EXPECT_EQ(2, loaded.getPosition());

    // Deleting removes the stored document, which the next read shows by a missing _typeId field.
    loaded.deleteRedis();
    EXPECT_FALSE(file.service()->readData(TRADE_DATA_TABLE, saveKey).hasField("_typeId"));
}

TEST_F(PortfolioWrapperTest, ARecordPastTheDocumentLimitKeepsTheLastStoredDocument) {
    testkit::PersistFile file;
    m_wrapper->onDeal(deal("T1", ENTRUST_BUY, OFFSET_OPEN, 3));
    m_wrapper->save();
    // Thousands of holdings make a document past the store's size limit.
    CPortfolioPtr r = m_wrapper->getData();
    for (int i = 0; i < 12000; ++i) {
        CPositionDetailPtr p = testkit::makePosition(m_store->getAccountInfo(), "CFFEX", "IF" + std::to_string(3000 + i), 1);
        // The instrument codes run from IF3000 to IF14999, so each key is new and 12000 holdings
        // are really added. keyedSet keeps the key and position vectors in step.
        keyedSet(r->m_vecPositionKeys, r->m_vecPositions, p->getKey(), p);
    }
    // The capture starts after the first, successful save, so the one error counted belongs to the
    // oversized save.
    testkit::ScopedLogCapture log(utils::LOG_LEVEL_ERROR);
    EXPECT_NO_THROW(m_wrapper->save());
    EXPECT_EQ(1, log.count("not written"));
    // Pending writes are flushed before the read; otherwise the check could see the old document
    // merely because a newer one was still waiting.
    file.service()->flush();
    ProbeWrapper loaded("portfolio____" + CPortfolio::genKey(kDay, 7));
    loaded.load(file.service()->readData(TRADE_DATA_TABLE, "portfolio____" + CPortfolio::genKey(kDay, 7)));
    EXPECT_EQ(3, loaded.getPosition());
}

// The steps share one wrapper and build on each other: command 11 is checked, runs and completes,
// and command 12 is refused while 11 is open and accepted after it has ended. Reordering them
// changes the expected refusals.
TEST_F(PortfolioWrapperTest, ClosingInstructionsAreCheckedAgainstWhatIsHeldAndWhatRuns) {
    holdYesterdayLong(100);
    std::string error;
    // Opening instructions pass whatever the tables hold, and are not recorded.
    EXPECT_TRUE(m_wrapper->checkCommand(command(1, COMMAND_RUNNING, {{OPT_OPEN_LONG, 5000}}), error));
    EXPECT_EQ(0u, m_wrapper->checkedCloseCommands());

    struct Case {
        const char* name;
        std::vector<std::pair<int, int> > params;
        bool passes;
    };
    // Volumes of the parameters are added up before they are compared with the 100 held: 60 + 40 =
    // 100 still passes, 60 + 50 = 110 does not, although each part alone would fit.
    const std::vector<Case> volumes = {
        {"60 + 40 of a yesterday close", {{OPT_CLOSE_LONG_HISTORY, 60}, {OPT_CLOSE_LONG_HISTORY, 40}}, true},
        {"60 + 50 of a yesterday close", {{OPT_CLOSE_LONG_HISTORY, 60}, {OPT_CLOSE_LONG_HISTORY, 50}}, false},
        {"a today's close of a yesterday's holding", {{OPT_CLOSE_LONG_TODAY, 10}}, false},
        {"close first, any day", {{OPT_CLOSE_LONG_TODAY_FIRST, 100}}, true},
        {"an opening first parameter beside a close", {{OPT_OPEN_LONG, 1}, {OPT_CLOSE_LONG_HISTORY, 10}}, false},
    };
    for (const Case& c : volumes) {
        SCOPED_TRACE(c.name);
        // This text on entry marks a test run. A pass leaves it as it was and a refusal replaces
        // it with the reason, so the string is both input and output and must be set anew for each
        // case.
        std::string text = "OnCommandTest";
        EXPECT_EQ(c.passes, m_wrapper->checkCommand(command(10, COMMAND_WAITING, c.params), text));
        EXPECT_EQ(c.passes ? "OnCommandTest" : "投资组合检测失败, 平仓量大于持仓量", text);
    }
    // A test run records nothing.
    EXPECT_EQ(0u, m_wrapper->checkedCloseCommands());

    // A checked close of the same workflow, date and id blocks the next until it ends.
    EXPECT_TRUE(m_wrapper->checkCommand(command(11, COMMAND_WAITING, {{OPT_CLOSE_LONG_HISTORY, 50}}), error));
    EXPECT_EQ(1u, m_wrapper->checkedCloseCommands());
    // 50 + 10 is within the 100 held, so the refusal comes from the pending check of command 11
    // and not from the volume.
    EXPECT_FALSE(m_wrapper->checkCommand(command(12, COMMAND_WAITING, {{OPT_CLOSE_LONG_HISTORY, 10}}), error));
    EXPECT_EQ("投资组合检测失败, 有正在交易的平仓指令", error);
    // Another workflow is not blocked by it.
    error.clear();
    EXPECT_TRUE(m_wrapper->checkCommand(command(13, COMMAND_WAITING, {{OPT_CLOSE_LONG_HISTORY, 10}}, 2), error));
    EXPECT_EQ("", error);

    // A running closing instruction refuses every close, before any volume is looked at.
    m_wrapper->onCommand(command(11, COMMAND_RUNNING, {{OPT_CLOSE_LONG_HISTORY, 50}}));
    // 1000 is far above the 100 held, yet the message names the running instruction, which proves
    // that this check comes first.
    EXPECT_FALSE(m_wrapper->checkCommand(command(14, COMMAND_WAITING, {{OPT_CLOSE_LONG_HISTORY, 1000}}), error));
    EXPECT_EQ("投资组合检测失败, 有正在运行的指令", error);

    // Its final state clears both tables for it.
    m_wrapper->onCommand(command(11, COMMAND_COMPLETED, {{OPT_CLOSE_LONG_HISTORY, 50}}));
    // Command 13 was checked but never reported as running; its cancellation still has to remove
    // its entry from the checked closes.
    m_wrapper->onCommand(command(13, COMMAND_CANCELED, {{OPT_CLOSE_LONG_HISTORY, 10}}, 2));
    EXPECT_EQ(0u, m_wrapper->runningCommands());
    EXPECT_EQ(0u, m_wrapper->checkedCloseCommands());
    error.clear();
    EXPECT_TRUE(m_wrapper->checkCommand(command(12, COMMAND_WAITING, {{OPT_CLOSE_LONG_HISTORY, 10}}), error));
}

TEST_F(PortfolioWrapperTest, WhichOperationClosesWhichPosition) {
    struct Case {
        bool today;
        EOperationType opened;
        EOperationType closing;
        bool closes;
    };
    // The plain today and history closes need a holding of that day, while the "first" variants
    // take either day. Long and short never mix. A plain buy is closed by a sell but not by
    // OPT_CLOSE_LONG, and a financed buy is not closed by a plain sell.
    const std::vector<Case> cases = {
        {true, OPT_OPEN_LONG, OPT_CLOSE_LONG_TODAY, true},       {false, OPT_OPEN_LONG, OPT_CLOSE_LONG_TODAY, false},
        {false, OPT_OPEN_LONG, OPT_CLOSE_LONG_HISTORY, true},    {true, OPT_OPEN_LONG, OPT_CLOSE_LONG_HISTORY, false},
        {true, OPT_OPEN_LONG, OPT_CLOSE_LONG_HISTORY_FIRST, true}, {false, OPT_OPEN_LONG, OPT_CLOSE_LONG_TODAY_FIRST, true},
        {true, OPT_OPEN_SHORT, OPT_CLOSE_SHORT_TODAY, true},     {false, OPT_OPEN_SHORT, OPT_CLOSE_SHORT_HISTORY, true},
        {false, OPT_OPEN_SHORT, OPT_CLOSE_LONG_HISTORY, false},  {true, OPT_OPEN_SHORT, OPT_CLOSE_SHORT_HISTORY_FIRST, true},
        {true, OPT_BUY, OPT_SELL, true},                         {true, OPT_BUY, OPT_CLOSE_LONG, false},
        {true, OPT_CLOSE_SHORT, OPT_CLOSE_LONG, true},           {true, OPT_FIN_BUY, OPT_SELL, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.opened) + " by " + std::to_string(c.closing) + (c.today ? " today" : ""));
        EXPECT_EQ(c.closes, ProbeWrapper::isCanClose(c.today, c.opened, c.closing));
    }
}

TEST_F(PortfolioWrapperTest, TheRolloverMovesPositionsToTheAccountsDayOnce) {
    m_wrapper->onDeal(deal("T1", ENTRUST_BUY, OFFSET_OPEN, 3));
    // The account moves to the next day while the position still carries the day of its deal; this
    // difference is what triggers the rollover.
    CAccountDetailPtr funds = m_store->getAccountDetail();
    funds->m_strTradingDay = "20260106";
    m_store->setData(funds);
    EXPECT_TRUE(m_wrapper->onAccountInitilized(m_store));
    const CPositionDetailPtr p = m_wrapper->getData()->m_vecPositions[0];
    EXPECT_EQ("20260106", p->m_strTradingDay);
    EXPECT_FALSE(p->m_bIsToday);
    // The 3 lots opened on the previous day become yesterday's volume and are fully usable, with
    // nothing left on the road.
    EXPECT_EQ(3, p->m_nYesterdayVolume);
    EXPECT_EQ(3, p->m_nCanUseVolume);
    EXPECT_EQ(0, p->m_nOnRoadVolume);
    // The position now has the account's day, so a second call finds nothing to move and reports
    // no change.
    EXPECT_FALSE(m_wrapper->onAccountInitilized(m_store));

    // An account without portfolio positions changes nothing.
    CAccountDataPtr other = startedStore(BROKER_TYPE_FUTURE, "pf2");
    EXPECT_FALSE(m_wrapper->onAccountInitilized(other));
}

}  // namespace
}  // namespace zavodurez
