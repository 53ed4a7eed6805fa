/*
 * Declares two holders of one instruction: a dialog that spreads it over several tables, and a
 * card that hands it to a flow list. In both, setCommand is the way in and replaces the shared
 * pointer in m_command, which the dialog's timer slot reads again when it refreshes a table.
 */
#pragma once
// The detail dialog of one instruction ("指令详情": progress, parameters, feedback and submitted
// orders, the visible tab refreshed every second) and the one-command card with its work flow.
#include <QTimer>

#include "Briefboard/widgets/FlowDiagram.h"
#include "Briefboard/widgets/OrderTables.h"
#include "Briefboard/widgets/ParamTables.h"
#include "Briefboard/widgets/ProgressTable.h"
#include "deskclient/Dialogs.h"

namespace KQ {

class CCommandInfoWidget : public WQ::CCommonDialog {
    Q_OBJECT
public:
    // The values must match the order in which the constructor adds the tabs.
    enum { TAB_PROGRESS = 0, TAB_PARAMS = 1, TAB_FEEDBACK = 2, TAB_SUBMITTED = 3 };
    // The refresh of the visible tab.
    static constexpr int REFRESH_MS = 1000;

    explicit CCommandInfoWidget(QWidget* parent);
    void setCommand(const COrderCommandPtr& command);
    void adjustColumnWidths();
    void setTradeType(int traderType);
    void loadConfigStr(const QString& text);
    QString saveConfigStr() const;
    bool handleEvent(int event, int first, int second, const QString& text, void* data) override;

    WQ::CStandardTabControl* tabs() const { return m_tabs; }
    CBaseParamTable* paramTable() const { return m_params; }
    CFutureHedgeParamTable* hedgeTable() const { return m_hedge; }
    // Null when seesSubmittedOrders turns the user's role down, so callers have to check it.
    CSubmitedOrderTable* submittedTable() const { return m_submitted; }
    CFeedBackOrderTable* feedbackTable() const { return m_feedback; }
    CComandProgressTable* progressTable() const { return m_progress; }
    QTimer* refreshTimer() const { return m_timer; }

Q_SIGNALS:
    // Passed on from the progress table's signal of the same name.
    void sigPatchCommand(QString lines);

public Q_SLOTS:
    void slotTimeOut();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    // Starts or stops the timer for the current tab; needed after each change of tab or
    // instruction.
    void reviewTimer();

    WQ::CStandardTabControl* m_tabs = nullptr;
    CBaseParamTable* m_params;
    CFutureHedgeParamTable* m_hedge;
    CSubmitedOrderTable* m_submitted = nullptr;
    CFeedBackOrderTable* m_feedback;
    CComandProgressTable* m_progress;
    QTimer* m_timer = nullptr;
    // Kept because the timer slot gets no argument and needs the instruction again.
    COrderCommandPtr m_command;
};

class CCommandOneCommandPanel : public WQ::CPlinthui {
    Q_OBJECT
public:
    explicit CCommandOneCommandPanel(QWidget* parent);
    void setCommand(const COrderCommandPtr& command);
    QSize minimumSizeHint() const override;
    CCommandFlowList* flowList() const { return m_flow; }
    COrderCommandPtr command() const { return m_command; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CCommandFlowList* m_flow;
    COrderCommandPtr m_command;
};

}  // namespace KQ
