#include "Briefboard/widgets/CommandsTable.h"

#include "Briefboard/data/PanelLog.h"
#include "deskclient/Skinbank.h"

namespace KQ {

using WQ::CSkinbank;

namespace {
const char* const kUpdateFn = "KQ::CCommandsTable::updateData";
// Menu flags of the table: every context-menu entry.
const int kAllMenus = 0xff;
}  // namespace

CCommandsTable::CCommandsTable(QWidget* parent)
    : WQ::CBaseHighPerformanceTable(0, parent, kAllMenus), m_model(new CHpfCommandDataModel()) {
    setBackgroundColorKeys("clr_table_background", "clr_table_background2");
    setHeaderHeight(CSkinbank::getSize("siz_standard_table_header_height"));
    setItemHeight(CSkinbank::getSize("siz_standard_table_item_height"));
    setSelectionColorKeys("clr_table_background_selected", "clr_table_background_selected_no_focus",
                          "clr_table_text_selected");
    setDataModel(m_model.get());
    m_detail = new WQ::CBaseTableColumnSimpleTextDelegate(CMD_COL_DETAIL, this);
    m_buttons = new WQ::CBaseTableColumnMultiButtonDelegate(CMD_COL_BUTTONS, this);
    m_source = new WQ::CBaseTableColumnSimpleTextDelegate(CMD_COL_SOURCE, this);
    setColumnDelegate(CMD_COL_DETAIL, m_detail);
    setColumnDelegate(CMD_COL_BUTTONS, m_buttons);
    setColumnDelegate(CMD_COL_SOURCE, m_source);
}

CCommandsTable::~CCommandsTable() { setDataModel(nullptr); }

void CCommandsTable::updateData(const COrderCommandPtr& command) {
    if (!m_model || !command) return;
    auto row = std::make_shared<CHpfCommandData>(command);
    const QString key = row->key();
    if (m_model->containData(key)) {
        BB_OBJ_LOG(::utils::LOG_LEVEL_INFO, this, kUpdateFn,
                   boost::format("[cmd|%1%] [local|%2%] updated, key = %3%, update old.") % command->m_nID %
                       command->m_nLocalID % key.toStdString());
        m_model->updateData(row);
    } else {
        BB_OBJ_LOG(::utils::LOG_LEVEL_INFO, this, kUpdateFn,
                   boost::format("[cmd|%1%] [local|%2%] updated, key = %3%, insert.") % command->m_nID %
                       command->m_nLocalID % key.toStdString());
        m_model->addData(row);
    }
    // Fitting every column to its content per update would cost the whole table each push; the
    // table widget fits the columns when rows were added (adjustColumns).
}

void CCommandsTable::clear() {
    if (!m_model) return;
    m_model->clear();
    m_detail->clearItems();
    m_buttons->clearItems();
    m_source->clearItems();
    updateTable();
}

COrderCommandPtr CCommandsTable::commandByKey(const QString& key) const {
    if (!m_model) return COrderCommandPtr();
    CHpfCommandDataPtr row = std::dynamic_pointer_cast<CHpfCommandData>(m_model->getDataByKey(key));
    return row ? row->command() : COrderCommandPtr();
}

void CCommandsTable::setDisplayMode(int mode) {
    if (m_model) m_model->setDisplayMode(mode);
}

}  // namespace KQ
