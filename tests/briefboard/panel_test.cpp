// The instruction panel over the host: toolbars by role, pushes applied at the tick, the
// trading day, the settings string, the events of rows, the card and auto-accept.
#include <thread>

#include <QSignalSpy>
#include <QTest>

#include "PanelFixture.h"
#include "deskclient/Controls.h"

namespace zavodurez {
namespace bbtest {
namespace {

class PanelTest : public PanelFixture {};

// The panel is made anew after the role is set, because the toolbar's controls either exist or are
// null from the start. Callers must therefore check a control before using it.
TEST_F(PanelTest, ToolbarFollowsTheRole) {
    struct Case {
        int role;
        const char* checkbox;  // "" for none
        bool cancelAll, rejectAll, settings, blacklist;
    } cases[] = {
        {KQ::ROLE_200, "自动执行", true, false, true, true},
        {KQ::ROLE_500, "", false, true, false, false},
        {KQ::ROLE_90, "", true, false, true, false},
        {KQ::ROLE_80, "自动接受", false, true, false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.role);
        setRole(k.role);
        KQ::CCommandPanel* panel = makePanel();
        // An empty text in the table means that the role has no checkbox at all, not one without a
        // caption.
        EXPECT_EQ(std::string(k.checkbox).empty(), panel->autoAcceptBox() == nullptr);
        if (panel->autoAcceptBox()) {
            EXPECT_EQ(QString::fromUtf8(k.checkbox), panel->autoAcceptBox()->text());
        }
        EXPECT_EQ(k.cancelAll, panel->cancelAllButton() != nullptr);
        EXPECT_EQ(k.rejectAll, panel->rejectAllButton() != nullptr);
        EXPECT_EQ(k.settings, panel->settingsButton() != nullptr);
        EXPECT_EQ(k.blacklist, panel->blacklistButton() != nullptr);
        EXPECT_EQ(4, panel->filterButton()->itemCount());
    }
}

TEST_F(PanelTest, ControlVisibilityAndTheAlwaysVisibleRejectAllOfRole500) {
    setRole(KQ::ROLE_500);
    // The panel has to be shown first: a Qt child of a hidden window reports isVisible() as false
    // whatever its own setting.
    makePanel()->show();
    // The setting says hidden, and for role 500 it must have no effect on the button.
    KQ::getUserConfig()->controlVisible[TRADER_TYPE_STOCK][KQ::CCommandPanel::CONTROL_REJECT_ALL] = false;
    m_panel->loadAccountGroupSettings();
    EXPECT_TRUE(m_panel->rejectAllButton()->isVisible());

    setRole(KQ::ROLE_200);
    makePanel()->show();
    m_panel->loadAccountGroupSettings();
    // The button exists for role 200 but stays hidden until its entry for the trade type is set to
    // true and the settings are loaded again.
    EXPECT_FALSE(m_panel->cancelAllButton()->isVisible());
    KQ::getUserConfig()->controlVisible[TRADER_TYPE_STOCK][KQ::CCommandPanel::CONTROL_CANCEL_ALL] = true;
    m_panel->loadAccountGroupSettings();
    EXPECT_TRUE(m_panel->cancelAllButton()->isVisible());
}

TEST_F(PanelTest, RevokePermissionZeroRemovesCancelAllAndSettings) {
    // Set before the loop, so the panels made below are built with the permission already at 0.
    KQ::getUserConfig()->userInfo->permissions["revokecmd"] = 0;
    for (int role : {KQ::ROLE_90, KQ::ROLE_91, KQ::ROLE_100, KQ::ROLE_200}) {
        SCOPED_TRACE(role);
        setRole(role);
        makePanel();
        EXPECT_EQ(nullptr, m_panel->cancelAllButton());
        EXPECT_EQ(nullptr, m_panel->settingsButton());
    }
    // With this module on, role 200 loses the checkbox that the toolbar test expects for it.
    KQ::LuaModuleCtrl::instance()->setModule({"mdl_order", "mdl_order_forbid_auto_accept"}, true);
    setRole(KQ::ROLE_200);
    makePanel();
    EXPECT_EQ(nullptr, m_panel->autoAcceptBox());
    // The module switch belongs to a shared instance, so it is turned off again for the tests that
    // follow.
    KQ::LuaModuleCtrl::instance()->setModule({"mdl_order", "mdl_order_forbid_auto_accept"}, false);
}

TEST_F(PanelTest, PushesWaitForTheTickAndOtherTradingDaysNeverShow) {
    makePanel();
    host::DemoDay::fileDay(m_store->getAccountInfo(), ME);
    // The six pushes have arrived but are only collected; the table changes when the tick applies
    // them, and the tick then empties the collection.
    EXPECT_EQ(0, rows());
    EXPECT_EQ(6, m_panel->pending().size());
    tick();
    EXPECT_EQ(6, rows());
    EXPECT_TRUE(m_panel->pending().isEmpty());

    COrderCommandPtr yesterday = host::DemoDay::makeCommand(900, COMMAND_WAITING, m_store->getAccountInfo(),
                                                            {{"600000", 100}}, {ME});
    yesterday->m_strTradingDay = "20261225";
    // Created after the demo day was applied, so it counts signals of the old instruction alone.
    QSignalSpy finished(m_panel, &KQ::CCommandPanel::sigCmdFinished);
    // The old instruction comes in by two ways, filed like a push and through the front desk's
    // signal. Neither may add a row or report a finished state.
    host::PanelHost::fileCommand(yesterday);
    Q_EMIT KQ::CFrontdesk::instance()->sigShowLocalCommand(yesterday);
    tick();
    EXPECT_EQ(6, rows());
    EXPECT_EQ(0, finished.count());
}

TEST_F(PanelTest, PushesFiledOnAnotherThreadArriveQueuedAndTheTimerAppliesThem) {
    makePanel();
    const CAccountInfoPtr account = m_store->getAccountInfo();
    std::thread filer([account] { host::DemoDay::fileDay(account, ME); });
    // The join makes sure that filing is over, so the zero below means the pushes are waiting in
    // the event queue and not that they have yet to be sent.
    filer.join();
    EXPECT_EQ(0, m_panel->pending().size());  // queued to the GUI thread, not applied on the filer's
    // Waiting runs the event loop, which delivers the queued pushes and lets the panel's own timer
    // apply them; no tick is called by hand.
    EXPECT_TRUE(QTest::qWaitFor([this] { return rows() == 6; }, 10000));
}

TEST_F(PanelTest, FinishedFlagOfEachPush) {
    makePanel();
    QSignalSpy finished(m_panel, &KQ::CCommandPanel::sigCmdFinished);
    loadDay();
    ASSERT_EQ(6, finished.count());
    std::map<std::string, bool> byKey;
    // Gathers the signals by instruction key, so the checks do not depend on the order in which
    // they were sent.
    for (const QList<QVariant>& args : finished) byKey[args[0].value<std::string>()] = args[1].toBool();
    EXPECT_FALSE(byKey["101"]);  // waiting, nothing dealt
    EXPECT_FALSE(byKey["102"]);  // running, 600 of 1300
    EXPECT_TRUE(byKey["103"]);
    EXPECT_TRUE(byKey["104"]);
    // The dealt volume reaches the target of 1300, and the next push reports the instruction as
    // finished though its status is unchanged.
    refile(102, [](COrderCommand& c) { c.m_dDeltNum = 1300; });
    EXPECT_TRUE(finished.last()[1].toBool());
}

TEST_F(PanelTest, SettingsStringSetsTheFilterAndReloads) {
    makePanel();
    host::DemoDay::fileDay(m_store->getAccountInfo(), ME);
    // The string is the table's own part followed by a bar and the index of the filter. No tick
    // was run before, so the row found below comes from the reload.
    m_panel->setParam(table()->param() + "|2");
    EXPECT_EQ(KQ::FILTER_COMPLETED, m_panel->filterButton()->currentIndex());
    EXPECT_EQ(KQ::FILTER_COMPLETED, table()->statusFilter());
    ASSERT_EQ(1, rows());
    EXPECT_FALSE(rowKey(103).isEmpty());
    EXPECT_TRUE(m_panel->param().endsWith("|2"));

    // A string without the filter part, or with one that is not a number, leaves the filter as it
    // was.
    for (const char* tail : {"", "|x"}) {
        SCOPED_TRACE(tail);
        m_panel->setParam(table()->param() + tail);
        EXPECT_EQ(KQ::FILTER_COMPLETED, table()->statusFilter());
    }
}

TEST_F(PanelTest, FilterClickReloadsOnlyForAnotherFilter) {
    makePanel();
    loadDay();
    // A marker value: a reload sets the id to 6, so an unchanged -1 proves that choosing the
    // current filter did nothing.
    KQ::CFrontdesk::instance()->setLocalCommandId(-1);
    m_panel->filterButton()->chooseItem(KQ::FILTER_ALL);
    EXPECT_EQ(-1, KQ::CFrontdesk::instance()->localCommandId());
    m_panel->filterButton()->chooseItem(KQ::FILTER_CANCELED);
    EXPECT_EQ(6, KQ::CFrontdesk::instance()->localCommandId());
    ASSERT_EQ(1, rows());
    EXPECT_FALSE(rowKey(104).isEmpty());
}

TEST_F(PanelTest, RowEventsShowHideAndFillTheCard) {
    makePanel();
    loadDay();
    const int row = table()->table()->model()->rowIndexOfKey(rowKey(102));
    // The text argument of the event decides: "0" shows the card for the row and "1" hides it.
    EXPECT_TRUE(m_panel->handleEvent(WQ::UI_EVENT_TABLE_ROW_CHOSEN, 0, row, "0", nullptr));
    EXPECT_FALSE(m_panel->card()->isHidden());
    ASSERT_TRUE(m_panel->card()->command());
    EXPECT_EQ(102, m_panel->card()->command()->m_nID);
    m_panel->handleEvent(WQ::UI_EVENT_TABLE_ROW_CHOSEN, 0, row, "1", nullptr);
    EXPECT_TRUE(m_panel->card()->isHidden());
    m_panel->handleEvent(WQ::UI_EVENT_TABLE_ROW_CHOSEN, 0, row, "0", nullptr);
    // The flow diagram's close button hides the card through the panel.
    m_panel->card()->flowList()->closeButton()->click();
    EXPECT_TRUE(m_panel->card()->isHidden());
}

TEST_F(PanelTest, CardFollowsAPushOfItsRowWhateverTheRecordKey) {
    makePanel();
    loadDay();
    m_panel->handleEvent(WQ::UI_EVENT_TABLE_ROW_CHOSEN, 0, table()->table()->model()->rowIndexOfKey(rowKey(102)), "0",
                         nullptr);
    // The card was filled before this push and is not chosen again, so the fourth user can only
    // come from the panel handing the new record on.
    const COrderCommandPtr next = refile(102, [](COrderCommand& c) { c.m_vUsers.push_back("x"); });
    ASSERT_TRUE(m_panel->card()->command());
    EXPECT_EQ(4u, m_panel->card()->command()->m_vUsers.size());
}

TEST_F(PanelTest, OrderEventOfRole200AndAutoAcceptCheckbox) {
    makePanel();
    loadDay();
    QSignalSpy single(m_panel, &KQ::CCommandPanel::sigSingleCommand);
    const int row = table()->table()->model()->rowIndexOfKey(rowKey(101));
    // The event carries a row, and the panel turns it into the instruction's key for the signal.
    EXPECT_TRUE(m_panel->handleEvent(WQ::UI_EVENT_ORDER_ROW, -1, row, "1", nullptr));
    ASSERT_EQ(1, single.count());
    EXPECT_EQ("101", single[0][0].value<std::string>());

    QSignalSpy autoAccept(m_panel, &KQ::CCommandPanel::sigAutoAcceptChanged);
    // The event with id 7 is reported as handled, yet it must not be taken for the auto-accept
    // checkbox.
    EXPECT_TRUE(m_panel->handleEvent(WQ::UI_EVENT_CHECKED, 7, 1, QString(), nullptr));
    EXPECT_EQ(0, autoAccept.count());
    m_panel->autoAcceptBox()->click();
    ASSERT_EQ(1, autoAccept.count());
    EXPECT_TRUE(autoAccept[0][1].toBool());
    // The click also records the choice once with the statistics, paired with the panel's trade
    // type.
    ASSERT_EQ(1u, KQ::CTradeStatistics::instance()->autoAcceptChoices().size());
    EXPECT_EQ(TRADER_TYPE_STOCK, KQ::CTradeStatistics::instance()->autoAcceptChoices()[0].first);

    // The other direction: the statistics' signal unticks the box without a click.
    Q_EMIT KQ::CTradeStatistics::instance()->sigAutoAcceptCommands(false);
    EXPECT_FALSE(m_panel->autoAcceptBox()->isChecked());
    m_panel->clear();  // clears nothing
    EXPECT_EQ(6, rows());
}

TEST_F(PanelTest, SettingsAndBlacklistButtonsOpenTheirPages) {
    makePanel();
    m_panel->settingsButton()->click();
    m_panel->blacklistButton()->click();
    // The pages are compared in the order of the clicks, so swapped buttons would fail too.
    EXPECT_EQ((std::vector<int>{KQ::ID_SETTING_NAVI_CONTROLVISIBLE, KQ::ID_SETTING_NAVI_TRADE_BLACKLIST}),
              KQ::CSettingDialogNew::shownPages());
}

TEST_F(PanelTest, NewTradingDayReloads) {
    makePanel();
    loadDay();
    // The day is changed before the signal is sent, so the reload already sees the new one. The
    // demo rows belong to another day and none remains.
    KQ::CExchangeClient::instance()->setMaxTradingDay("20261229");
    Q_EMIT KQ::CExchangeClient::instance()->sigNewTradingDate("20261229");
    EXPECT_EQ(0, rows());
}

}  // namespace
}  // namespace bbtest
}  // namespace zavodurez
