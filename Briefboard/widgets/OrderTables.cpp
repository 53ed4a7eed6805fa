#include "Briefboard/widgets/OrderTables.h"

#include <QDateTime>
#include <QVBoxLayout>

#include "recstore/records/COrderDetail.h"
#include "recstore/records/COrderInfo.h"

namespace KQ {

namespace {
void fill(QWidget* wrapper, QWidget* inner) {
    QVBoxLayout* layout = new QVBoxLayout();
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(inner);
    wrapper->setLayout(layout);
}
}  // namespace

CSubmitedOrderTable::CSubmitedOrderTable(QWidget* parent)
    : WQ::CPlinthui("submitorder", false, parent), m_table(new WQ::CHpfDataTable(0, zavodurez::COrderInfo::TYPE_ID, this)) {
    fill(this, m_table);
}

void CSubmitedOrderTable::updateCommand(const COrderCommandPtr& command) {
    if (!command) return;
    for (const zavodurez::IDataPtr& info : submittedOrderInfos(command)) m_table->updateData(info, true);
    m_table->updateTable();
    m_table->adjustVisibleRowsColumnWidth();
}

void CSubmitedOrderTable::clear() { m_table->clear(); }
void CSubmitedOrderTable::adjustColumnWidth() { m_table->adjustVisibleRowsColumnWidth(); }

CFeedBackOrderTable::CFeedBackOrderTable(QWidget* parent)
    : WQ::CPlinthui("feed_back_order", false, parent),
      m_table(new WQ::CHpfOrdersTable(0, zavodurez::COrderDetail::TYPE_ID, this)) {
    fill(this, m_table);
}

void CFeedBackOrderTable::updateCommand(const COrderCommandPtr& command) {
    std::vector<zavodurez::IDataPtr> orders;
    if (!m_picker.pick(command, QDateTime::currentDateTime().toSecsSinceEpoch(), orders)) return;
    for (const zavodurez::IDataPtr& order : orders) m_table->updateData(order, true);
    m_table->updateTable();
}

void CFeedBackOrderTable::clear() { m_table->clear(); }
void CFeedBackOrderTable::adjustColumnWidth() { m_table->adjustVisibleRowsColumnWidth(); }

}  // namespace KQ
