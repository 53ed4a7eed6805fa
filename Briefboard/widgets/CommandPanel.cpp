/*
 * Keeps a table of the current trading day's instructions, with a toolbar above it and a card for
 * one chosen row. Pushed and local instructions do not touch the table directly: they are gathered
 * in m_pending, and slotTimeout moves them into rows on each tick. initCommands takes the same
 * path for the whole store, then flushes at once. Toolbar clicks and table events come in through
 * handleEvent, which acts on the table or card or passes the request on by signal.
 */
#include "Briefboard/widgets/CommandPanel.h"

#include <algorithm>
#include <chrono>

#include "Briefboard/data/CommandRules.h"
#include "Briefboard/data/PanelLog.h"
#include "Dealcore/Dealcore.h"
#include "Dealcore/base/data/center/DataCenter.h"
#include "Dealcore/base/data/store/AccountData.h"
#include "deskclient/ClientServices.h"
#include "deskclient/Skinbank.h"
#include "recstore/RecordEnums.h"

namespace KQ {

using namespace zavodurez;
using WQ::CSkinbank;

namespace {
// Every trader type bit (0 to 8) and the all-types flag.
const int kSupportedTraderTypes = 0x101ff;
const int kAnchor = 3;

std::string userText() { return getUserConfig()->userName.toLocal8Bit().toStdString(); }

// Taken from the steady clock, so a value means something only as a difference from another one; a
// change of the system time cannot distort it.
long long nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
}  // namespace

// Connects the sources of change and starts the tick, but loads no instructions. The first rows
// come from a push or from initCommands, which setParam and refreshAccounts call.
CCommandPanel::CCommandPanel(int id, QWidget* parent)
    : ITradeDockableWidget(false, QStringLiteral("cmd"), id, kSupportedTraderTypes, parent) {
    registerClientMetaTypes();
    createUi();
    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, &CCommandPanel::slotTimeout);
    m_timer->start(REFRESH_MS);
    connect(CExchangeClient::instance(), &CExchangeClient::sigNewTradingDate, this, &CCommandPanel::slotNewTradingDay);
    connect(CTradeStatistics::instance(), &CTradeStatistics::sigAutoAcceptCommands, this,
            &CCommandPanel::slotAutoAcceptCommands);
    connect(CTradeStatistics::instance(), &CTradeStatistics::sigPushCommand, this, &CCommandPanel::slotPushCommand);
    connect(CFrontdesk::instance(), &CFrontdesk::sigShowLocalCommand, this, &CCommandPanel::slotShowLocalCommand);
    connect(CFrontdesk::instance(), &CFrontdesk::sigRemoveLocalCommand, this, &CCommandPanel::slotRemoveLocalCommand);
    connect(CFrontdesk::instance(), &CFrontdesk::sigStockUnitChange, this, &CCommandPanel::slotStockUnitChange);
}

CCommandPanel::~CCommandPanel() {
    // Cuts the connections of the panel's own signals only. Those in which the panel is the
    // receiver are dropped by the QObject destructor.
    disconnect(this, nullptr, nullptr, nullptr);
    clearCommands();
    m_pending.clear();
}

