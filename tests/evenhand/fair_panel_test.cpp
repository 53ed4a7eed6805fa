// The fair-trade panel on the offscreen platform against the panel host over the real core: the
// split placed as tasks that run on the core, an instruction of a product without fair trading,
// task records refreshing the rest, the selectors and the column filters.
#include <QApplication>

#include "Dealcore/Dealcore.h"
#include "Dealcore/base/calculator/Calculator.h"
#include "Dealcore/base/data/center/DataCenter.h"
#include "Dealcore/base/task/TaskCenter.h"
#include "Dealcore/base/task/TaskImp.h"
#include "FairPanelFixture.h"
#include "deskclient/Controls.h"
#include "deskclient/Dialogs.h"
#include "recstore/RecordCodes.h"
#include "recstore/RecordEnums.h"
#include "recstore/records/CStkSubjects.h"
#include "support/records/RecordBuilders.h"
#include "support/LogLineCapture.h"

namespace zavodurez {
namespace ehtest {
namespace {

using namespace KQ::fair;

// Adds helpers to answer the panel's questions, read a column as text and publish a task record,
// so the test bodies hold little more than inputs and expected cells.
class FairPanelTest : public FairPanelFixture {
protected:
    // Answers confirmation boxes in the user's place: the text of the box is added to m_asked and
    // the given answer is returned at once. The length of m_asked therefore tells how many
    // questions the panel put, whatever the answer was.
    void answerConfirmation(QMessageBox::StandardButton answer) {
        WQ::CMessageBox::setAnswerer([this, answer](const QString&, const QString& text) {
            m_asked << text;
            return answer;
        });
    }
    // Collects the texts of column c in the order the rows are shown. Hidden rows are left out, so
    // comparing the whole vector checks the number and order of the rows along with their cells.
    std::vector<QString> column(int c) {
        std::vector<QString> out;
        for (const FairRowPtr& row : m_panel->rows().shown()) out.push_back(row->itemText(c));
        return out;
    }
    // A task record of the day as the core publishes it, for the instruction's first parameter.
    void publishTask(int taskId, int traderType, const std::string& date, const std::string& user, int target,
                     double frozen) {
        CTaskDetailPtr task = boost::make_shared<CTaskDetail>();
        task->m_nTaskId = taskId;
        // The trader type, day and user in the tag decide whether the panel takes the record into
        // account; the cases of the column seven test vary them one at a time.
        task->m_zwTag = boost::make_shared<CZwOrderTag>();
        task->m_zwTag->m_eTraderType = traderType;
        task->m_zwTag->m_strDate = date;
        task->m_zwTag->m_strUser = user;
        task->m_zwTag->m_nFundProductID = host::DemoDay::PRODUCT;
        // The parameter is copied so that the record names the same instrument as the row of
        // instruction 201, while the instruction in m_day keeps its own target and frozen volume.
        CCodeOrderParamPtr param = boost::dynamic_pointer_cast<CCodeOrderParam>(m_day[0]->m_stockParams[0]->copy());
        param->m_nNum = target;
        param->m_dFrozenNum = frozen;
        // The record carries the parameter in BSON form, so target and frozen volume must be set
        // before toBson; a later change to param would not reach the record.
        bson::BSONObjBuilder body;
        body.append("m_param", param->toBson());
        task->m_bsonParams = body.obj();
        Dealcore::instance()->getDataCenter()->updateData("", task);
        // Runs the events already queued, so a refresh that was posted rather than called directly
        // has reached the panel before the caller reads its cells.
        QApplication::processEvents();
    }

