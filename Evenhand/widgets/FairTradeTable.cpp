#include "Evenhand/widgets/FairTradeTable.h"

#include "Evenhand/data/FairRows.h"
#include "deskclient/Skinbank.h"

namespace KQ {

namespace {
// Menu flags of the table: every context-menu entry.
const int kAllMenus = 0xff;
}  // namespace

CFairTradeTable::CFairTradeTable(int id, FilterCallback filter, QWidget* parent)
    : WQ::CStandardTable(id, parent, kAllMenus), m_filter(std::move(filter)) {
    setHeaderHeight(WQ::CSkinbank::getSize("siz_standard_table_header_height"));
    setItemHeight(WQ::CSkinbank::getSize("siz_standard_table_item_height"));
    setSelectionColorKeys("clr_table_background_selected", "clr_table_background_selected_no_focus",
                          "clr_table_text_selected");
    for (int column = 0; column < fair::COL_COUNT; ++column) setColumnFilterable(column, true);
}

CFairTradeTable::~CFairTradeTable() { setDataModel(nullptr); }

void CFairTradeTable::filterColumn() {
    if (m_filter) m_filter(columnFilters());
}

}  // namespace KQ