// Widgets that depend on permission or role are created only when allowed, and their pointers
// otherwise stay null. This is why the other methods test m_autoAccept, m_cancelAll and
// m_rejectAll before use.
void CCommandPanel::createUi() {
    const CUserConfig& user = *getUserConfig();
    WQ::CWidgetList* outer = new WQ::CWidgetList(Qt::Vertical, this, 0, 0, 0, 0, 0);
    const bool forbidAutoAccept = LuaModuleCtrl::instance()->checkModule({"mdl_order", "mdl_order_forbid_auto_accept"});
    const PanelPermissions flags = panelPermissions(user, forbidAutoAccept);
    WQ::CAutoExpandToolBar* toolbar = new WQ::CAutoExpandToolBar("kq_img_op_hedge_type_bg", 2, 8, 2, 8, outer, -1);
    m_filter = new WQ::CComboPushButton("kq_img_combo_btn_small_nonormal", 0, 10, 24, 3, 20, this);
    m_filter->resize(CSkinbank::getSize("kq_siz_op_accounts_item_width"), CSkinbank::getSize("kq_siz_account_btn_height"));
    const char* const captions[] = {"全部", "执行中", "已完成", "已撤销"};
    // The filter value serves both as item id and as index into captions, so the FILTER_ values
    // must stay within 0 to 3 and in the order of the captions.
    for (int i = FILTER_ALL; i <= FILTER_CANCELED; ++i) m_filter->addItem(i, QString::fromUtf8(captions[i]), false, true, nullptr);
    m_filter->setCurrentItem(FILTER_ALL);
    // Takes the larger of the two heights: a toolbar of 30 and a button size of 24 give a filter
    // button of 30.
    m_filter->setFixedHeight(std::max(toolbar->sizeHint().height(), CSkinbank::getSize("kq_siz_account_btn_height")));
    toolbar->addToolItem(m_filter);
    toolbar->addSeparator();
    outer->addFixedWidget(toolbar, kAnchor);
    if (flags.autoAccept || flags.cancel || flags.reject) {
        std::shared_ptr<CPermissionInfo> global = CFrontdesk::instance()->getPermissionInfoPtr();
        // The checkbox needs both the panel permission and autoAccept == 1 in the global
        // permission record; without that record it is not created.
        if (flags.autoAccept && global && global->autoAccept == 1) {
            m_autoAccept = new WQ::CCheckBox(CHECKBOX_AUTO_ACCEPT, QString(), QString::fromUtf8("自动接受"), toolbar);
            m_autoAccept->setText(user.roleCode == ROLE_200 ? QString::fromUtf8("自动执行") : QString::fromUtf8("自动接受"));
            // The size hint depends on the caption, so the width is fixed only after the role's
            // text has been set.
            m_autoAccept->setMinimumWidth(m_autoAccept->sizeHint().width());
            m_autoAccept->setChecked(user.isAutoAccept(tradeType()));
            toolbar->addToolItem(m_autoAccept);
            toolbar->addSeparator();
        }
        if (flags.cancel) {
            m_cancelAll = new WQ::CSmallNoNormalButton(BUTTON_CANCEL_ALL, true, toolbar);
            m_cancelAll->resize(CSkinbank::getSize("kq_siz_account_btn_width_medium"), CSkinbank::getSize("kq_siz_account_btn_height"));
            m_cancelAll->setText(QString::fromUtf8("全部撤销"));
            m_cancelAll->setTextFontKey("fnt_menu_bar_text");
            toolbar->addToolItem(m_cancelAll);
        }
        if (flags.reject) {
            m_rejectAll = new WQ::CSmallNoNormalButton(BUTTON_REJECT_ALL, true, toolbar);
            m_rejectAll->resize(CSkinbank::getSize("kq_siz_account_btn_width_medium"), CSkinbank::getSize("kq_siz_account_btn_height"));
            m_rejectAll->setText(QString::fromUtf8("全部驳回"));
            m_rejectAll->setTextFontKey("fnt_menu_bar_text");
            toolbar->addToolItem(m_rejectAll);
        }
        // Tests the cancel permission a second time so that the settings button lands after the
        // reject button in the toolbar.
        if (flags.cancel) {
            m_settings = new WQ::CPushButton("kq_img_btn_set_small", BUTTON_SETTINGS, 2, 4, 3, 12, this);
            m_settings->setFixedSize(12, 12);
            toolbar->addToolItem(m_settings);
        }
    }
    if (user.roleCode == ROLE_200) {
        m_blacklist = new WQ::CSmallNoNormalButton(BUTTON_BLACKLIST, true, toolbar);
        m_blacklist->resize(CSkinbank::getSize("kq_siz_account_btn_width_medium") + 8, CSkinbank::getSize("kq_siz_account_btn_height"));
        m_blacklist->setText(QString::fromUtf8("指令黑名单"));
        m_blacklist->setTextFontKey("fnt_menu_bar_text");
        toolbar->addToolItem(m_blacklist);
    }
    WQ::CWidgetList* inner = new WQ::CWidgetList(Qt::Horizontal, outer, 1, 1, 1, 1, 0);
    m_table = new CCommandsTableWidget(inner);
    connect(m_table, &CCommandsTableWidget::sigPatchCommand, this, &CCommandPanel::sigPatchCommand);
    inner->addStretchWidget(m_table, 1, kAnchor);
    m_card = new CCommandOneCommandPanel(inner);
    m_card->hide();
    inner->addFixedWidget(m_card, kAnchor);
    outer->addStretchWidget(inner, 1, kAnchor);
    setInnerStretchWidget(outer, 0, 0, 0, 0);
}

