#pragma once
// The "执行进度" tab: the instruction's progress rows with bars, and the copy and re-order
// buttons that hand on the unfilled lines.
#include <memory>

#include "Briefboard/data/ProgressRows.h"
#include "deskclient/Controls.h"
#include "deskclient/HpfTable.h"

namespace KQ {

class CComandProgressTable : public WQ::CPlinthui {
    Q_OBJECT
public:
    enum { BUTTON_COPY = 0, BUTTON_REORDER = 1 };

    explicit CComandProgressTable(QWidget* parent);
    ~CComandProgressTable() override;

    void updateCommand(const COrderCommandPtr& command);
    void clear();
    void adjustColumnWidth();
    void setTradeType(int traderType);
    bool handleEvent(int event, int first, int second, const QString& text, void* data) override;

    CCommandProgressTableModel* model() const { return m_model.get(); }
    WQ::CBaseHighPerformanceTable* table() const { return m_table; }
    WQ::CSmallNoNormalButton* reorderButton() const { return m_reorder; }

Q_SIGNALS:
    void sigPatchCommand(QString lines);

private:
    WQ::CBaseHighPerformanceTable* m_table;
    std::unique_ptr<CCommandProgressTableModel> m_model;
    COrderCommandPtr m_command;
    WQ::CSmallNoNormalButton* m_reorder;
    int m_traderType = 0;
    bool m_hasTraderType = false;
};

}  // namespace KQ
