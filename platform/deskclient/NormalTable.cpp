/*
 * Shows data in two ways. The cell table writes formatted text into a QTableWidget, its text and
 * number setters all ending in setItemText. The record tables turn a record into a row of
 * ready-made texts and pass it to a keyed model that the high-performance table displays. The
 * first record fixes the columns for those that follow, so its row is built before the view is
 * told of them.
 */
#include "deskclient/NormalTable.h"

#include <cmath>

#include <QHeaderView>

#include "deskclient/NumberFormat.h"
#include "deskclient/Skinbank.h"
#include "toolbox/Bson.h"

namespace WQ {

CBaseNormalTable::CBaseNormalTable(int, QWidget* parent) : CPlinthui("normal_table", false, parent), m_view(new QTableWidget(this)) {
    m_view->verticalHeader()->hide();
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    setInnerStretchWidget(m_view, 0, 0, 0, 0);
    // Skin colours are read once, here. AlternateBase shows only when alternating row colours are
    // switched on, as COddEvenRowTable does.
    QPalette p = m_view->palette();
    p.setColor(QPalette::Base, CSkinbank::getColor("clr_table_background"));
    p.setColor(QPalette::AlternateBase, CSkinbank::getColor("clr_table_background2"));
    p.setColor(QPalette::Text, CSkinbank::getColor("clr_table_text_default"));
    m_view->setPalette(p);
}

void CBaseNormalTable::setColumns(const QStringList& headers) {
    m_view->setColumnCount(headers.size());
    m_view->setHorizontalHeaderLabels(headers);
}

void CBaseNormalTable::setColumnWidth(int column, int width) { m_view->setColumnWidth(column, width); }
int CBaseNormalTable::columnCount() const { return m_view->columnCount(); }

QString CBaseNormalTable::headerText(int column) const {
    QTableWidgetItem* item = m_view->horizontalHeaderItem(column);
    return item ? item->text() : QString();
}

void CBaseNormalTable::setRowCount(int rows) { m_view->setRowCount(rows); }
int CBaseNormalTable::rowCount() const { return m_view->rowCount(); }

int CBaseNormalTable::appendRow() {
    m_view->setRowCount(m_view->rowCount() + 1);
    // The new row is the last one, so its index is the count less one: a table of 3 rows grows to
    // 4 and returns 3.
    return m_view->rowCount() - 1;
}

void CBaseNormalTable::clear() {
    m_view->clearContents();
    m_view->setRowCount(0);
}

void CBaseNormalTable::setFlag(int flag) {
    m_flag = flag;
    // Only the sortable bit acts on the view; the other bits are just kept for flag(). With
    // sorting on, Qt may move a row when a cell of the sorted column is written, so a row index
    // need not stay with its record.
    m_view->setSortingEnabled((flag & FLAG_SORTABLE) != 0);
}

void CBaseNormalTable::setItemHeight(int height) { m_view->verticalHeader()->setDefaultSectionSize(height); }

void CBaseNormalTable::setItemText(int row, int column, const QString& text, bool) {
    // A write outside the table is dropped and never adds rows; setRowCount or appendRow must come
    // first.
    if (row < 0 || column < 0 || row >= rowCount() || column >= columnCount()) return;
    QTableWidgetItem* item = m_view->item(row, column);
    // A cell has no item until its first write. The view then owns the item, and later writes
    // change only its text, so the centring stays.
    if (!item) {
        item = new QTableWidgetItem();
        item->setTextAlignment(Qt::AlignCenter);
        m_view->setItem(row, column, item);
    }
    item->setText(text);
}

void CBaseNormalTable::setItemInt(int row, int column, long long value, bool refresh, int flags) {
    setItemText(row, column, KQ::formatIntNumber(value, flags), refresh);
}

void CBaseNormalTable::setItemDouble(int row, int column, double value, int decimals, int flags, bool refresh) {
    setItemText(row, column, KQ::formatDoubleNumber(value, decimals, flags), refresh);
}

void CBaseNormalTable::setItemPriceDouble(int row, int column, double value, double tick, bool refresh) {
    setItemDouble(row, column, value, KQ::priceDecimals(tick), 0, refresh);
}

void CBaseNormalTable::setItemWidget(int row, int column, QWidget* widget, int, bool) {
    // The view takes ownership of the widget and deletes it when the cell gets another one or its
    // row goes.
    m_view->setCellWidget(row, column, widget);
}

QString CBaseNormalTable::itemText(int row, int column) const {
    QTableWidgetItem* item = m_view->item(row, column);
    return item ? item->text() : QString();
}

QWidget* CBaseNormalTable::itemWidget(int row, int column) const { return m_view->cellWidget(row, column); }

void CBaseNormalTable::updateUi() { m_view->viewport()->update(); }
void CBaseNormalTable::adjustColumnWidth() { m_view->resizeColumnsToContents(); }
void CBaseNormalTable::adjustVisibleRowsColumnWidth() { m_view->resizeColumnsToContents(); }

QString CBaseNormalTable::saveConfigStr() const {
    QStringList widths;
    for (int c = 0; c < columnCount(); ++c) widths << QString::number(m_view->columnWidth(c));
    return widths.join(",");
}

void CBaseNormalTable::loadConfigStr(const QString& text) {
    const QStringList widths = text.split(',', Qt::SkipEmptyParts);
    // Widths are matched by position. With "80,x,60" columns 0 and 2 are set and column 1 keeps
    // its width, as it would for 0 or a negative number. Surplus widths are ignored, and columns
    // beyond the list stay as they are.
    for (int c = 0; c < widths.size() && c < columnCount(); ++c) {
        bool ok = false;
        const int w = widths[c].toInt(&ok);
        if (ok && w > 0) m_view->setColumnWidth(c, w);
    }
}

COddEvenRowTable::COddEvenRowTable(int kind, QWidget* parent) : CBaseNormalTable(kind, parent) {
    m_view->setAlternatingRowColors(true);
}

// --- record tables ---
namespace {

// Decides which members become columns: nested objects, arrays and other BSON types are left out.
bool isScalar(const bson::BSONElement& e) {
    switch (e.type()) {
    case bson::NumberInt:
    case bson::NumberLong:
    case bson::NumberDouble:
    case bson::String:
    case bson::Bool:
        return true;
    default:
        return false;
    }
}

QString cellText(const bson::BSONElement& e) {
    switch (e.type()) {
    case bson::NumberInt:
        return QString::number(e.numberInt());
    case bson::NumberLong:
        return QString::number(static_cast<long long>(e.numberLong()));
    case bson::NumberDouble:
        return KQ::formatDoubleNumber(e.numberDouble(), 2);
    case bson::String:
        return QString::fromStdString(e.str());
    case bson::Bool:
        // Digits rather than words, so that itemInt can read a flag back from the cell's text.
        return e.boolean() ? QStringLiteral("1") : QStringLiteral("0");
    // Reached when a later record holds a non-scalar value under a name that was scalar in the
    // first record; the cell stays blank.
    default:
        return QString();
    }
}

}  // namespace

CRecordRow::CRecordRow(const zavodurez::IDataPtr& record, const std::shared_ptr<const QStringList>& columns)
    : m_record(record), m_columns(columns) {
    // A null record gives a row with an empty key and no cells, for which itemText returns empty
    // text at any column.
    if (!record) return;
    m_key = QString::fromStdString(record->getKey());
    const bson::BSONObj doc = record->toBson();
    for (const QString& name : *columns) {
        const bson::BSONElement e = doc.getField(name.toStdString());
        // A missing member still takes a cell, otherwise the texts after it would slide into the
        // wrong columns.
        m_cells.push_back(e.eoo() ? QString() : cellText(e));
    }
}

QString CRecordRow::itemText(int column) const {
    return column >= 0 && column < static_cast<int>(m_cells.size()) ? m_cells[column] : QString();
}

int CRecordRow::itemInt(int column) const { return itemText(column).toInt(); }
double CRecordRow::itemDouble(int column) const { return itemText(column).toDouble(); }

QString CRecordTableModel::headerText(int column) const {
    return m_columns && column >= 0 && column < m_columns->size() ? m_columns->at(column) : QString();
}

HpfDataPtr CRecordTableModel::makeRow(const zavodurez::IDataPtr& record) {
    // Done once. If the first record has _typeId, name, qty and an array, the columns are name and
    // qty; a later record's extra member is not shown. The rows share this list, and clearing the
    // table does not reset it.
    if (!m_columns) {
        auto columns = std::make_shared<QStringList>();
        const bson::BSONObj doc = record->toBson();  // the iterator reads it in place
        bson::BSONObjIterator it(doc);
        while (it.more()) {
            const bson::BSONElement e = it.next();
            const std::string name = e.fieldName();
            if (isScalar(e) && name != "_typeId") columns->append(QString::fromStdString(name));
        }
        m_columns = columns;
    }
    return std::make_shared<CRecordRow>(record, m_columns);
}

CHpfDataTable::CHpfDataTable(int, int typeId, QWidget* parent)
    : CPlinthui("hpf_data_table", false, parent), m_model(new CRecordTableModel(typeId)),
      m_table(new CBaseHighPerformanceTable(0, this, 0xff)) {
    m_table->setDataModel(m_model.get());
    setInnerStretchWidget(m_table, 0, 0, 0, 0);
}

// The model is a member and dies before the child table, which the base class destroys later, so
// the table must let go of it first.
CHpfDataTable::~CHpfDataTable() { m_table->setDataModel(nullptr); }

void CHpfDataTable::updateData(const zavodurez::IDataPtr& record, bool) {
    if (!record) return;
    // Must be read before makeRow, which fills in the columns and would make the count nonzero.
    // The model is then attached again, ahead of adding the row, so that the view sees the columns
    // before any row arrives.
    const bool first = m_model->columnCount() == 0;
    HpfDataPtr row = m_model->makeRow(record);
    if (first) m_table->setDataModel(m_model.get());  // the columns are known now
    m_model->updateData(row);
}

void CHpfDataTable::updateTable() { m_table->updateTable(); }
void CHpfDataTable::clear() { m_model->clear(); }
void CHpfDataTable::adjustVisibleRowsColumnWidth() { m_table->adjustVisibleRowsColumnWidth(); }
int CHpfDataTable::rowCount() const { return m_model->rowCount(); }

zavodurez::IDataPtr CHpfDataTable::recordAt(int row) const {
    // An index without a record row yields a null record, which callers must check for.
    auto r = std::dynamic_pointer_cast<CRecordRow>(m_model->dataAt(row));
    return r ? r->record() : zavodurez::IDataPtr();
}

}  // namespace WQ
