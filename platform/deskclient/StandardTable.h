#pragma once
// The standard table of the widget kit: the high-performance table with column filters the user
// sets from the header's menu, and a statistics row under the rows, aligned with the columns.
#include <map>
#include <set>
#include <utility>

#include "deskclient/HpfTable.h"

class QTableWidget;

namespace WQ {

// Column filter kinds: the cell is one of the texts, or contains one of them (any case).
enum EFilterType { FILTER_EXACT = 0, FILTER_CONTAINS = 1 };
// Column to (filter kind, texts).
typedef std::map<int, std::pair<int, std::set<QString> > > ColumnFilterMap;

class CStandardTable : public CBaseHighPerformanceTable {
    Q_OBJECT
public:
    CStandardTable(int id, QWidget* parent, int menuFlags);
    int id() const { return m_id; }

    void setColumnFilterable(int column, bool on);
    bool isColumnFilterable(int column) const;
    // Sets (or, with no texts, clears) a column's filter and runs filterColumn.
    void setColumnFilter(int column, int type, const std::set<QString>& texts);
    void clearColumnFilters();
    const ColumnFilterMap& columnFilters() const { return m_filters; }

    // The statistics row's text of a column, in the font of the skin key.
    void setStatisticsText(int column, const QString& text, const QString& fontKey);
    QString statisticsText(int column) const;
    void setStatisticsVisible(bool on);

protected:
    // The filters changed; the owner applies them (the base shows every row).
    virtual void filterColumn() {}

private:
    void showHeaderMenu(const QPoint& at);
    void fitStatistics();

    int m_id;
    std::set<int> m_filterable;
    ColumnFilterMap m_filters;
    QTableWidget* m_statistics;
};

}  // namespace WQ
