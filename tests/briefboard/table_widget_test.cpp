// The instruction list: operations from row buttons and their round trip through the host,
// local instructions cancelled once confirmed, cancel-all and reject-all, the progress display
// switch, rows changed in place, the source dialog's roles.
#include <QSignalSpy>

#include "PanelFixture.h"
#include "recstore/RecordCodes.h"
#include "recstore/records/COrderDetail.h"

namespace zavodurez {
namespace bbtest {
namespace {

// Drives the instruction list through the events its widgets send and checks both the requests
// that go out and the rows after the host has answered. loadDay() fills the list with the demo
// day, and tick() lets filed changes reach the table, so cells are read after it. Requests come in
// two sorts: operations() holds those of single rows, statusRequests() those of cancel-all and
// reject-all. The role is set before makePanel(), and a test that changes role builds a new panel.
class TableWidgetTest : public PanelFixture {
protected:
    void click(int id, int button) {
        // The key is looked up at the moment of the click, because a row can leave the list or be
        // replaced. A failed ASSERT ends click() but not the test that called it.
        const QString key = rowKey(id);
        ASSERT_FALSE(key.isEmpty());
        table()->handleEvent(WQ::UI_EVENT_ROW_BUTTON_CLICK, KQ::CMD_COL_BUTTONS, button, key, nullptr);
    }
    std::vector<int> buttonIds(int id) {
        std::vector<int> out;
        // Read from the delegate in the order of the buttons, so the tests fix their order as well
        // as their presence.
        for (const WQ::CTableButton& b : table()->table()->buttonDelegate()->buttons(rowKey(id))) out.push_back(b.id);
        return out;
    }
};

TEST_F(TableWidgetTest, RowButtonsSendTheirOperationsAndTheChangeComesBack) {
    setRole(KQ::ROLE_90);
    makePanel();
    loadDay();
    EXPECT_EQ((std::vector<int>{KQ::BUTTON_EXECUTE, KQ::BUTTON_CANCEL}), buttonIds(101));
    EXPECT_TRUE(buttonIds(103).empty());
    click(101, KQ::BUTTON_EXECUTE);
    ASSERT_EQ(1u, operations().size());
    EXPECT_EQ(CLIENT_COMMAND_EXECUTE, operations()[0].code);
    EXPECT_EQ(101, operations()[0].commandId);
    EXPECT_EQ(ME, operations()[0].user.toStdString());
    // The request was checked before this; the status is read after it, once the host's change has
    // come back to the row.
    tick();
    EXPECT_EQ(QString::fromUtf8("执行中"), cell(101, KQ::CMD_COL_STATUS));

    click(102, KQ::BUTTON_CANCEL);
    ASSERT_EQ(2u, operations().size());
    EXPECT_EQ(CLIENT_COMMAND_CANCEL, operations()[1].code);
    tick();
    EXPECT_EQ(QString::fromUtf8("已撤销"), cell(102, KQ::CMD_COL_STATUS));
    EXPECT_TRUE(buttonIds(102).empty());
}

TEST_F(TableWidgetTest, RejectAndDispatchRows) {
    setRole(KQ::ROLE_100);
    // Not in the last step: the waiting instruction is dispatched, not executed.
    KQ::getUserConfig()->workFlows[host::DemoDay::WORK_FLOW].steps.back().users = QStringList{"trader9"};
    makePanel();
    loadDay();
    EXPECT_EQ((std::vector<int>{KQ::BUTTON_DISPATCH, KQ::BUTTON_REJECT}), buttonIds(101));
    click(101, KQ::BUTTON_REJECT);
    ASSERT_EQ(1u, operations().size());
    EXPECT_EQ(CLIENT_COMMAND_REJECT, operations()[0].code);
    // Dispatching takes a row index where the button events take a row key. The user in the
    // request is the chosen receiver trader9, while an execute carries the current user.
    table()->slotDispatchUser(true, table()->table()->model()->rowIndexOfKey(rowKey(102)), "trader9");
    ASSERT_EQ(2u, operations().size());
    EXPECT_EQ(CLIENT_COMMAND_DISPATCH, operations()[1].code);
    EXPECT_EQ("trader9", operations()[1].user.toStdString());
}

TEST_F(TableWidgetTest, ALocalInstructionCancelledOrRejectedIsCancelledOnceTheServerCopyArrives) {
    for (int button : {KQ::BUTTON_CANCEL, KQ::BUTTON_REJECT}) {
        SCOPED_TRACE(button);
        makePanel();
        // Without this the requests of the first pass would still be counted in the second, and
        // the checks for none and for exactly one would fail.
        KQ::CTradeStatistics::instance()->clearRequests();
        // Each pass has its own local and server id, so nothing left from the cancel pass can
        // match in the reject pass.
        const int localId = 7 + button;
        COrderCommandPtr local = host::DemoDay::makeCommand(INVALID_INT, COMMAND_PENDING, m_store->getAccountInfo(),
                                                            {{"600000", 100}}, {ME});
        local->m_nLocalID = localId;
        Q_EMIT KQ::CFrontdesk::instance()->sigShowLocalCommand(local);
        tick();
        ASSERT_EQ(1, rows());
        // A reject of a local instruction is kept as a cancel, sent when the server knows it.
        table()->handleButtonClicked(button, rowKey(INVALID_INT), local);
        EXPECT_TRUE(operations().empty());
        // There is no server id yet, so the wish to cancel is kept under the local id.
        EXPECT_EQ(1u, table()->cancelOnConfirm().count(localId));

        // The copy keeps m_nLocalID, which ties the server's instruction to the waiting cancel.
        // Working on a copy leaves the object already shown in the table unchanged.
        COrderCommandPtr confirmed = boost::dynamic_pointer_cast<COrderCommand>(local->copy());
        confirmed->m_nID = 300 + button;
        confirmed->m_eStatus = COMMAND_WAITING;
        host::PanelHost::fileCommand(confirmed);
        tick();
        ASSERT_EQ(1u, operations().size());
        EXPECT_EQ(CLIENT_COMMAND_CANCEL, operations()[0].code);
        EXPECT_EQ(300 + button, operations()[0].commandId);
        // The confirmed instruction takes the place of the local row, and the kept cancel is used
        // up, so a later update cannot send it again.
        EXPECT_TRUE(rowKey(INVALID_INT).isEmpty());
        EXPECT_TRUE(table()->cancelOnConfirm().empty());
        tick();  // the cancelled copy comes back
        EXPECT_EQ(QString::fromUtf8("已撤销"), cell(300 + button, KQ::CMD_COL_STATUS));
    }
}

TEST_F(TableWidgetTest, CancelAllOfRole200SkipsEndedInstructions) {
    makePanel();
    loadDay();
    m_panel->handleEvent(WQ::UI_EVENT_CLICKED, KQ::CCommandPanel::BUTTON_CANCEL_ALL, 0, QString(), nullptr);
    std::vector<int> ids;
    for (const KQ::ClientRequest& r : statusRequests()) {
        ids.push_back(r.commandId);
        EXPECT_EQ(KQ::TARGET_CANCEL_ALL, r.code);
        EXPECT_EQ(QString::fromUtf8("用户trader1全部撤销所有指令"), r.remark);
        EXPECT_EQ(ME, r.user.toStdString());
    }
    // Of the six rows of the day, two get a request; the others have ended.
    EXPECT_EQ((std::vector<int>{101, 102}), ids);
}

TEST_F(TableWidgetTest, RejectAllTakesWaitingRowsTheUserMayReject) {
    setRole(KQ::ROLE_500);
    makePanel();
    loadDay();
    // Waiting alone is not enough to be rejected: the last of the users is risk1 and not the
    // current one, so 105 is skipped and 101 is the single request.
    refile(105, [](COrderCommand& c) {  // waiting, but at another user
        c.m_eStatus = COMMAND_WAITING;
        c.m_vUsers = {ME, "risk1"};
    });
    // The changed 105 has to be in the list before the button is pressed, or it would be skipped
    // for its old status and not for its users.
    tick();
    m_panel->handleEvent(WQ::UI_EVENT_CLICKED, KQ::CCommandPanel::BUTTON_REJECT_ALL, 0, QString(), nullptr);
    ASSERT_EQ(1u, statusRequests().size());
    EXPECT_EQ(101, statusRequests()[0].commandId);
    EXPECT_EQ(KQ::TARGET_REJECT_ALL, statusRequests()[0].code);
    EXPECT_EQ(QString::fromUtf8("用户trader1手动全部驳回所有指令"), statusRequests()[0].remark);
    tick();
    EXPECT_EQ(QString::fromUtf8("驳回"), cell(101, KQ::CMD_COL_STATUS));
}

TEST_F(TableWidgetTest, DoubleClickOnTheProgressColumnCyclesTheDisplay) {
    makePanel();
    loadDay();
    EXPECT_EQ("6/13", cell(102, KQ::CMD_COL_PROGRESS).toStdString());
    // The column arrives as text: "5" is another column and changes nothing, "8" is the progress
    // column.
    table()->handleEvent(WQ::UI_EVENT_DOUBLE_CLICK, 0, 0, "5", nullptr);
    EXPECT_EQ(KQ::PROGRESS_VOLUME, table()->displayMode());
    // Three double clicks go from volume to amount, percent and back to volume. The amount is 0.00
    // as no traded amount is filed, and 6 / 13 gives 46.15%.
    const char* const texts[] = {"0.00", "46.15%", "6/13"};
    for (const char* text : texts) {
        table()->handleEvent(WQ::UI_EVENT_DOUBLE_CLICK, 0, 0, "8", nullptr);
        EXPECT_EQ(text, cell(102, KQ::CMD_COL_PROGRESS).toStdString());
        // The table and its model each hold the mode, and the two must agree after every step.
        EXPECT_EQ(table()->displayMode(), table()->table()->model()->displayMode());
    }
    EXPECT_EQ(KQ::PROGRESS_VOLUME, table()->displayMode());
    // Restored from the saved state: a fourth part of 2 is percent, 7 changes nothing.
    table()->setParam("///2");
    EXPECT_EQ(KQ::PROGRESS_PERCENT, table()->table()->model()->displayMode());
    table()->setParam("///7");
    EXPECT_EQ(KQ::PROGRESS_PERCENT, table()->displayMode());
}

TEST_F(TableWidgetTest, AmountModeSumsTheInstructionsTradedAmounts) {
    makePanel();
    loadDay();
    CAccountDataPtr store = m_store;
    // The change is empty; refile() is called for the instruction it returns, which fileTrades
    // needs.
    COrderCommandPtr c = refile(102, [](COrderCommand&) {});
    host::DemoDay::fileTrades(store, c, 2, 0);
    // fileTrades files orders without a traded amount; give them one.
    for (const IDataPtr& r : store->getVector(COrderDetail::TYPE_ID)) {
        // The record is copied, changed and filed again, so the store takes the amount as an
        // update instead of having its own object altered. Two orders of 1500 make the 3,000.00
        // below.
        COrderDetailPtr o = boost::dynamic_pointer_cast<COrderDetail>(boost::dynamic_pointer_cast<COrderDetail>(r)->copy());
        o->m_dTradeAmount = 1500;
        store->updateData(o);
    }
    table()->handleEvent(WQ::UI_EVENT_DOUBLE_CLICK, 0, 0, "8", nullptr);
    EXPECT_EQ("3,000.00", cell(102, KQ::CMD_COL_PROGRESS).toStdString());
}

TEST_F(TableWidgetTest, APushedChangeUpdatesItsRowInPlace) {
    makePanel();
    m_panel->show();
    loadDay();
    // Settles what loading left pending, so that the counters and spies below start from a quiet
    // table.
    tick();
    WQ::HpfQtModel* qt = table()->table()->qtModel();
    const long long changed = qt->changedRows();
    const long long passes = table()->table()->widthPasses();
    QSignalSpy resets(qt, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(qt, &QAbstractItemModel::rowsInserted);
    refile(102, [](COrderCommand& c) { c.m_dDeltNum = 700; });
    tick();
    // One changed row, no reset, no insert and no new width pass: the update stays in its row. A
    // dealt number of 700 is shown as 7 of 13 trading units.
    EXPECT_EQ(changed + 1, qt->changedRows());
    EXPECT_EQ(0, resets.count());
    EXPECT_EQ(0, inserted.count());
    EXPECT_EQ(passes, table()->table()->widthPasses());
    EXPECT_EQ("7/13", cell(102, KQ::CMD_COL_PROGRESS).toStdString());
    EXPECT_EQ(6, rows());
}

TEST_F(TableWidgetTest, RowsLeaveWhenTheUserIsNoLongerAmongTheUsers) {
    makePanel();
    loadDay();
    refile(101, [](COrderCommand& c) { c.m_vUsers = {"someone"}; });
    tick();
    EXPECT_TRUE(rowKey(101).isEmpty());
    EXPECT_EQ(5, rows());
}

TEST_F(TableWidgetTest, SourceDialogOnlyForTheRolesThatSeeSubmittedOrders) {
    for (int role : {KQ::ROLE_90, KQ::ROLE_100}) {
        SCOPED_TRACE(role);
        setRole(role);
        makePanel();
        loadDay();
        table()->handleEvent(WQ::UI_EVENT_TEXT_CELL_CLICK, KQ::CMD_COL_SOURCE, 0, rowKey(101), nullptr);
        // The dialog object exists for both roles; for ROLE_100 the click leaves it hidden.
        EXPECT_EQ(role == KQ::ROLE_90, table()->sourceDialog()->isVisible());
        if (role == KQ::ROLE_90) {
            EXPECT_EQ(1, table()->sourceDialog()->historyTable()->rowCount());
            EXPECT_EQ(QString::fromUtf8("下单"), table()->sourceDialog()->historyTable()->itemText(0, 2));
        }
    }
    // Runs with the panel of the last pass, ROLE_100: the source text is still shown in the cell
    // for a role that cannot open the dialog.
    EXPECT_EQ("10.0.0.8:6001", table()->table()->sourceDelegate()->itemText(rowKey(101)).toStdString());
}

}  // namespace
}  // namespace bbtest
}  // namespace zavodurez
