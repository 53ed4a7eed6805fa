#include "Briefboard/widgets/CommandsTableWidget.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QToolTip>

#include "Briefboard/data/CommandRules.h"
#include "Briefboard/data/PanelLog.h"
#include "deskclient/ClientServices.h"
#include "recstore/RecordCodes.h"

namespace KQ {

using namespace zavodurez;

namespace {
const char* const kStatusFn = "KQ::CCommandsTableWidget::updateCommandStatus";
// An instruction of this terminal that the server runs is not ordered from the row.
const int kTerminalClient = 2;
// The hedge card's detail dialog is short: one row of legs.
const int kHedgeDetailHeight = 300;
const int kSourceMinWidth = 800;
const int kSourceMinHeight = 200;
// The pointer's height on the header counts in these units.
const int kHeaderUnit = 20;

std::string userText() { return getUserConfig()->userName.toStdString(); }

// The parameters' screen area the widget is shown on.
QRect availableArea(QWidget* w) {
    QScreen* screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1280, 800);
}
}  // namespace

CCommandsTableWidget::CCommandsTableWidget(QWidget* parent) : WQ::CPlinthui("vobl_merravin_commandstablewidget", false, parent) {
    m_table = new CCommandsTable(this);
    m_table->model()->setSort(CMD_COL_START, WQ::IBaseHpfTableModel::SORT_DESCENDING);
    setInnerStretchWidget(m_table, 0, 0, 0, 0);
    m_detail = new CCommandInfoWidget(this);
    connect(m_detail, &CCommandInfoWidget::sigPatchCommand, this, &CCommandsTableWidget::slotPatchCommand);
    m_detail->hide();
    m_source = new CCommandSourceWidget(this);
    m_source->hide();
}

bool CCommandsTableWidget::isCommandShouldShow(const COrderCommandPtr& command) const {
    return KQ::isCommandShouldShow(command, m_traderType, getUserConfig()->userName, m_statusFilter, this);
}

void CCommandsTableWidget::updateCommandStatus(const COrderCommandPtr& command) {
    if (!passesTraderType(command, m_traderType)) return;
    if (hasServerId(command)) {
        const int i = searchCommand(command, m_commands, SEARCH_EXACT);
        if (i >= 0 && m_commands[i].cmd && !hasServerId(m_commands[i].cmd)) {
            const COrderCommandPtr old = m_commands[i].cmd;
            if (m_cancelOnConfirm.count(command->m_nLocalID))
                CTradeStatistics::instance()->doCommandOperation(command, CLIENT_COMMAND_CANCEL, getUserConfig()->userName);
            BB_OBJ_LOG(::utils::LOG_LEVEL_INFO, this, kStatusFn,
                       boost::format("[cmd|%1%] [local|%2%] about to remove old row: nIndex = %3%, session_tag = %4%, old_id = %5%") %
                           command->m_nID % command->m_nLocalID % i % command->m_strSessionTag % old->m_nID);
            removeCommandRow(old);
        } else if (i >= 0 && m_commands[i].cmd) {
            BB_OBJ_LOG(::utils::LOG_LEVEL_INFO, this, kStatusFn,
                       boost::format("[cmd|%1%] [local|%2%] pass, nIndex = %3%, session_tag = %4%, old_id = %5%") %
                           command->m_nID % command->m_nLocalID % i % command->m_strSessionTag % m_commands[i].cmd->m_nID);
        } else if (i >= 0) {
            BB_OBJ_LOG(::utils::LOG_LEVEL_INFO, this, kStatusFn,
                       boost::format("[cmd|%1%] [local|%2%] pass, nIndex = %3%, session_tag = %4%, old_cmd = NULL") %
                           command->m_nID % command->m_nLocalID % i % command->m_strSessionTag);
        } else {
            BB_OBJ_LOG(::utils::LOG_LEVEL_INFO, this, kStatusFn,
                       boost::format("[cmd|%1%] [local|%2%] pass, nIndex = %3%, session_tag = %4%") % command->m_nID %
                           command->m_nLocalID % i % command->m_strSessionTag);
        }
    } else {
        BB_OBJ_LOG(::utils::LOG_LEVEL_INFO, this, kStatusFn,
                   boost::format("[cmd|%1%] [local|%2%] pass, session_tag = %3%.") % command->m_nID % command->m_nLocalID %
                       command->m_strSessionTag);
    }
    tryUpdateCommand(m_commands, command, true);
    updateSingleCommand(command);
}