    // Grows with each question and is not emptied by answerConfirmation, so a test that loops over
    // cases has to clear it itself.
    QStringList m_asked;
};

TEST_F(FairPanelTest, RoleTwoHundredPlacesTheColumnEightSharesAsTasksThatRunOnTheCore) {
    makePanel();
    ASSERT_EQ(3, rows());
    // The rests 300, 100 and 600 sum to 1000, so a total of 500 gives 150, 50 and 300, which are
    // cut to units of 100: 100, 0 and 300. The statistics add up the cut shares, hence 400 and not
    // the 500 entered.
    m_panel->totalCell()->setValue(500);
    EXPECT_EQ((std::vector<QString>{"300", "100", "600"}), column(COL_REST));
    EXPECT_EQ((std::vector<QString>{"100", "0", "300"}), column(COL_SHARE));
    EXPECT_EQ("400", m_panel->table()->statisticsText(COL_SHARE));

    answerConfirmation(QMessageBox::Yes);
    m_panel->orderButton()->click();

    // The row of share 0 is neither confirmed nor placed.
    const auto& placed = KQ::CFrontdesk::instance()->placeRequests();
    ASSERT_EQ(2u, placed.size());
    // Each instruction with a share is asked about on its own, so two questions stand for the two
    // placed instructions.
    ASSERT_EQ(2, m_asked.size());
    EXPECT_TRUE(m_asked[0].contains("600000")) << m_asked[0].toStdString();
    EXPECT_EQ(201, placed[0].command->m_nID);
    EXPECT_EQ(203, placed[1].command->m_nID);
    ASSERT_EQ(1u, placed[0].params.size());
    EXPECT_EQ(100, placed[0].params[0]->m_nNum);
    EXPECT_EQ(300, placed[1].params[0]->m_nNum);
    EXPECT_EQ(TRADER_TYPE_STOCK, placed[0].traderType);

    const auto& tasks = frontdesk()->placedTasks();
    ASSERT_EQ(2u, tasks.size());
    // Both arrays follow the order in which the tasks were placed, so index i names the same
    // instruction in tasks, volumes and commands.
    const int volumes[] = {100, 300};
    const int commands[] = {201, 203};
    for (size_t i = 0; i < tasks.size(); ++i) {
        SCOPED_TRACE(i);
        const CTaskDetailPtr record = tasks[i]->getTaskDetail();
        EXPECT_EQ(TASK_STATUS_RUNNING, record->m_eStatus);
        EXPECT_EQ(commands[i], record->m_zwTag->m_nCommandID);
        EXPECT_EQ(std::string(ME), record->m_zwTag->m_strUser);
        EXPECT_EQ(std::string(host::DemoDay::TRADING_DAY), record->m_zwTag->m_strDate);
        // The volume is read from the task's own BSON parameters, which shows that the share, and
        // not the instruction's target of 500 or 600, went through to the core.
        EXPECT_EQ(volumes[i], record->m_bsonParams.getIntField("m_nOrderNum"));
        EXPECT_TRUE(Dealcore::instance()->getTaskCenter()->getTaskById(record->m_nTaskId));
    }
    // The volume handed to the tasks is no longer to be split; the user is told what was placed.
    EXPECT_EQ((std::vector<QString>{"200", "100", "300"}), column(COL_REST));
    // The tip has one entry for each placed instruction, with the instruction's number and how
    // many orders were placed for it.
    EXPECT_TRUE(WQ::CMessageTip::lastTip().contains(QString::fromUtf8("指令201: 已下单 1 笔")))
        << WQ::CMessageTip::lastTip().toStdString();
    EXPECT_TRUE(WQ::CMessageTip::lastTip().contains(QString::fromUtf8("指令203: 已下单 1 笔")));
}

// The shares of all instructions must be fixed before the first one is placed, because placing
// changes the rests that the split weighs.
TEST_F(FairPanelTest, EveryInstructionIsPlacedWithTheSharesShownWhenTheUserAsked) {
    makePanel();
    m_panel->totalCell()->setValue(700);
    // Of 700, the rests 300, 100 and 600 get 210, 70 and 420, cut to 200, 0 and 400.
    ASSERT_EQ((std::vector<QString>{"200", "0", "400"}), column(COL_SHARE));
    answerConfirmation(QMessageBox::Yes);
    m_panel->orderButton()->click();
    // Placing the first holds its volume, and the split that follows would give the last 500.
    const auto& placed = KQ::CFrontdesk::instance()->placeRequests();
    ASSERT_EQ(2u, placed.size());
    EXPECT_EQ(200, placed[0].params[0]->m_nNum);
    // With the first 200 held, the rests would be 100, 100 and 600, and 700 * 600 / 800 = 525
    // would be cut to 500. Seeing 400 here proves that the shares were taken before any placing.
    EXPECT_EQ(400, placed[1].params[0]->m_nNum);
    EXPECT_EQ((std::vector<QString>{"100", "100", "200"}), column(COL_REST));
}

// Each case stops the order at a different point. A refusal comes after the questions, and the
// second instruction is still asked about when the first is refused; a wrong role or a split
// without shares ends the order before any question, so asked is 0.
TEST_F(FairPanelTest, NothingIsPlacedWithoutRoleConfirmationOrShares) {
    struct Case {
        const char* name;
        int role;
        int total;
        QMessageBox::StandardButton answer;
        int asked;
        const char* tip;
    };
    const Case cases[] = {
        {"refused", KQ::ROLE_200, 500, QMessageBox::No, 2, "已取消"},
        {"other role", KQ::ROLE_500, 500, QMessageBox::Yes, 0, "当前角色不能下单"},
        {"all shares 0", KQ::ROLE_200, 0, QMessageBox::Yes, 0, "没有可下单的分配量"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KQ::getUserConfig()->roleCode = c.role;
        makePanel();
        m_panel->totalCell()->setValue(c.total);
        // Questions of the case before would otherwise be counted again in this one.
        m_asked.clear();
        answerConfirmation(c.answer);
        m_panel->orderButton()->click();
        EXPECT_EQ(c.asked, m_asked.size());
        // No case places anything, so the lists of requests and tasks need no reset between cases
        // and must be empty after each.
        EXPECT_TRUE(KQ::CFrontdesk::instance()->placeRequests().empty());
        EXPECT_TRUE(frontdesk()->placedTasks().empty());
        EXPECT_TRUE(WQ::CMessageTip::lastTip().contains(QString::fromUtf8(c.tip))) << WQ::CMessageTip::lastTip().toStdString();
    }
}

TEST_F(FairPanelTest, AProductWithFairTradingOffIsHiddenUntilItIsOn) {
    host::DemoDay::fairTradeProduct(false);
    testsupport::ScopedLogCapture log(utils::LOG_LEVEL_INFO);
    makePanel();
    EXPECT_EQ(0, rows());
    EXPECT_TRUE(m_panel->commands().empty());
    // One line for each of the three instructions: the product's setting is checked per
    // instruction, not once for the panel.
    EXPECT_EQ(3, log.count("[KQ::CFairTradePanel::updateCommandStatus] [Product FairTrade|0] hide command: ."));

    // Switching the product on is enough to bring the rows back; the panel is not built anew and
    // the instructions are not filed again.
    host::PanelHost::setProduct(host::DemoDay::fairTradeProduct(true));
    EXPECT_EQ(3, rows());
}

// Filing a changed copy of a known instruction has one of two results: an ended state removes its
// rows, while a copy that fails the user or server-run check is ignored and the rows loaded before
// stay.
TEST_F(FairPanelTest, InstructionsOfOtherUsersFlowsOrStatesGetNoRows) {
    makePanel();
    refile(201, [](COrderCommand& c) { c.m_vUsers.push_back("fm2"); });
    refile(202, [](COrderCommand& c) { c.m_eStatus = COMMAND_COMPLETED; });
    refile(203, [](COrderCommand& c) { c.m_bServerRun = true; });
    // Handed to another user and server-run copies change nothing; the ended one is gone.
    EXPECT_EQ((std::vector<int>{201, 203}), [&] {
        std::vector<int> ids;
        for (const auto& entry : m_panel->commands()) ids.push_back(entry.first);
        return ids;
    }());
    EXPECT_EQ(2, rows());
    // The host's clear only logs.
    m_panel->clear();
    EXPECT_EQ(2, rows());
    EXPECT_EQ(2u, m_panel->commands().size());

    // More frozen than the target: nothing is left to split, and it is logged.
    testsupport::ScopedLogCapture log(utils::LOG_LEVEL_INFO);
    // The users are set back to ME alone, since the copy that also named fm2 left the panel
    // unchanged and this one has to be taken over.
    refile(201, [](COrderCommand& c) {
        c.m_vUsers = {ME};
        c.m_stockParams[0]->m_dFrozenNum = 650;
    });
    EXPECT_EQ("0", cell(201, COL_REST));
    // The line must appear at least once; how often the row is worked out during one refile is
    // left open.
    EXPECT_LE(1, log.count("[KQ::CFairTradePanel::updateSpecialRow] CFairTradePanel::updateSpecialRow target =  500 frozen = 650."));

    // The panel gone, the manager's and the data centre's callbacks reach nothing.
    delete m_panel;
    m_panel = nullptr;
    refile(201, [](COrderCommand& c) { c.m_eStatus = COMMAND_RUNNING; });
    publishTask(9001, TRADER_TYPE_STOCK, host::DemoDay::TRADING_DAY, ME, 500, 450);
}

// A credit instruction is kept only once the account's store holds a subject for one of its
// instruments. Here 600000 gets one and 600519 does not, which is enough for the instruction but
// does not make a row of the financed buy.
TEST_F(FairPanelTest, ACreditInstructionShowsItsBuysAndSellsOnceOneInstrumentIsASubject) {
    DataCenterPtr center = Dealcore::instance()->getDataCenter();
    // The calculator belongs to the process-wide core, so it is saved and put back at the end. The
    // checks in between are EXPECTs, which let the body run on to that restore even when one
    // fails.
    const CalculatorPtr saved = Dealcore::instance()->getCalculator();
    Dealcore::instance()->setCalculator(boost::make_shared<Calculator>());
    CAccountInfoPtr account = testkit::makeAccountInfo(BROKER_TYPE_CREDIT, "880000051");
    CAccountDataPtr store = boost::make_shared<CAccountData>(CAccountData::PRICE_UPDATE_OFF);
    store->setAccountInfo(account);
    center->addAccount(account->getKey(), store);
    KQ::getUserConfig()->accounts[account->m_strAccountId] = account;
    COrderCommandPtr credit =
        host::DemoDay::makeCommand(204, COMMAND_RUNNING, account, {{"600000", 400}, {"600519", 200}}, {ME});
    credit->m_eTradeType = TRADER_TYPE_CREDIT;
    // Both parameters get a price because the panel starts with the filter (">", 0), which hides
    // unpriced rows. The second row's absence can then only come from its operation.
    credit->m_stockParams[0]->m_dFixPrice = 10.5;
    credit->m_stockParams[1]->m_dFixPrice = 1680.0;
    credit->m_stockParams[1]->m_eOperationType = OPT_FIN_BUY;
    m_day.push_back(credit);

    makePanel();
    host::PanelHost::fileCommand(credit);
    EXPECT_EQ(0u, m_panel->commands().count(204));

    CStkSubjectsPtr subject = boost::make_shared<CStkSubjects>();
    subject->m_nPlatformId = account->m_nPlatformId;
    subject->m_strBrokerId = account->m_strBrokerId;
    subject->m_strExchangeID = "SH";
    subject->m_strInstrumentID = "600000";
    subject->m_strAccountId = account->m_strAccountId;
    store->updateData(subject);
    // Nothing in the instruction changes; filing it again makes the panel decide once more, now
    // with the subject in the store.
    refile(204, [](COrderCommand&) {});
    EXPECT_EQ(1u, m_panel->commands().count(204));
    // The financed buy is not a row of this panel.
    EXPECT_TRUE(m_panel->rows().model().containData(rowKeyOf(204, 0)));
    EXPECT_FALSE(m_panel->rows().model().containData(rowKeyOf(204, 1)));

    // The account was added to the shared data centre and is taken out again so that it does not
    // carry over into other tests.
    center->removeAccount(account->getKey());
    store->clear();
    Dealcore::instance()->setCalculator(saved);
}

// The frozen volume differs in each case, so a record taken by mistake would show: the futures
// task, for instance, would turn the rest of 300 into 500 - 330 = 170.
TEST_F(FairPanelTest, ATaskRecordOfTheDayRefreshesColumnSeven) {
    makePanel();
    m_panel->totalCell()->setValue(500);
    ASSERT_EQ("300", cell(201, COL_REST));
    struct Case {
        const char* name;
        int traderType;
        std::string date;
        std::string user;
        double frozen;
        const char* rest;
    };
    const Case cases[] = {
        {"futures task", TRADER_TYPE_FUTURE, host::DemoDay::TRADING_DAY, ME, 330, "300"},
        {"yesterday", TRADER_TYPE_STOCK, "20261225", ME, 360, "300"},
        {"another user off the fast flow", TRADER_TYPE_STOCK, host::DemoDay::TRADING_DAY, "fm2", 390, "300"},
        {"the system's", TRADER_TYPE_STOCK, host::DemoDay::TRADING_DAY, "系统", 380, "120"},
        {"the user's", TRADER_TYPE_STOCK, host::DemoDay::TRADING_DAY, ME, 450, "50"},
    };
    int id = 9100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString before = cell(201, COL_REST);
        // The model's count of changed rows keeps running, so each case compares it with the value
        // before its own record.
        const long long repainted = m_panel->table()->qtModel()->changedRows();
        publishTask(++id, c.traderType, c.date, c.user, 500, c.frozen);
        EXPECT_EQ(QString::fromUtf8(c.rest), cell(201, COL_REST));
        // Only the row whose rest moved is repainted.
        EXPECT_EQ(before == cell(201, COL_REST) ? 0 : 1, m_panel->table()->qtModel()->changedRows() - repainted);
    }
    // The rest shown moves the statistics; the split keeps the rests as loaded.
    EXPECT_EQ("750", m_panel->table()->statisticsText(COL_REST));
    EXPECT_EQ("100", cell(201, COL_SHARE));

    testsupport::ScopedLogCapture log(utils::LOG_LEVEL_INFO);
    // 520 frozen against a target of 500 would leave -20; the cell stops at 0 and the case is
    // logged once.
    publishTask(++id, TRADER_TYPE_STOCK, host::DemoDay::TRADING_DAY, ME, 500, 520);
    EXPECT_EQ("0", cell(201, COL_REST));
    EXPECT_EQ(1, log.count("CFairTradePanel::slotTaskDetail target =  500 frozen = 520."));
}

TEST_F(FairPanelTest, SelectorsPriceAndColumnFiltersChooseTheRows) {
    makePanel();
    EXPECT_EQ(4, m_panel->nameSelector()->count());  // the three names and "全部"
    auto choose = [](WQ::CComboBox* box, const char* text) { box->setCurrentIndex(box->findText(QString::fromUtf8(text))); };
    choose(m_panel->nameSelector(), "平安银行");
    EXPECT_EQ(1, rows());
    // With one name chosen, the total cell steps by the unit of that instrument.
    EXPECT_EQ(100, m_panel->totalCell()->step());
    choose(m_panel->nameSelector(), ALL_NAMES);
    EXPECT_EQ(3, rows());

    choose(m_panel->directionSelector(), SELL_TEXT);
    EXPECT_EQ(0, rows());
    // The instructions of the day are all buys, so the direction has to go back before the price
    // filter has rows to choose from.
    choose(m_panel->directionSelector(), BUY_TEXT);

    m_panel->priceValue()->setText("100");
    EXPECT_EQ(1, rows());
    EXPECT_EQ("600519", cell(203, COL_CODE));
    // The comparison changes while the value of 100 stays, so the two rows that (">", 100) left
    // out now show and 600519 goes.
    m_panel->priceCompare()->chooseItem(PRICE_LESS_EQUAL);
    EXPECT_EQ(2, rows());
    // Back to the initial (">", 0), so that the column filter below works on all three rows.
    m_panel->priceValue()->setText("0");
    m_panel->priceCompare()->chooseItem(PRICE_GREATER);

    m_panel->table()->setColumnFilter(COL_NAME, WQ::FILTER_CONTAINS, {QString::fromUtf8("银行")});
    EXPECT_EQ(2, rows());
    m_panel->table()->clearColumnFilters();
    EXPECT_EQ(3, rows());
}

}  // namespace
}  // namespace ehtest
}  // namespace zavodurez
