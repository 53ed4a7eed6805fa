#pragma once
// The instruction list of the panel: decides what the user sees, keeps its sorted list of the
// instructions it knows, builds every row's buttons, turns clicks into the client's operations,
// and runs cancel-all, reject-all, the dispatch menu, re-orders and the progress display switch.
#include <set>

#include "Briefboard/data/CommandList.h"
#include "Briefboard/widgets/CommandDetail.h"
#include "Briefboard/widgets/CommandsTable.h"
#include "Briefboard/widgets/SourceDialog.h"
#include "recstore/RecordEnums.h"

namespace KQ {

class CCommandsTableWidget : public WQ::CPlinthui {
    Q_OBJECT
public:
    explicit CCommandsTableWidget(QWidget* parent);

    void updateCommandStatus(const COrderCommandPtr& command);
    void updateSingleCommand(const COrderCommandPtr& command);
    void removeCommandRow(const COrderCommandPtr& command);
    void clear();
    bool isCommandShouldShow(const COrderCommandPtr& command) const;
    void setParam(const QString& text);
    QString param() const;
    void setTradeType(int traderType);
    int tradeType() const { return m_traderType; }
    void setStatusFilter(int filter) { m_statusFilter = filter; }
    int statusFilter() const { return m_statusFilter; }
    void cancelAll();
    void rejectAll();
    void refreshAll();
    COrderCommandPtr commandAtRow(int row) const;
    COrderCommandPtr commandByKey(const QString& key) const;
    void adjustColumns();
    CCommandsTable* table() const { return m_table; }
    CCommandInfoWidget* detailDialog() const { return m_detail; }
    CCommandSourceWidget* sourceDialog() const { return m_source; }
    int displayMode() const { return m_displayMode; }
    const CommandInfoList& commands() const { return m_commands; }
    const std::set<int>& cancelOnConfirm() const { return m_cancelOnConfirm; }

    bool handleEvent(int event, int first, int second, const QString& text, void* data) override;
    void handleButtonClicked(int buttonId, const QString& key, const COrderCommandPtr& command);

Q_SIGNALS:
    void sigPatchCommand(QString lines);

public Q_SLOTS:
    void slotDispatchUser(bool checked, int row, const QString& user);
    void slotPatchCommand(const QString& lines);

private:
    void updateRow(const COrderCommandPtr& command);
    void showDispatchMenu(const QString& key, const COrderCommandPtr& command);
    void openDetail(const COrderCommandPtr& command);
    void openSource(const COrderCommandPtr& command);

    CCommandsTable* m_table;
    CCommandInfoWidget* m_detail;
    CCommandSourceWidget* m_source;
    int m_displayMode = PROGRESS_VOLUME;
    CommandInfoList m_commands;
    std::set<int> m_cancelOnConfirm;
    int m_statusFilter = 0;
    int m_traderType = zavodurez::TRADER_TYPE_ALL;
    bool m_columnsAdjusted = false;
};

}  // namespace KQ