void CCommandsTableWidget::updateSingleCommand(const COrderCommandPtr& command) {
    if (!isCommandShouldShow(command)) {
        removeCommandRow(command);
        return;
    }
    if (!m_table) return;
    const int i = searchCommand(command, m_commands, SEARCH_EXACT);
    const COrderCommandPtr shown = i >= 0 && m_commands[i].cmd ? m_commands[i].cmd : command;
    const QString key = commandRowKey(shown);
    const int oldRow = m_table->model()->rowIndexOfKey(key);
    updateRow(shown);
    const int newRow = m_table->model()->rowIndexOfKey(key);
    if (i >= 0) m_commands[i].nRowId = newRow;
    BB_OBJ_LOG(::utils::LOG_LEVEL_INFO, this, "KQ::CCommandsTableWidget::updateSingleCommand",
               boost::format("[cmd|%1%] [local|%2%] nIndex = %3%, nRowId = %4% -> %5%, key = %6%.") % shown->m_nID %
                   shown->m_nLocalID % i % oldRow % newRow % key.toStdString());
}

void CCommandsTableWidget::updateRow(const COrderCommandPtr& command) {
    m_table->updateData(command);
    const QString key = commandRowKey(command);
    m_table->detailDelegate()->setItemText(key, detailLinkText(command), "clr_commanddetail_text");
    std::vector<WQ::CTableButton> buttons;
    for (const RowButton& b : rowButtons(command, *getUserConfig())) buttons.push_back(WQ::CTableButton{b.id, b.text, b.style});
    m_table->buttonDelegate()->setButtons(key, buttons);
    m_table->buttonDelegate()->setButtonsVisible(key, true);
    m_table->sourceDelegate()->setItemText(key, ipSourceText(command->m_strSessionTag), "clr_default");
    m_table->updateTable();
}

void CCommandsTableWidget::removeCommandRow(const COrderCommandPtr& command) {
    if (!command) return;
    const int i = searchCommand(command, m_commands, SEARCH_EXACT);
    COrderCommandPtr known = command;
    if (i >= 0) {
        if (m_commands[i].cmd) known = m_commands[i].cmd;
        m_commands.removeAt(i);
    }
    const QString key = commandRowKey(known);
    const int row = m_table->model()->rowIndexOfKey(key);
    if (m_table->model()->removeData(key)) {
        m_table->detailDelegate()->removeKey(key);
        m_table->buttonDelegate()->removeKey(key);
        m_table->sourceDelegate()->removeKey(key);
    }
    m_table->updateTable();
    BB_OBJ_LOG(::utils::LOG_LEVEL_INFO, this, "KQ::CCommandsTableWidget::removeCommandRow",
               boost::format("[cmd|%1%] [local|%2%] removed, nIndex = %3%, nRowId = %4%, key = %5%.") % known->m_nID %
                   known->m_nLocalID % i % row % key.toStdString());
    m_cancelOnConfirm.erase(command->m_nLocalID);
}

void CCommandsTableWidget::clear() {
    BB_OBJ_LOG(::utils::LOG_LEVEL_INFO, this, "KQ::CCommandsTableWidget::clear", boost::format("clear all"));
    m_commands.clear();
    m_table->clear();
}

void CCommandsTableWidget::setTradeType(int traderType) {
    m_traderType = traderType;
    m_detail->setTradeType(traderType);
}

void CCommandsTableWidget::refreshAll() {
    const CommandInfoList entries = m_commands;
    for (const COrderCommandInfoStruct& e : entries)
        if (e.cmd) updateSingleCommand(e.cmd);
}

COrderCommandPtr CCommandsTableWidget::commandAtRow(int row) const {
    if (row < 0) return COrderCommandPtr();
    CHpfCommandDataPtr data = std::dynamic_pointer_cast<CHpfCommandData>(m_table->model()->dataAt(row));
    return data ? data->command() : COrderCommandPtr();
}

COrderCommandPtr CCommandsTableWidget::commandByKey(const QString& key) const { return m_table->commandByKey(key); }

void CCommandsTableWidget::adjustColumns() {
    if (m_table->buttonDelegate()->maxButtonsWidth() > m_table->columnWidth(CMD_COL_BUTTONS))
        m_table->adjustVisibleRowsColumnWidth();
    if (!m_columnsAdjusted && m_table->model()->rowCount() > 0 && isVisible()) {
        m_columnsAdjusted = true;
        m_table->adjustColumnWidth();
    }
}