// Applies the user's visibility switches for the current trade type to the buttons that exist.
// ROLE_500 sees the reject button whatever its switch says.
void CCommandPanel::loadAccountGroupSettings() {
    const CUserConfig& user = *getUserConfig();
    if (m_cancelAll) m_cancelAll->setVisible(user.isControlVisible(tradeType(), CONTROL_CANCEL_ALL));
    if (m_rejectAll)
        m_rejectAll->setVisible(user.roleCode == ROLE_500 || user.isControlVisible(tradeType(), CONTROL_REJECT_ALL));
}

// The table's own text comes first and the filter index last, as "text|2"; without a table it is
// the index alone.
QString CCommandPanel::param() const {
    const QString index = QString::number(m_filter ? m_filter->currentIndex() : 0);
    return m_table ? m_table->param() + "|" + index : index;
}

// Reads what param wrote: "text|2" gives "text" to the table and 2 to the filter. A second part
// that is missing or not a number leaves the filter as it was. The checkbox follows the user's
// configuration, not the text. The filter is set before initCommands so that the rows are loaded
// under it.
void CCommandPanel::setParam(const QString& text) {
    const QStringList parts = text.split('|');
    if (!parts.isEmpty() && m_table) m_table->setParam(parts[0]);
    if (m_autoAccept) m_autoAccept->setChecked(getUserConfig()->isAutoAccept(tradeType()));
    if (parts.size() >= 2) {
        bool ok = false;
        const int n = parts[1].toInt(&ok);
        if (ok) {
            m_filter->setCurrentItem(n);
            if (m_table) m_table->setStatusFilter(n);
        }
    }
    initCommands();
}

void CCommandPanel::refreshAccounts() { initCommands(); }

void CCommandPanel::clear() { BB_OBJ_LOG(::utils::LOG_LEVEL_INFO, this, "KQ::CCommandPanel::clear", boost::format("")); }

void CCommandPanel::onTimer(int) {}

// The base class goes first because tradeType() is read from it elsewhere in the panel. Rows are
// not reloaded here.
void CCommandPanel::setTradeType(int traderType) {
    ITradeDockableWidget::setTradeType(traderType);
    if (m_table) m_table->setTradeType(traderType);
}

// A change for another trade type is ignored, as the checkbox stands for this panel's type only.
void CCommandPanel::setAutoAccept(int traderType, bool on) {
    if (traderType == tradeType() && m_autoAccept) m_autoAccept->setChecked(on);
}

