#pragma once
// The instruction table: the row model of the data layer behind the kit's high-performance
// table, with its look, and one row per instruction key inserted or replaced in place.
#include <memory>

#include "Briefboard/data/CommandRow.h"
#include "deskclient/HpfTable.h"

namespace KQ {

class CCommandsTable : public WQ::CBaseHighPerformanceTable {
    Q_OBJECT
public:
    explicit CCommandsTable(QWidget* parent);
    ~CCommandsTable() override;

    // The row of the instruction's key, replaced in place or inserted.
    void updateData(const COrderCommandPtr& command);
    void clear();
    COrderCommandPtr commandByKey(const QString& key) const;
    CHpfCommandDataModel* model() const { return m_model.get(); }
    void setDisplayMode(int mode);

    WQ::CBaseTableColumnSimpleTextDelegate* detailDelegate() const { return m_detail; }
    WQ::CBaseTableColumnMultiButtonDelegate* buttonDelegate() const { return m_buttons; }
    WQ::CBaseTableColumnSimpleTextDelegate* sourceDelegate() const { return m_source; }

private:
    std::unique_ptr<CHpfCommandDataModel> m_model;
    WQ::CBaseTableColumnSimpleTextDelegate* m_detail;
    WQ::CBaseTableColumnMultiButtonDelegate* m_buttons;
    WQ::CBaseTableColumnSimpleTextDelegate* m_source;
};

}  // namespace KQ