void CCommandsTableWidget::cancelAll() {
    const CUserConfig& user = *getUserConfig();
    for (const COrderCommandInfoStruct& e : m_commands) {
        if (!passesTraderType(e.cmd, m_traderType) || !cancelAllTakes(e.cmd, user)) continue;
        if (!hasServerId(e.cmd)) {
            m_cancelOnConfirm.insert(e.cmd->m_nLocalID);
            continue;
        }
        CFrontdesk::instance()->requestCommandStatus(e.cmd->m_nID, TARGET_CANCEL_ALL, user.userName,
                                                     QString::fromUtf8("用户") + user.userName + QString::fromUtf8("全部撤销所有指令"),
                                                     std::function<void(bool)>(), 0);
    }
}

void CCommandsTableWidget::rejectAll() {
    const CUserConfig& user = *getUserConfig();
    for (const COrderCommandInfoStruct& e : m_commands) {
        if (!passesTraderType(e.cmd, m_traderType) || !rejectAllTakes(e.cmd, user)) continue;
        CFrontdesk::instance()->requestCommandStatus(e.cmd->m_nID, TARGET_REJECT_ALL, user.userName,
                                                     QString::fromUtf8("用户") + user.userName + QString::fromUtf8("手动全部驳回所有指令"),
                                                     std::function<void(bool)>(), 0);
    }
}

void CCommandsTableWidget::handleButtonClicked(int buttonId, const QString& key, const COrderCommandPtr& command) {
    if (command)
        BB_OBJ_LOG(::utils::LOG_LEVEL_INFO, this, "KQ::CCommandsTableWidget::handleButtonClicked",
                   boost::format("[cmd|%1%] [local|%2%] User %3% click command panel command button id %4%") %
                       command->m_nID % command->m_nLocalID % userText() % buttonId);
    const CUserConfig& user = *getUserConfig();
    switch (buttonId) {
    case BUTTON_EXECUTE: {
        const int index = m_table->model()->rowIndexOfKey(key);
        if (!command || (command->m_nTerminalType == kTerminalClient && command->m_bServerRun)) return;
        if (executesOnServer(command, user.roleCode)) {
            CTradeStatistics::instance()->doCommandOperation(command, CLIENT_COMMAND_EXECUTE, user.userName);
        } else if (!command->m_stockParams.empty() && command->m_stockParams.front() &&
                   isDirectRepay(command->m_stockParams.front()->m_eOperationType)) {
            CFrontdesk::instance()->placeCreditDirectRepay(command->m_stockParams.front()->m_eOperationType, command,
                                                           command->m_stockParams, true, QString(), -1);
        } else if (index != -1) {
            deliverEvent(WQ::UI_EVENT_ORDER_ROW, -1, index, QStringLiteral("1"), nullptr);
        }
        break;
    }
    case BUTTON_DISPATCH:
        showDispatchMenu(key, command);
        break;
    case BUTTON_REJECT:
    case BUTTON_CANCEL:
        if (!command) return;
        if (!hasServerId(command)) {
            // Sent once the server's copy arrives (updateCommandStatus).
            m_cancelOnConfirm.insert(command->m_nLocalID);
        } else {
            CTradeStatistics::instance()->doCommandOperation(
                command, buttonId == BUTTON_REJECT ? CLIENT_COMMAND_REJECT : CLIENT_COMMAND_CANCEL, user.userName);
        }
        break;
    default:
        break;
    }
}

void CCommandsTableWidget::showDispatchMenu(const QString& key, const COrderCommandPtr& command) {
    if (!command) return;
    QMenu* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const QStringList users = getUserConfig()->getNextUsers(command->m_nWorkFlowID);
    const int row = m_table->model()->rowIndexOfKey(key);
    if (row >= 0) {
        for (const QString& u : users) {
            WQ::CParameterAction* action = new WQ::CParameterAction(u, row, u, menu);
            connect(action, &WQ::CParameterAction::triggered, this, &CCommandsTableWidget::slotDispatchUser);
            menu->addAction(action);
        }
    }
    menu->popup(QCursor::pos());
}

void CCommandsTableWidget::slotDispatchUser(bool, int row, const QString& user) {
    if (row == -1 || !m_table || !m_detail) return;
    COrderCommandPtr command = commandAtRow(row);
    if (command) CTradeStatistics::instance()->doCommandOperation(command, CLIENT_COMMAND_DISPATCH, user);
}