// Loads the instructions of the account with the empty key. If the core, the data center or that
// account is not there yet, the list stays empty and the remaining steps still run. Rows already
// in the table are not cleared, so callers who want a fresh table call clearCommands first.
void CCommandPanel::initCommands() {
    const long long started = nowMs();
    std::vector<COrderCommandPtr> commands;
    DealcorePtr core = Dealcore::instance();
    DataCenterPtr center = core ? core->getDataCenter() : DataCenterPtr();
    CAccountDataPtr global = center ? center->getAccount("") : CAccountDataPtr();
    if (global) {
        std::vector<IDataPtr> records;
        {
            // Only the copy is made under the lock.
            CAccountData::Lock lock(global);
            records = global->getVector(COrderCommand::TYPE_ID);
        }
        // A record of another type becomes a null pointer here; it still counts in
        // commands.size(), and slotPushCommand drops it later.
        for (const IDataPtr& r : records) commands.push_back(boost::dynamic_pointer_cast<COrderCommand>(r));
    }
    CFrontdesk::instance()->setLocalCommandId(static_cast<int>(commands.size()));
    // Sorts by ascending id with null pointers in front, so ids 3, null, 1 become null, 1, 3. Two
    // nulls compare as equal, which keeps the ordering valid for the sort; equal ids keep their
    // store order.
    std::stable_sort(commands.begin(), commands.end(), [](const COrderCommandPtr& a, const COrderCommandPtr& b) {
        if (!a || !b) return !a && b;
        return a->m_nID < b->m_nID;
    });
    for (const COrderCommandPtr& c : commands) slotPushCommand(c);
    // Flushes the queue now instead of leaving the table waiting for the next tick. slotTimeout
    // adjusts the columns before it adds the rows, so they are adjusted once more afterwards.
    slotTimeout();
    if (m_table) m_table->adjustColumns();
    BB_OBJ_LOG(::utils::LOG_LEVEL_INFO, this, "KQ::CCommandPanel::initCommands",
               boost::format("Total command number is %1% inited in %2% seconds.") % commands.size() %
                   (static_cast<double>(nowMs() - started) / 1000.0));
}

void CCommandPanel::clearCommands() {
    BB_OBJ_LOG(::utils::LOG_LEVEL_INFO, this, "KQ::CCommandPanel::clearCommands", boost::format(""));
    if (m_table) m_table->clear();
    if (m_card) m_card->hide();
}

// Drops null and instructions of any day but the latest trading day. The table row waits in
// m_pending for the next tick, while sigCmdFinished goes out at once, so a receiver may hear of an
// instruction before its row is updated.
void CCommandPanel::slotPushCommand(COrderCommandPtr command) {
    if (!command) return;
    if (command->m_strTradingDay != CExchangeClient::instance()->getMaxTradingDay()) return;
    tryUpdateCommand(m_pending, command, false);
    Q_EMIT sigCmdFinished(command->getKey(), commandFinished(command));
    // The card follows a pushed instruction of a shown row, whatever form the record's own key has.
    if (m_card && m_table && m_table->commandByKey(commandRowKey(command))) m_card->setCommand(command);
}

// Takes the same day check and queue as a pushed instruction, but sends no sigCmdFinished and
// leaves the card alone.
void CCommandPanel::slotShowLocalCommand(COrderCommandPtr command) {
    if (command && command->m_strTradingDay == CExchangeClient::instance()->getMaxTradingDay())
        tryUpdateCommand(m_pending, command, false);
}

void CCommandPanel::slotRemoveLocalCommand(COrderCommandPtr command) {
    if (m_table) m_table->removeCommandRow(command);
}

void CCommandPanel::slotTimeout() {
    if (m_table) m_table->adjustColumns();
    if (m_pending.isEmpty() || !m_table) return;
    // The queue is copied and emptied before the rows are updated, so an instruction queued during
    // an update waits for the next tick and neither disturbs this loop nor gets lost. Without a
    // table the method returns earlier and the queue is kept.
    const CommandInfoList entries = m_pending;
    m_pending.clear();
    for (const COrderCommandInfoStruct& e : entries)
        if (e.cmd) m_table->updateCommandStatus(e.cmd);
}

// The day passed in is not needed: slotPushCommand asks the exchange client for the latest one.
// The old rows go first because initCommands only adds or updates.
void CCommandPanel::slotNewTradingDay(std::string) {
    clearCommands();
    refreshAccounts();
}

// Without the checkbox there is nothing to show. The tip appears only when the setting is switched
// on.
void CCommandPanel::slotAutoAcceptCommands(bool on) {
    if (!m_autoAccept) return;
    m_autoAccept->setChecked(on);
    if (on)
        WQ::CMessageTip::showTip(m_autoAccept, 0x41, QString::fromUtf8("自动接受已启用, 下单不再弹出提示"), 1, 300);
}

