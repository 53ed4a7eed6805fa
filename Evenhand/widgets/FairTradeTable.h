#pragma once
// The fair-trade table: the rows of the panel's data layer in the kit's standard table, every
// column filterable; a change of the column filters goes to the panel's callback.
#include <functional>

#include "deskclient/StandardTable.h"

namespace KQ {

class CFairTradeTable : public WQ::CStandardTable {
    Q_OBJECT
public:
    typedef std::function<void(const WQ::ColumnFilterMap&)> FilterCallback;

    CFairTradeTable(int id, FilterCallback filter, QWidget* parent);
    ~CFairTradeTable() override;

protected:
    void filterColumn() override;

private:
    FilterCallback m_filter;
};

}  // namespace KQ
