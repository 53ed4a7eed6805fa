#pragma once
// "来源详情": every recorded operation on an instruction with the terminal it came from.
#include "deskclient/Dialogs.h"
#include "deskclient/NormalTable.h"
#include "recstore/records/COrderCommand.h"

namespace KQ {

class CCommandSourceWidget : public WQ::CCommonDialog {
    Q_OBJECT
public:
    explicit CCommandSourceWidget(QWidget* parent);
    void setCommand(const zavodurez::COrderCommandPtr& command);
    void adjustColumnWidths();
    void loadConfigStr(const QString& text);
    QString saveConfigStr() const;
    WQ::COddEvenRowTable* historyTable() const { return m_table; }

private:
    WQ::COddEvenRowTable* m_table;
};

}  // namespace KQ