void CCommandPanel::slotStockUnitChange() {
    if (m_table) m_table->refreshAll();
}

// Returns true for the events handled here, even when a missing table or card leaves nothing to
// do; others go to the base class.
bool CCommandPanel::handleEvent(int event, int first, int second, const QString& text, void* data) {
    switch (event) {
    case WQ::UI_EVENT_CLICKED:
        BB_OBJ_LOG(::utils::LOG_LEVEL_INFO, this, "KQ::CCommandPanel::handleEvent",
                   boost::format("User %1% click command panel toolbar button id %2%") % userText() % first);
        if (first == BUTTON_CANCEL_ALL) {
            if (m_table) m_table->cancelAll();
        } else if (first == BUTTON_REJECT_ALL) {
            if (m_table) m_table->rejectAll();
        } else if (first == BUTTON_SETTINGS) {
            CSettingDialogNew::showSettingPage(ID_SETTING_NAVI_CONTROLVISIBLE);
        } else if (first == BUTTON_BLACKLIST) {
            CSettingDialogNew::showSettingPage(ID_SETTING_NAVI_TRADE_BLACKLIST);
        } else if (m_table && first != m_table->statusFilter()) {
            m_table->setStatusFilter(first);
            clearCommands();
            initCommands();
        }
        return true;
    case WQ::UI_EVENT_TABLE_ROW_CHOSEN:
        if (m_card) {
            // A nonzero number in the text hides the card. Zero, empty or non-numeric text all
            // convert to 0 and show it for the row in second.
            if (text.toInt() != 0) {
                m_card->hide();
            } else {
                m_card->setCommand(m_table ? m_table->commandAtRow(second) : COrderCommandPtr());
                m_card->show();
            }
        }
        return true;
    case WQ::UI_EVENT_CHECKED:
        if (first == CHECKBOX_AUTO_ACCEPT) {
            BB_OBJ_LOG(::utils::LOG_LEVEL_INFO, this, "KQ::CCommandPanel::handleEvent",
                       boost::format("User %1% click trade type %2% command panel auto-accept checkbox, set to %3%") %
                           userText() % tradeType() % second);
            // The choice goes out twice: by signal to whoever is connected to this panel, and
            // directly to the trade statistics, whose own signal comes back through
            // slotAutoAcceptCommands.
            Q_EMIT sigAutoAcceptChanged(tradeType(), second != 0);
            CTradeStatistics::instance()->setAutoAcceptCommands(tradeType(), second != 0);
        }
        return true;
    case WQ::UI_EVENT_REFRESH_CARD:
        if (m_table && m_card) m_card->setCommand(m_table->commandAtRow(second));
        return true;
    case WQ::UI_EVENT_HIDE_CARD:
        if (m_card) m_card->hide();
        return true;
    case WQ::UI_EVENT_ORDER_ROW:
        // Only ROLE_200 can start an order from a row. A futures instruction hedged as
        // ZW_HEDGE_PAIR_BOTH goes to CFutureCovermind as a whole record; any other is announced by
        // its key alone.
        if (getUserConfig()->roleCode == ROLE_200 && m_table) {
            COrderCommandPtr command = m_table->commandAtRow(second);
            if (!command) return true;
            if (command->m_eTradeType == TRADER_TYPE_FUTURE && command->m_eZwHedgeType == ZW_HEDGE_PAIR_BOTH)
                CFutureCovermind::instance()->start(command);
            else
                Q_EMIT sigSingleCommand(command->getKey());
        }
        return true;
    default:
        return ITradeDockableWidget::handleEvent(event, first, second, text, data);
    }
}

}  // namespace KQ

// Stands outside the namespace and returns a plain QWidget, so a caller needs no panel type. A
// parent that is given owns the panel under Qt's rules; with a null parent the caller has to
// delete it.
QWidget* briefboardCreatePanel(int id, QWidget* parent) { return new KQ::CCommandPanel(id, parent); }
