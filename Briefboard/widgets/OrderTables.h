#pragma once
// The "已报委托" tab (the order infos of the instruction's tasks) and the "委托反馈" tab (the
// broker's orders behind them).
#include "Briefboard/data/OrderPicks.h"
#include "deskclient/NormalTable.h"

namespace KQ {

class CSubmitedOrderTable : public WQ::CPlinthui {
    Q_OBJECT
public:
    explicit CSubmitedOrderTable(QWidget* parent);
    void updateCommand(const COrderCommandPtr& command);
    void clear();
    void adjustColumnWidth();
    WQ::CHpfDataTable* table() const { return m_table; }

private:
    WQ::CHpfDataTable* m_table;
};

class CFeedBackOrderTable : public WQ::CPlinthui {
    Q_OBJECT
public:
    explicit CFeedBackOrderTable(QWidget* parent);
    void updateCommand(const COrderCommandPtr& command);
    void clear();
    void adjustColumnWidth();
    WQ::CHpfOrdersTable* table() const { return m_table; }
    const FeedbackOrderPicker& picker() const { return m_picker; }

private:
    FeedbackOrderPicker m_picker;
    WQ::CHpfOrdersTable* m_table;
};

}  // namespace KQ