void CCommandsTableWidget::slotPatchCommand(const QString& lines) {
    if (m_detail) m_detail->hide();
    Q_EMIT sigPatchCommand(lines);
}

void CCommandsTableWidget::openDetail(const COrderCommandPtr& command) {
    const QRect area = availableArea(this);
    m_detail->setCommand(command);
    const int height = isFuturesHedgePair(command) ? kHedgeDetailHeight : area.height() * 3 / 5;
    m_detail->setFixedSize(area.width() * 3 / 5, height);
    m_detail->move(area.center() - QPoint(m_detail->width() / 2, m_detail->height() / 2));
    m_detail->show();
    m_detail->raise();
    m_detail->adjustColumnWidths();
}

void CCommandsTableWidget::openSource(const COrderCommandPtr& command) {
    const QRect area = availableArea(this);
    m_source->setCommand(command);
    m_source->setMinimumSize(kSourceMinWidth, kSourceMinHeight);
    m_source->move(area.center() - QPoint(m_source->width() / 2, m_source->height() / 2));
    m_source->show();
    m_source->raise();
    m_source->adjustColumnWidths();
}

bool CCommandsTableWidget::handleEvent(int event, int first, int second, const QString& text, void* data) {
    switch (event) {
    case WQ::UI_EVENT_COLUMN_HOVER: {
        const WQ::HpfPointerInfo* info = static_cast<const WQ::HpfPointerInfo*>(data);
        if (info && info->column == CMD_COL_PROGRESS && info->y / kHeaderUnit < info->headerExtent)
            QToolTip::showText(info->globalPos, QString::fromUtf8("双击切换量/额/百分比"));
        return true;
    }
    case WQ::UI_EVENT_DOUBLE_CLICK:
        if (text.toInt() == CMD_COL_PROGRESS) {
            m_displayMode = (m_displayMode + 1) % 3;
            m_table->setDisplayMode(m_displayMode);
            m_table->updateTable();
        }
        return true;
    case WQ::UI_EVENT_TEXT_CELL_CLICK: {
        COrderCommandPtr command = m_table->commandByKey(text);
        if (!command) return true;
        if (first == CMD_COL_DETAIL) openDetail(command);
        // The operators' machine identifiers are for the roles that see the submitted orders.
        else if (first == CMD_COL_SOURCE && seesSubmittedOrders(getUserConfig()->roleCode)) openSource(command);
        return true;
    }
    case WQ::UI_EVENT_ROW_BUTTON_CLICK: {
        const int index = m_table->model()->rowIndexOfKey(text);
        if (m_table && m_detail && index != -1) {
            COrderCommandPtr command = m_table->commandByKey(text);
            if (command) handleButtonClicked(second, text, command);
        }
        if (index != -1) {
            m_table->selectRow(index);
            deliverEvent(WQ::UI_EVENT_TABLE_ROW_CHOSEN, 0, index, QStringLiteral("0"), nullptr);
        }
        return true;
    }
    default:
        return WQ::CPlinthui::handleEvent(event, first, second, text, data);
    }
}

void CCommandsTableWidget::setParam(const QString& text) {
    const QStringList parts = text.split('/');
    if (parts.size() > 0 && m_table) m_table->loadConfigStr(parts[0]);
    if (parts.size() > 1 && m_table) {
        bool ok = false;
        const int row = parts[1].toInt(&ok);
        if (ok) m_table->selectRow(row);
    }
    if (parts.size() > 2 && m_detail) m_detail->loadConfigStr(parts[2]);
    if (parts.size() > 3) {
        bool ok = false;
        const int mode = parts[3].toInt(&ok);
        if (ok && mode >= PROGRESS_VOLUME && mode <= PROGRESS_PERCENT) {
            m_displayMode = mode;
            m_table->setDisplayMode(mode);
        }
    }
    if (parts.size() > 4 && m_source) m_source->loadConfigStr(parts[4]);
}

QString CCommandsTableWidget::param() const {
    QStringList parts;
    if (m_table) parts << m_table->saveConfigStr() << QString::number(m_table->selectedRow());
    if (m_detail) parts << m_detail->saveConfigStr();
    parts << QString::number(m_displayMode);
    parts << (m_source ? m_source->saveConfigStr() : QString());
    return parts.join("/");
}

}  // namespace KQ
