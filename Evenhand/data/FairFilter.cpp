/*
 * Decides by plain comparison whether a parameter becomes a row. The row check runs name,
 * direction, column filters and price in turn and stops at the first failure. Filters on different
 * columns must all pass, while within one column a single matching text is enough.
 */
#include "Evenhand/data/FairFilter.h"

#include "Dealcore/base/data/rules/DoubleCompare.h"

namespace KQ {
namespace fair {

const char* const ALL_NAMES = "全部";
const char* const BUY_TEXT = "买入";
const char* const SELL_TEXT = "卖出";

bool passPrice(int compare, double price, double value) {
    const double d = price - value;
    switch (compare) {
    // Prices within the tolerance count as equal: a price matching the value fails the strict
    // comparisons and passes the two that include equality.
    case PRICE_GREATER: return d > zavodurez::PRICE_TOLERANCE;
    case PRICE_GREATER_EQUAL: return d >= -zavodurez::PRICE_TOLERANCE;
    case PRICE_LESS: return d < -zavodurez::PRICE_TOLERANCE;
    case PRICE_LESS_EQUAL: return d <= zavodurez::PRICE_TOLERANCE;
    default: return false;
    }
}

bool passColumn(const QString& cell, int type, const std::set<QString>& texts) {
    if (type == FILTER_EXACT) return texts.count(cell) != 0;
    if (type != FILTER_CONTAINS) return false;
    // Every cell contains the empty text, so empty entries are skipped; a set holding nothing else
    // fails the cell.
    for (const QString& text : texts)
        if (!text.isEmpty() && cell.contains(text, Qt::CaseInsensitive)) return true;
    return false;
}

bool passColumns(const ColumnFilters& filters, const std::vector<QString>& cells) {
    for (const auto& entry : filters) {
        const int column = entry.first;
        const std::set<QString>& texts = entry.second.second;
        if (column < 0 || column >= static_cast<int>(cells.size()) || texts.empty()) continue;
        if (!passColumn(cells[column], entry.second.first, texts)) return false;
    }
    return true;
}

bool passRow(const RowFilter& filter, const RowFacts& row) {
    if (filter.name != QString::fromUtf8(ALL_NAMES) && filter.name != row.name) return false;
    // The operation's display text must equal the selector's text exactly.
    if (row.operation != filter.direction) return false;
    if (row.cells && !passColumns(filter.columns, *row.cells)) return false;
    return passPrice(filter.compare, row.price, filter.value);
}

}  // namespace fair
}  // namespace KQ
