// The detail dialog's tabs and refresh, its progress tab's copy and re-order, and the card's
// work-flow diagram, over the host.
#include <QApplication>
#include <QClipboard>
#include <QSignalSpy>

#include "PanelFixture.h"
#include "Dealcore/Dealcore.h"
#include "Dealcore/base/data/center/DataCenter.h"
#include "deskclient/Dialogs.h"
#include "recstore/RecordCodes.h"
#include "recstore/records/COrderDetail.h"
#include "recstore/records/CTaskDetail.h"
#include "recstore/records/CFutureHedgeParamPair.h"

namespace zavodurez {
namespace bbtest {
namespace {

// The tests reach the dialog through the table's own click event, so the path from the detail cell
// to the dialog is covered too.
class DetailTest : public PanelFixture {
protected:
    // The row argument is 0 whichever instruction is meant; the key tells them apart. The table
    // keeps one dialog, so a pointer from an earlier call stays valid after another instruction is
    // opened.
    KQ::CCommandInfoWidget* openDetail(int id) {
        table()->handleEvent(WQ::UI_EVENT_TEXT_CELL_CLICK, KQ::CMD_COL_DETAIL, 0, rowKey(id), nullptr);
        return table()->detailDialog();
    }
    // Collects the states in the order the flow list holds its nodes, which is the order of the
    // work-flow steps.
    std::vector<int> nodeStates() {
        std::vector<int> out;
        for (KQ::CCommandFlowPerson* p : m_panel->card()->flowList()->persons()) out.push_back(p->state());
        return out;
    }
};

// Role 100 gets three tabs and no submitted-order table, so code that uses that table must allow
// for null; role 90 in the next test has four.
TEST_F(DetailTest, TabsByRoleAndTheRefreshOfTheVisibleTab) {
    setRole(KQ::ROLE_100);
    makePanel();
    loadDay();
    KQ::CCommandInfoWidget* detail = openDetail(102);
    ASSERT_TRUE(detail->isVisible());
    EXPECT_EQ(3, detail->tabs()->count());
    EXPECT_EQ(nullptr, detail->submittedTable());
    EXPECT_TRUE(detail->refreshTimer()->isActive());
    EXPECT_EQ(2, detail->progressTable()->model()->rowCount());
    EXPECT_EQ(2, detail->paramTable()->rowCount());

    // The timer follows the visible tab: the parameter tab stops it, the feedback tab starts it
    // again, and hiding the dialog stops it even though a refreshing tab is still current.
    detail->tabs()->setCurrentIndex(KQ::CCommandInfoWidget::TAB_PARAMS);
    EXPECT_FALSE(detail->refreshTimer()->isActive());
    detail->tabs()->setCurrentIndex(KQ::CCommandInfoWidget::TAB_FEEDBACK);
    EXPECT_TRUE(detail->refreshTimer()->isActive());
    detail->hide();
    EXPECT_FALSE(detail->refreshTimer()->isActive());
}

TEST_F(DetailTest, ProgressRefreshReadsNewTradesOfTheInstruction) {
    setRole(KQ::ROLE_90);
    makePanel();
    std::vector<COrderCommandPtr> day = loadDay();
    KQ::CCommandInfoWidget* detail = openDetail(102);
    ASSERT_EQ(4, detail->tabs()->count());
    // Zero orders before the filing proves that the 2 read below comes from the refresh and not
    // from the demo day.
    EXPECT_EQ(0, detail->progressTable()->model()->dataAt(0)->itemInt(KQ::PROGRESS_COL_ORDERS));
    // day[1] is instruction 102, the one the dialog shows. Filing its orders does not change the
    // table by itself.
    host::DemoDay::fileTrades(m_store, day[1], 2, 3);
    // Calls the timer's slot directly, so the test need not wait for the interval to pass.
    detail->slotTimeOut();
    auto first = detail->progressTable()->model()->dataAt(0);
    EXPECT_EQ(2, first->itemInt(KQ::PROGRESS_COL_ORDERS));
    EXPECT_DOUBLE_EQ(6000.0, first->itemDouble(KQ::PROGRESS_COL_AMOUNT));
    EXPECT_EQ("7", first->itemText(KQ::PROGRESS_COL_GROUP).toStdString());
    // Without task details the feedback tab reads the first account's orders of the instruction,
    // held back for the same instruction within ten seconds, at once for another one.
    detail->tabs()->setCurrentIndex(KQ::CCommandInfoWidget::TAB_FEEDBACK);
    // Opening 101 in between makes 102 another instruction for the fallback read, so its orders
    // are read at once although fewer than ten seconds have passed.
    openDetail(101);
    openDetail(102);
    EXPECT_EQ(2, detail->feedbackTable()->table()->rowCount());
    EXPECT_EQ(0, detail->submittedTable()->table()->rowCount());  // no task holds order infos
}

// An instruction with a hedge pair is shown in a table of its own: the tabs are hidden as a whole,
// and the dialog takes a height of 300.
TEST_F(DetailTest, HedgePairShowsOnlyItsTable) {
    makePanel();
    loadDay();
    CFutureHedgeParamPair pair;
    pair.m_strAccountId1 = "f1";
    pair.m_strAccountId2 = "f2";
    pair.m_nVolume1 = 10;
    pair.m_nVolume2 = 10;
    // Files instruction 102 again as a futures pair. The pair travels inside the instruction in
    // its BSON form, and the dialog has to read it back from there.
    refile(102, [&](COrderCommand& c) {
        c.m_eTradeType = TRADER_TYPE_FUTURE;
        c.m_eZwHedgeType = ZW_HEDGE_PAIR_FIRST;
        c.m_hedgeParam = pair.toBson();
    });
    // The instruction has changed its trade type, so the panel is set to show all types before the
    // tick applies the push and the row is looked up.
    m_panel->setTradeType(TRADER_TYPE_ALL);
    tick();
    KQ::CCommandInfoWidget* detail = openDetail(102);
    EXPECT_FALSE(detail->hedgeTable()->isHidden());
    EXPECT_TRUE(detail->tabs()->isHidden());
    EXPECT_EQ("102", detail->hedgeTable()->itemText(0, 0).toStdString());
    EXPECT_EQ(300, detail->height());
}

TEST_F(DetailTest, CopyAndReorderHandTheUnfilledLinesOn) {
    makePanel();
    m_panel->setTradeType(TRADER_TYPE_BASKET);
    COrderCommandPtr basket = host::DemoDay::makeCommand(400, COMMAND_CANCELED, m_store->getAccountInfo(),
                                                         {{"600000", 1000}, {"000001", 500}}, {ME});
    // Set before filing, so that the record arrives with the type the panel was just switched to.
    basket->m_eTradeType = TRADER_TYPE_BASKET;
    // 300 of 1000 are dealt, which leaves 700 for the first line of the copied text; nothing is
    // dealt on the second line, so its full 500 goes on.
    basket->m_stockParams[0]->m_nDealNum = 300;
    host::PanelHost::fileCommand(basket);
    tick();
    KQ::CCommandInfoWidget* detail = openDetail(400);
    KQ::CComandProgressTable* progress = detail->progressTable();
    EXPECT_FALSE(progress->reorderButton()->isHidden());

    progress->handleEvent(WQ::UI_EVENT_CLICKED, KQ::CComandProgressTable::BUTTON_COPY, 0, QString(), nullptr);
    // A line holds the code, the name and the unfilled volume, separated by tabs. Lines are joined
    // by a line break with none after the last.
    const QString lines = QString::fromUtf8("600000\t浦发银行\t700\n000001\t平安银行\t500");
    EXPECT_EQ(lines, QApplication::clipboard()->text());

    // The spy sits on the panel while the click is in the progress tab, so the signal must have
    // been passed all the way up.
    QSignalSpy patches(m_panel, &KQ::CCommandPanel::sigPatchCommand);
    int asked = 0;
    // The answerer replies in place of a user. It would say Cancel, so had the question come up,
    // the patch expected below would not be sent.
    WQ::CMessageBox::setAnswerer([&](const QString&, const QString&) {
        ++asked;
        return QMessageBox::Cancel;
    });
    progress->reorderButton()->click();  // no working order: no question
    EXPECT_EQ(0, asked);
    ASSERT_EQ(1, patches.count());
    // The re-order sends exactly the text that copy put on the clipboard, so both share one
    // format.
    EXPECT_EQ(lines, patches[0][0].toString());
    EXPECT_FALSE(WQ::CMessageTip::lastTip().isEmpty());
}

// The opposite case: one order is still working, so the re-order has to ask first, and Cancel must
// leave no signal and no tip.
TEST_F(DetailTest, ReorderAsksWhileOrdersWorkAndCancelSendsNothing) {
    makePanel();
    m_panel->setTradeType(TRADER_TYPE_BASKET);
    COrderCommandPtr basket = host::DemoDay::makeCommand(401, COMMAND_ENDED, m_store->getAccountInfo(), {{"600000", 1000}}, {ME});
    basket->m_eTradeType = TRADER_TYPE_BASKET;
    host::PanelHost::fileCommand(basket);
    tick();
    host::DemoDay::fileTrades(m_store, basket, 1, 0);
    // The task that placed the order, so the order counts as the instruction's own.
    COrderDetailPtr order = boost::dynamic_pointer_cast<COrderDetail>(m_store->getVector(COrderDetail::TYPE_ID).front());
    CTaskDetailPtr task = boost::make_shared<CTaskDetail>();
    // The task and its order info carry the same tag as the order. That tag is the link between
    // them; without it the order would not be counted in the question.
    task->m_zwTag = order->m_orderTag;
    task->m_nTaskId = 1;
    COrderInfoPtr info = boost::make_shared<COrderInfo>();
    info->m_accountInfo = m_store->getAccountInfo();
    info->m_zwTag = order->m_orderTag;
    task->m_orders.push_back(info);
    // The task goes into the global data and not into the account's store that holds the order.
    CAccountDataPtr global = Dealcore::instance()->getDataCenter()->getGlobalData();
    global->updateData(task);

    KQ::CCommandInfoWidget* detail = openDetail(401);
    // Here the spy sits on the dialog itself, so a patch would be seen even before it reached the
    // panel.
    QSignalSpy patches(detail, &KQ::CCommandInfoWidget::sigPatchCommand);
    QString question;
    WQ::CMessageBox::setAnswerer([&](const QString&, const QString& text) {
        question = text;
        return QMessageBox::Cancel;
    });
    detail->progressTable()->reorderButton()->click();
    // The text names the instruction and the number of orders still working, here 401 and 1.
    EXPECT_EQ(QString::fromUtf8("指令401 还有1 个委托未撤销, 是否继续补单?"), question);
    EXPECT_EQ(0, patches.count());
    EXPECT_TRUE(WQ::CMessageTip::lastTip().isEmpty());
    // The global data hangs on the Dealcore singleton, which outlives this test, so the task is
    // taken out again to keep it from later ones.
    global->removeData(task);
}

TEST_F(DetailTest, CardShowsTheWorkFlowNodes) {
    KQ::CProductWorkFlow& flow = KQ::getUserConfig()->workFlows[host::DemoDay::WORK_FLOW];
    // Adds a step behind the one that is working, which gives the diagram a node still ahead. It
    // is done on the live configuration before the panel is made.
    flow.steps.push_back({QString::fromUtf8("复核"), {"checker"}});
    makePanel();
    loadDay();
    const int row = table()->table()->model()->rowIndexOfKey(rowKey(102));
    m_panel->handleEvent(WQ::UI_EVENT_TABLE_ROW_CHOSEN, 0, row, "0", nullptr);
    // Two steps are behind the instruction, the third works on it, and the added one is still to
    // come.
    EXPECT_EQ((std::vector<int>{KQ::NODE_PASSED, KQ::NODE_PASSED, KQ::NODE_WORKING, KQ::NODE_AHEAD}), nodeStates());
    EXPECT_TRUE(m_panel->card()->flowList()->persons()[2]->isBlinking());
    EXPECT_EQ(QString::fromUtf8("稳健一号"), m_panel->card()->flowList()->productCaption());

    // The card is not chosen again: the push of the refiled instruction has to redraw the nodes by
    // itself.
    refile(102, [](COrderCommand& c) { c.m_eStatus = COMMAND_RISK_REJECTED; });
    // Fetched again after the push instead of kept from before, so the checks do not depend on the
    // nodes surviving the redraw.
    const KQ::CCommandFlowPerson* current = m_panel->card()->flowList()->persons()[2];
    EXPECT_EQ(QString::fromUtf8("风控"), current->text());
    EXPECT_EQ(KQ::NODE_REJECTED, current->state());
    EXPECT_FALSE(current->isBlinking());
}

}  // namespace
}  // namespace bbtest
}  // namespace zavodurez

