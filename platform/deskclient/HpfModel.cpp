#include "deskclient/HpfModel.h"

#include <algorithm>

namespace WQ {

void IBaseHpfTableModel::clear() {
    if (m_listener) m_listener->aboutToReset();
    m_rows.clear();
    m_index.clear();
    if (m_listener) m_listener->modelReset();
}

HpfDataPtr IBaseHpfTableModel::getDataByKey(const QString& key) const {
    auto it = m_index.find(key);
    return it == m_index.end() ? HpfDataPtr() : m_rows[it->second];
}

int IBaseHpfTableModel::rowIndexOfKey(const QString& key) const {
    auto it = m_index.find(key);
    return it == m_index.end() ? -1 : it->second;
}

HpfDataPtr IBaseHpfTableModel::dataAt(int row) const {
    if (row < 0 || row >= rowCount()) return HpfDataPtr();
    return m_rows[row];
}

bool IBaseHpfTableModel::before(const IBaseHpfTableData& a, const IBaseHpfTableData& b) const {
    const int type = itemType(m_sortColumn);
    bool less;
    bool greater;
    if (type == QVariant::Int) {
        less = a.itemLonglong(m_sortColumn) < b.itemLonglong(m_sortColumn);
        greater = b.itemLonglong(m_sortColumn) < a.itemLonglong(m_sortColumn);
    } else if (type == QVariant::Double) {
        less = a.itemDouble(m_sortColumn) < b.itemDouble(m_sortColumn);
        greater = b.itemDouble(m_sortColumn) < a.itemDouble(m_sortColumn);
    } else {
        const int c = QString::compare(a.itemText(m_sortColumn), b.itemText(m_sortColumn));
        less = c < 0;
        greater = c > 0;
    }
    return m_sortOrder == SORT_DESCENDING ? greater : less;
}

// After the last row that does not sort after `row`: rows of equal value keep their arrival order.
int IBaseHpfTableModel::insertPosition(const IBaseHpfTableData& row) const {
    if (m_sortColumn < 0) return rowCount();
    auto it = std::upper_bound(m_rows.begin(), m_rows.end(), &row,
                               [this](const IBaseHpfTableData* r, const HpfDataPtr& e) { return before(*r, *e); });
    return static_cast<int>(it - m_rows.begin());
}

void IBaseHpfTableModel::reindexFrom(int row) {
    for (int i = row; i < rowCount(); ++i) m_index[m_rows[i]->key()] = i;
}

void IBaseHpfTableModel::insertAt(int at, const HpfDataPtr& row) {
    if (m_listener) m_listener->rowAboutToBeInserted(at);
    m_rows.insert(m_rows.begin() + at, row);
    reindexFrom(at);
    if (m_listener) m_listener->rowInserted(at);
}

void IBaseHpfTableModel::eraseAt(int at) {
    if (m_listener) m_listener->rowAboutToBeRemoved(at);
    m_index.erase(m_rows[at]->key());
    m_rows.erase(m_rows.begin() + at);
    reindexFrom(at);
    if (m_listener) m_listener->rowRemoved(at);
}

void IBaseHpfTableModel::place(const HpfDataPtr& row) {
    const QString key = row->key();
    auto it = m_keyed ? m_index.find(key) : m_index.end();
    if (it == m_index.end()) {
        insertAt(insertPosition(*row), row);
        return;
    }
    const int old = it->second;
    m_rows[old] = row;
    // Still between its neighbours: changed in place.
    const bool afterPrev = old == 0 || !before(*row, *m_rows[old - 1]);
    const bool beforeNext = old + 1 >= rowCount() || !before(*m_rows[old + 1], *row);
    if (m_sortColumn < 0 || (afterPrev && beforeNext)) {
        if (m_listener) m_listener->rowChanged(old);
        return;
    }
    // Sorts elsewhere now: out and in again.
    eraseAt(old);
    insertAt(insertPosition(*row), row);
}

void IBaseHpfTableModel::_addData(const HpfDataPtr& row) {
    if (row) place(row);
}

void IBaseHpfTableModel::_updateData(const HpfDataPtr& row) {
    if (row) place(row);
}

bool IBaseHpfTableModel::removeData(const QString& key) {
    auto it = m_index.find(key);
    if (it == m_index.end()) return false;
    eraseAt(it->second);
    return true;
}

void IBaseHpfTableModel::setSort(int column, int order) {
    m_sortColumn = column;
    m_sortOrder = order;
    if (column < 0) return;
    if (m_listener) m_listener->aboutToReset();
    std::stable_sort(m_rows.begin(), m_rows.end(),
                     [this](const HpfDataPtr& a, const HpfDataPtr& b) { return before(*a, *b); });
    reindexFrom(0);
    if (m_listener) m_listener->modelReset();
}

void IBaseHpfTableModel::notifyAllChanged() {
    for (int i = 0; i < rowCount(); ++i) notifyRowChanged(i);
}

void IBaseHpfTableModel::notifyRowChanged(int row) {
    if (m_listener && row >= 0 && row < rowCount()) m_listener->rowChanged(row);
}

}  // namespace WQ
