#pragma once
// Which parameters of the kept instructions become rows: the name and direction selectors,
// the table's column filters and the price comparison. No widgets.
#include <map>
#include <set>
#include <utility>
#include <vector>

#include <QString>

namespace KQ {
namespace fair {

// Items of the price comparison, in their order.
enum EPriceCompare { PRICE_GREATER = 0, PRICE_GREATER_EQUAL = 1, PRICE_LESS = 2, PRICE_LESS_EQUAL = 3 };
// Column filter kinds of the table kit: the cell is one of the texts, or contains one of them.
enum EFilterType { FILTER_EXACT = 0, FILTER_CONTAINS = 1 };

typedef std::map<int, std::pair<int, std::set<QString> > > ColumnFilters;

extern const char* const ALL_NAMES;  // "全部"
extern const char* const BUY_TEXT;   // "买入"
extern const char* const SELL_TEXT;  // "卖出"

bool passPrice(int compare, double price, double value);
// One column's filter over the cell text; unknown kinds fail.
bool passColumn(const QString& cell, int type, const std::set<QString>& texts);
// Entries of a negative column, a column past the row's cells or without texts pass.
bool passColumns(const ColumnFilters& filters, const std::vector<QString>& cells);

struct RowFilter {
    QString name;       // the name selector's text; ALL_NAMES shows every name
    QString direction;  // the direction selector's text
    ColumnFilters columns;
    int compare = PRICE_GREATER;
    double value = 0;
};

struct RowFacts {
    QString name;
    QString operation;  // the operation's display text
    double price = 0;
    const std::vector<QString>* cells = nullptr;  // the row's texts as loaded
};

bool passRow(const RowFilter& filter, const RowFacts& row);

}  // namespace fair
}  // namespace KQ