namespace zavodurez {
namespace bbtest {
namespace {

class LayoutTest : public PanelFixture {};

TEST_F(LayoutTest, SourceDialogReplacesRowsAndRestoresItsLayout) {
    makePanel();
    std::vector<COrderCommandPtr> day = loadDay();
    KQ::CCommandSourceWidget* source = table()->sourceDialog();
    COrderCommandOpRecordPtr executed = boost::make_shared<COrderCommandOpRecord>();
    executed->m_strUserName = ME;
    executed->m_nOperation = COMMAND_OP_EXECUTE;
    // The demo instruction already has one record, so this makes two rows, in the order of the
    // history.
    day[1]->m_opHistory.push_back(executed);
    source->setCommand(day[1]);
    ASSERT_EQ(2, source->historyTable()->rowCount());
    EXPECT_EQ(QString::fromUtf8("下单"), source->historyTable()->itemText(0, 2));
    EXPECT_EQ(QString::fromUtf8("执行"), source->historyTable()->itemText(1, 2));
    // The other instruction has a single record. One row shows that the old rows were replaced and
    // not added to.
    source->setCommand(day[0]);
    EXPECT_EQ(1, source->historyTable()->rowCount());

    source->historyTable()->setColumnWidth(3, 177);
    const QString saved = source->saveConfigStr();
    // Moves the column away from the saved width; without this the check for 177 would pass even
    // if loading did nothing.
    source->historyTable()->setColumnWidth(3, 60);
    source->loadConfigStr(saved);
    EXPECT_EQ(177, source->historyTable()->view()->columnWidth(3));
}

TEST_F(LayoutTest, DetailLayoutGoesToTheTwoParameterTables) {
    makePanel();
    KQ::CCommandInfoWidget* detail = table()->detailDialog();
    // A semicolon separates the tables and a comma the columns: the first part goes to the
    // parameter table, the second to the hedge table, and the third has no effect.
    detail->loadConfigStr("90,91;140,141;ignored");
    EXPECT_EQ(90, detail->paramTable()->view()->columnWidth(0));
    EXPECT_EQ(141, detail->hedgeTable()->view()->columnWidth(1));
    // With one part only the parameter table changes; the hedge table keeps the 141 from the load
    // before.
    detail->loadConfigStr("95");
    EXPECT_EQ(95, detail->paramTable()->view()->columnWidth(0));
    EXPECT_EQ(141, detail->hedgeTable()->view()->columnWidth(1));
    EXPECT_TRUE(detail->saveConfigStr().startsWith("95,"));
}

TEST_F(LayoutTest, RowsSortByStartTimeLatestFirst) {
    makePanel();
    loadDay();
    std::vector<int> ids;
    for (int r = 0; r < rows(); ++r) ids.push_back(table()->commandAtRow(r)->m_nID);
    EXPECT_EQ((std::vector<int>{106, 105, 104, 103, 102, 101}), ids);
    // Row -1 and the row just past the end both give a null pointer, so callers can pass an
    // unchecked row and test the result.
    EXPECT_FALSE(table()->commandAtRow(-1));
    EXPECT_FALSE(table()->commandAtRow(rows()));
}

}  // namespace
}  // namespace bbtest
}  // namespace zavodurez
