/*
 * Shows one instruction in a set of tabbed tables and keeps the visible one current. setCommand
 * stores the instruction, fills the tables and ends in reviewTimer, which runs the timer only
 * while a tab that needs refreshing is current. A tick then updates that one table from the stored
 * instruction. A futures hedge pair replaces the tabs with its own parameter table. The card hands
 * its instruction to the flow list and paints its own background and frame.
 */
#include "Briefboard/widgets/CommandDetail.h"

#include <QPainter>

#include "Briefboard/data/CommandRow.h"
#include "Briefboard/data/CommandRules.h"
#include "deskclient/Skinbank.h"

namespace KQ {

using WQ::CSkinbank;

// Tabs are added in the order of the TAB_ values, because the timer code compares those with the
// current index. The submitted tab depends on the user's role and comes last, so its absence
// shifts no other index; m_submitted then stays null.
CCommandInfoWidget::CCommandInfoWidget(QWidget* parent) : WQ::CCommonDialog(parent) {
    WQ::CWidgetList* list = new WQ::CWidgetList(Qt::Vertical, this, 0, 0, 0, 0, 0);
    setInnerWidget(list);
    m_tabs = new WQ::CStandardTabControl(list);
    m_progress = new CComandProgressTable(m_tabs);
    connect(m_progress, &CComandProgressTable::sigPatchCommand, this, &CCommandInfoWidget::sigPatchCommand);
    m_tabs->addTabWidget(m_progress, QString::fromUtf8("执行进度"));
    m_params = new CBaseParamTable(m_tabs);
    m_tabs->addTabWidget(m_params, QString::fromUtf8("指令明细"));
    m_feedback = new CFeedBackOrderTable(m_tabs);
    m_tabs->addTabWidget(m_feedback, QString::fromUtf8("委托反馈"));
    if (seesSubmittedOrders(getUserConfig()->roleCode)) {
        m_submitted = new CSubmitedOrderTable(m_tabs);
        m_tabs->addTabWidget(m_submitted, QString::fromUtf8("已报委托"));
    }
    list->addStretchWidget(m_tabs, 1, 3);
    m_hedge = new CFutureHedgeParamTable(this);
    list->addStretchWidget(m_hedge, 1, 3);
    m_hedge->hide();
    setTitle(QString::fromUtf8("指令详情"));
    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, &CCommandInfoWidget::slotTimeOut);
}

void CCommandInfoWidget::setCommand(const COrderCommandPtr& command) {
    m_command = command;
    if (isFuturesHedgePair(command)) {
        m_hedge->show();
        m_tabs->hide();
        m_hedge->setCommand(command);
    } else {
        m_hedge->hide();
        m_tabs->show();
        m_params->setCommand(command);
    }
    // The timer calls updateCommand without a clear, so a change of instruction has to empty these
    // tables here, before the first update.
    m_progress->clear();
    m_progress->updateCommand(command);
    if (m_submitted) {
        m_submitted->clear();
        m_submitted->updateCommand(command);
    }
    m_feedback->clear();
    m_feedback->updateCommand(command);
    reviewTimer();
}

// The parameters tab has no periodic refresh, so it stops the timer. Starting a running timer
// begins a new interval: a tab change 400 ms into a tick puts the next refresh a full 1000 ms
// after the change.
void CCommandInfoWidget::reviewTimer() {
    if (!m_tabs || !m_timer) return;
    const int tab = m_tabs->currentIndex();
    if (tab == TAB_PROGRESS || tab == TAB_FEEDBACK || tab == TAB_SUBMITTED)
        m_timer->start(REFRESH_MS);
    else
        m_timer->stop();
}

void CCommandInfoWidget::slotTimeOut() {
    if (!m_tabs || !m_timer) return;
    switch (m_tabs->currentIndex()) {
    case TAB_FEEDBACK:
        m_feedback->updateCommand(m_command);
        break;
    case TAB_SUBMITTED:
        if (m_submitted) m_submitted->updateCommand(m_command);
        break;
    case TAB_PROGRESS:
        m_progress->updateCommand(m_command);
        break;
    default:
        m_timer->stop();
        break;
    }
}

void CCommandInfoWidget::adjustColumnWidths() {
    m_progress->adjustColumnWidth();
    if (m_submitted) m_submitted->adjustColumnWidth();
    m_feedback->adjustColumnWidth();
}

void CCommandInfoWidget::setTradeType(int traderType) { m_progress->setTradeType(traderType); }

// Splits at the ';' that saveConfigStr puts in: "a;b" gives "a" to the parameter table and "b" to
// the hedge table. Text without a ';' leaves the hedge table untouched, and neither table's own
// text may contain one.
void CCommandInfoWidget::loadConfigStr(const QString& text) {
    const QStringList parts = text.split(';');
    if (parts.size() > 0) m_params->loadConfigStr(parts[0]);
    if (parts.size() > 1) m_hedge->loadConfigStr(parts[1]);
}

QString CCommandInfoWidget::saveConfigStr() const { return m_params->saveConfigStr() + ";" + m_hedge->saveConfigStr(); }

bool CCommandInfoWidget::handleEvent(int event, int first, int second, const QString& text, void* data) {
    if (event == WQ::UI_EVENT_TAB_CHANGED) {
        reviewTimer();
        return true;
    }
    return WQ::CCommonDialog::handleEvent(event, first, second, text, data);
}

// Once hidden, the dialog refreshes again only after reviewTimer has run, through setCommand or a
// tab change.
void CCommandInfoWidget::hideEvent(QHideEvent* event) {
    if (m_timer) m_timer->stop();
    WQ::CCommonDialog::hideEvent(event);
}

CCommandOneCommandPanel::CCommandOneCommandPanel(QWidget* parent)
    : WQ::CPlinthui("vobl_merravin_commandsonecommandpanel", false, parent) {
    setFixedWidth(CSkinbank::getSize("kq_siz_commands_one_command_panel_width"));
    WQ::CScrollArea* scroll = new WQ::CScrollArea(this);
    setInnerStretchWidget(scroll, 0, 0, 0, 0);
    m_flow = new CCommandFlowList(this);
    scroll->setWidget(m_flow);
}

void CCommandOneCommandPanel::setCommand(const COrderCommandPtr& command) {
    m_command = command;
    if (m_flow) m_flow->setCommand(command);
}

QSize CCommandOneCommandPanel::minimumSizeHint() const {
    return QSize(CSkinbank::getSize("kq_siz_task_one_task_panel_width"), height());
}

void CCommandOneCommandPanel::paintEvent(QPaintEvent* event) {
    WQ::CPlinthui::paintEvent(event);
    QPainter painter(this);
    painter.fillRect(rect(), CSkinbank::getColor("clr_task_one_task_panel_background"));
    painter.setPen(CSkinbank::getColor("clr_table_split_line"));
    // An outline drawn with a one-pixel pen reaches one pixel past the given size, hence the - 1:
    // at width 100 the right edge falls on x = 99, the last visible column.
    painter.drawRect(0, 0, width() - 1, height() - 1);
}

}  // namespace KQ
