/*
 * Adds per-column text filters and a one-row statistics strip to the high-performance table. The
 * filters are only stored here: a change calls the virtual filterColumn, where a subclass applies
 * them. The strip is a separate table widget, so its column count, widths and scroll position have
 * to be copied from the main view.
 */
#include "deskclient/StandardTable.h"

#include <algorithm>

#include <QHeaderView>
#include <QInputDialog>
#include <QLayout>
#include <QMenu>
#include <QScrollBar>
#include <QTableView>
#include <QTableWidget>

#include "deskclient/Skinbank.h"

namespace WQ {

CStandardTable::CStandardTable(int id, QWidget* parent, int menuFlags)
    : CBaseHighPerformanceTable(0, parent, menuFlags), m_id(id), m_statistics(new QTableWidget(1, 0, this)) {
    m_statistics->horizontalHeader()->hide();
    m_statistics->verticalHeader()->hide();
    m_statistics->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_statistics->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_statistics->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_statistics->setSelectionMode(QAbstractItemView::NoSelection);
    m_statistics->setFocusPolicy(Qt::NoFocus);
    QPalette look = m_statistics->palette();
    look.setColor(QPalette::Base, CSkinbank::getColor("clr_table_number_background"));
    look.setColor(QPalette::Text, CSkinbank::getColor("clr_table_text_default"));
    m_statistics->setPalette(look);
    m_statistics->setShowGrid(false);
    m_statistics->setFrameShape(QFrame::NoFrame);
    if (layout()) layout()->addWidget(m_statistics);
    fitStatistics();
    QHeaderView* header = view()->horizontalHeader();
    // The last column takes the room left, so its figures are never cut.
    header->setStretchLastSection(true);
    // The strip can have fewer columns than the header until fitStatistics matches them. Resizes
    // of columns it lacks are skipped, and fitStatistics copies those widths when it adds the
    // columns.
    connect(header, &QHeaderView::sectionResized, this, [this](int column, int, int width) {
        if (column < m_statistics->columnCount()) m_statistics->setColumnWidth(column, width);
    });
    // The strip's own scroll bar is hidden but still holds its scroll position, so driving it
    // keeps the figures under their columns.
    connect(view()->horizontalScrollBar(), &QScrollBar::valueChanged, m_statistics->horizontalScrollBar(),
            &QScrollBar::setValue);
    // The header emits customContextMenuRequested only under this policy.
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(header, &QHeaderView::customContextMenuRequested, this, &CStandardTable::showHeaderMenu);
}

void CStandardTable::setColumnFilterable(int column, bool on) {
    // This only gates the header menu: setColumnFilter does not consult it, and a filter already
    // set stays when the column is switched off.
    if (on) m_filterable.insert(column);
    else m_filterable.erase(column);
}

bool CStandardTable::isColumnFilterable(int column) const { return m_filterable.count(column) != 0; }

void CStandardTable::setColumnFilter(int column, int type, const std::set<QString>& texts) {
    if (texts.empty()) m_filters.erase(column);
    else m_filters[column] = std::make_pair(type, texts);
    filterColumn();
}

void CStandardTable::clearColumnFilters() {
    // With nothing to clear, the subclass is spared a pass over its rows.
    if (m_filters.empty()) return;
    m_filters.clear();
    filterColumn();
}

void CStandardTable::setStatisticsText(int column, const QString& text, const QString& fontKey) {
    // The model's columns may have changed since the last call, so the strip is matched before the
    // range check below.
    fitStatistics();
    if (column < 0 || column >= m_statistics->columnCount()) return;
    QTableWidgetItem* item = m_statistics->item(0, column);
    if (!item) {
        item = new QTableWidgetItem();
        item->setTextAlignment(Qt::AlignCenter);
        m_statistics->setItem(0, column, item);
    }
    if (item->text() != text) item->setText(text);
    item->setFont(CSkinbank::getFont(fontKey));
}

QString CStandardTable::statisticsText(int column) const {
    const QTableWidgetItem* item =
        column >= 0 && column < m_statistics->columnCount() ? m_statistics->item(0, column) : nullptr;
    return item ? item->text() : QString();
}

void CStandardTable::setStatisticsVisible(bool on) { m_statistics->setVisible(on); }

void CStandardTable::fitStatistics() {
    const int columns = dataModel() ? dataModel()->columnCount() : 0;
    if (m_statistics->columnCount() != columns) {
        m_statistics->setColumnCount(columns);
        // Added columns start at a default width; later changes arrive through sectionResized.
        for (int c = 0; c < columns; ++c) m_statistics->setColumnWidth(c, view()->columnWidth(c));
    }
    // The skin's 22 holds until the font is taller than 16: a font height of 18 gives a row of 24
    // and a strip of 26.
    const int height = std::max(CSkinbank::getSize("siz_standard_table_item_height"), fontMetrics().height() + 6);
    m_statistics->setRowHeight(0, height);
    m_statistics->setFixedHeight(height + 2);
}

void CStandardTable::showHeaderMenu(const QPoint& at) {
    // Gives -1 when the click is beyond the last column.
    const int column = view()->horizontalHeader()->logicalIndexAt(at);
    if (column < 0 || !isColumnFilterable(column)) return;
    QMenu menu(this);
    QAction* contains = menu.addAction(QString::fromUtf8("筛选..."));
    QAction* clear = menu.addAction(QString::fromUtf8("清除筛选"));
    clear->setEnabled(m_filters.count(column) != 0);
    QAction* chosen = menu.exec(view()->horizontalHeader()->mapToGlobal(at));
    // A dismissed menu returns null, which matches neither action, so the filter stays.
    if (chosen == clear) {
        setColumnFilter(column, FILTER_EXACT, {});
    } else if (chosen == contains) {
        bool ok = false;
        const QString text = QInputDialog::getText(this, QString::fromUtf8("筛选"),
                                                   dataModel() ? dataModel()->headerText(column) : QString(),
                                                   QLineEdit::Normal, QString(), &ok);
        // Accepting a blank text clears the filter, while cancelling the dialog leaves it
        // unchanged.
        if (ok) setColumnFilter(column, FILTER_CONTAINS, text.trimmed().isEmpty() ? std::set<QString>()
                                                                                  : std::set<QString>{text.trimmed()});
    }
}

}  // namespace WQ
