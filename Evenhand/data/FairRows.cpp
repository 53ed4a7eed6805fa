/*
 * Turns the kept instructions into table rows and keeps the keyed model, the ordered list of shown
 * rows and the key map in step. A rebuild filters the parameters and reuses unchanged rows; a
 * split then writes shares into whatever is shown, and the statistics sum the same list. Filters
 * read the cells as they were at load, so shares never influence which rows appear. Instrument
 * details are cached until the rows are cleared.
 */
#include "Evenhand/data/FairRows.h"

#include <cmath>
#include <cstddef>

#include "Dealcore/base/data/helpers/DataHelper.h"
#include "Dealcore/base/data/rules/ZwAccountHelper.h"
#include "deskclient/ClientServices.h"
#include "deskclient/NumberFormat.h"
#include "recstore/RecordEnums.h"
#include "Dealcore/base/data/helpers/instruments/TradingUnits.h"

namespace KQ {
namespace fair {

namespace {

const char* const kHeaders[COL_COUNT] = {"指令编号", "股票代码", "股票名称", "帐号",     "交易类型",
                                         "交易价格", "目标量",   "未分配量", "分配量", "分配市值"};
// QVariant type numbers of the row model.
const int kTypeInt = 2;
const int kTypeDouble = 6;
const int kTypeText = 10;

// Two parameters without an account match each other, since both give an empty key. The price is
// compared exactly, with no tolerance, so a changed price no longer finds the row.
bool sameRowParam(const zavodurez::CCodeOrderParam& a, const zavodurez::CCodeOrderParam& b) {
    const std::string ka = a.m_account ? a.m_account->getKey() : std::string();
    const std::string kb = b.m_account ? b.m_account->getKey() : std::string();
    return ka == kb && instrumentKey(a) == instrumentKey(b) && a.m_eOperationType == b.m_eOperationType &&
           a.m_dFixPrice == b.m_dFixPrice;
}

}  // namespace

std::string instrumentKey(const zavodurez::CCodeOrderParam& param) {
    return param.m_stock ? param.m_stock->m_strExchangeID + param.m_stock->m_strInstrumentID : std::string();
}

// paramIndex is the place in m_stockParams, counting entries that are null or not shown, so the
// same key can be formed again from the instruction alone. Instruction 17, third parameter:
// "17|2".
QString rowKeyOf(int commandId, size_t paramIndex) { return QString("%1|%2").arg(commandId).arg(paramIndex); }

bool isShownOperation(const zavodurez::COrderCommand& command, const zavodurez::CCodeOrderParam& param) {
    // For other trader types every operation is shown.
    if (command.m_eTradeType != zavodurez::TRADER_TYPE_CREDIT) return true;
    return param.m_eOperationType == zavodurez::OPT_BUY || param.m_eOperationType == zavodurez::OPT_SELL;
}

FairRow::FairRow(const QString& key, int commandId, int paramCount, const zavodurez::CCodeOrderParamPtr& param,
                 const zavodurez::CInstrumentDetailPtr& detail)
    : m_key(key), m_commandId(commandId), m_paramCount(paramCount), m_param(param), m_detail(detail) {
    // param must not be null. Without a detail the unit is still found from the parameter's own
    // stock, and prices keep the default of 2 decimals.
    if (m_detail) {
        m_unit = std::max(1, zavodurez::getTradeMinUnit(m_detail->m_strExchangeID, m_detail->m_strInstrumentID));
        m_decimals = priceDecimals(m_detail->m_dPriceTick);
    } else if (m_param->m_stock) {
        m_unit = std::max(1, zavodurez::getTradeMinUnit(m_param->m_stock->m_strExchangeID,
                                                         m_param->m_stock->m_strInstrumentID));
    }
    // The rest, unit and decimals have to be set before the cells are captured below, because
    // itemText reads them. Share and value are still 0 at that point, and so they stay in the
    // captured cells.
    m_loadedRest = restOf(m_param->m_nNum, m_param->m_dFrozenNum);
    m_shownRest = m_loadedRest;
    m_loadCells.reserve(COL_COUNT);
    for (int column = 0; column < COL_COUNT; ++column) m_loadCells.push_back(itemText(column));
}

QString FairRow::itemText(int column) const {
    switch (column) {
    case COL_COMMAND: return QString::number(m_commandId);
    case COL_CODE: return m_param->m_stock ? sToQs(m_param->m_stock->m_strInstrumentID) : QString();
    case COL_NAME: return m_param->m_stock ? sToQs(m_param->m_stock->m_strInstrumentName) : QString();
    case COL_ACCOUNT: return m_param->m_account ? accountDisplayIDQs(*m_param->m_account) : QString();
    case COL_OPERATION: return sToQs(zavodurez::operationValueToString(m_param->m_eOperationType));
    case COL_PRICE: return formatDoubleNumber(m_param->m_dFixPrice, m_decimals);
    case COL_TARGET: return QString::number(m_param->m_nNum);
    case COL_REST: return QString::number(m_shownRest);
    case COL_SHARE: return QString::number(m_share);
    case COL_VALUE: return formatDoubleNumber(m_value, m_decimals);
    default: return QString();
    }
}

double FairRow::itemDouble(int column) const {
    if (column == COL_PRICE) return m_param->m_dFixPrice;
    if (column == COL_VALUE) return m_value;
    // Columns that hold text end up as 0 here.
    return static_cast<double>(itemLonglong(column));
}

long long FairRow::itemLonglong(int column) const {
    switch (column) {
    case COL_COMMAND: return m_commandId;
    case COL_TARGET: return m_param->m_nNum;
    case COL_REST: return m_shownRest;
    case COL_SHARE: return m_share;
    default: return 0;
    }
}

QString FairRowModel::headerText(int column) const {
    return column >= 0 && column < COL_COUNT ? QString::fromUtf8(kHeaders[column]) : QString();
}

int FairRowModel::itemType(int column) const {
    switch (column) {
    case COL_COMMAND: case COL_TARGET: case COL_REST: case COL_SHARE: return kTypeInt;
    case COL_PRICE: case COL_VALUE: return kTypeDouble;
    default: return kTypeText;
    }
}

FairRows::FairRows(DetailLookup lookup) : m_lookup(std::move(lookup)) {}

// A failed lookup is cached as well, so an unknown instrument is asked for once and then stays
// unknown until clear().
zavodurez::CInstrumentDetailPtr FairRows::detailOf(const std::string& key) {
    auto found = m_details.find(key);
    if (found != m_details.end()) return found->second;
    ++m_lookups;
    zavodurez::CInstrumentDetailPtr detail = m_lookup ? m_lookup(key) : zavodurez::CInstrumentDetailPtr();
    m_details.emplace(key, detail);
    return detail;
}

// Builds the new list and key map beside the old ones, which are needed for reuse and for finding
// the rows to remove, and swaps them in at the end. A replaced row starts again with share 0 and a
// freshly computed rest; a reused one keeps its share and its shown rest.
std::vector<QString> FairRows::rebuild(const Commands& commands, const RowFilter& filter) {
    std::vector<QString> newNames;
    std::vector<FairRowPtr> shown;
    std::map<QString, FairRowPtr> byKey;
    for (const auto& entry : commands) {
        const zavodurez::COrderCommandPtr& command = entry.second;
        if (!command) continue;
        const int paramCount = static_cast<int>(command->m_stockParams.size());
        for (size_t i = 0; i < command->m_stockParams.size(); ++i) {
            const zavodurez::CCodeOrderParamPtr& param = command->m_stockParams[i];
            if (!param || !isShownOperation(*command, *param)) continue;
            const QString key = rowKeyOf(command->m_nID, i);
            auto old = m_byKey.find(key);
            FairRowPtr row;
            // The key holds only a place in the instruction, so a changed parameter count rebuilds
            // all rows of that instruction, even where a parameter itself compares equal. With an
            // equal count, a parameter that is a new object with equal content still keeps its
            // row.
            if (old != m_byKey.end() && old->second->paramCount() == paramCount &&
                (old->second->param() == param || old->second->param()->isEqual(*param))) {
                row = old->second;
            } else {
                row = std::make_shared<FairRow>(key, command->m_nID, paramCount, param, detailOf(instrumentKey(*param)));
            }
            RowFacts facts;
            facts.name = row->loadCells()[COL_NAME];
            facts.operation = row->loadCells()[COL_OPERATION];
            facts.price = param->m_dFixPrice;
            facts.cells = &row->loadCells();
            // Rows that fail are dropped here, before their name is recorded, so a name is
            // reported only once one of its rows has been shown.
            if (!passRow(filter, facts)) continue;
            shown.push_back(row);
            byKey.emplace(key, row);
            // m_knownNames makes each name come back once over the life of this object. m_names
            // keeps the instrument key under which the name was first met, and step() later goes
            // from the name to the unit through it.
            if (m_knownNames.insert(facts.name).second) {
                newNames.push_back(facts.name);
                m_names[instrumentKey(*param)] = facts.name;
            }
        }
    }
    // Removal comes before adding: a replaced row has the same key as its successor, and the
    // containData check below would otherwise find the old row and leave the new one out of the
    // model.
    for (const auto& entry : m_byKey) {
        auto now = byKey.find(entry.first);
        if (now == byKey.end() || now->second != entry.second) m_model.removeData(entry.first);
    }
    for (const FairRowPtr& row : shown)
        if (!m_model.containData(row->key())) m_model.addData(row);
    m_shown.swap(shown);
    m_byKey.swap(byKey);
    return newNames;
}

void FairRows::removeFailing(const ColumnFilters& filters) {
    // Going backwards keeps the remaining indexes valid after an erase.
    for (size_t i = m_shown.size(); i-- > 0;) {
        // The pointer is copied, not referenced, because the key is still read after the model has
        // dropped the row, and the erase below changes the list itself.
        const FairRowPtr row = m_shown[i];
        if (passColumns(filters, row->loadCells())) continue;
        m_model.removeData(row->key());
        m_byKey.erase(row->key());
        m_shown.erase(m_shown.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

// The names are kept on purpose of the selector's sake: m_names and m_knownNames survive, so a
// later rebuild doesn't report the same names again.
void FairRows::clear() {
    m_model.clear();
    m_shown.clear();
    m_byKey.clear();
    m_details.clear();
}

void FairRows::split(int64_t total, bool selling) {
    std::vector<SplitInput> inputs;
    inputs.reserve(m_shown.size());
    // The weights are the rests at load, not the rests shown now, so progress on tasks doesn't
    // shift the shares and splitting the same total twice gives the same result.
    for (const FairRowPtr& row : m_shown) inputs.push_back(SplitInput{row->loadedRest(), row->unit()});
    const std::vector<int64_t> shares = splitShares(inputs, total, selling);
    for (size_t i = 0; i < m_shown.size(); ++i) {
        const FairRowPtr& row = m_shown[i];
        // splitShares gives either one share per row, in the order of m_shown, or an empty list,
        // in which case every row gets 0.
        const int64_t share = shares.empty() ? 0 : shares[i];
        const std::string code = row->param()->m_stock ? row->param()->m_stock->m_strInstrumentID : std::string();
        const double value = shareValue(code, share, row->param()->m_dFixPrice);
        if (share == row->share() && value == row->value()) continue;
        row->setShare(share, value);
        m_model.notifyRowChanged(m_model.rowIndexOfKey(row->key()));
    }
}

SplitStats FairRows::stats() const {
    SplitStats sums;
    for (const FairRowPtr& row : m_shown) {
        sums.target += row->param()->m_nNum;
        sums.rest += row->shownRest();
        sums.share += row->share();
        sums.value += row->value();
    }
    return sums;
}

// With all names selected, the step is the unit shared by the shown rows that have a detail. For a
// single name it comes from the cached detail, whether or not a row of that name is shown, and
// falls back to 1 when the name or its detail isn't there.
int FairRows::step(const QString& selectedName) const {
    if (selectedName == QString::fromUtf8(ALL_NAMES)) {
        std::vector<int> units;
        for (const FairRowPtr& row : m_shown)
            if (row->detail()) units.push_back(row->unit());
        return commonUnit(units);
    }
    for (const auto& entry : m_names) {
        if (entry.second != selectedName) continue;
        auto detail = m_details.find(entry.first);
        if (detail == m_details.end() || !detail->second) return 1;
        return std::max(1, zavodurez::getTradeMinUnit(detail->second->m_strExchangeID,
                                                       detail->second->m_strInstrumentID));
    }
    return 1;
}

FairRowPtr FairRows::findParam(const zavodurez::CCodeOrderParam& param) const {
    for (const FairRowPtr& row : m_shown)
        if (sameRowParam(*row->param(), param)) return row;
    return FairRowPtr();
}

// Only the shown rest changes; the weight used by split() and the cells read by the filters stay
// as loaded.
bool FairRows::setShownRest(const FairRowPtr& row, int64_t rest) {
    if (!row || row->shownRest() == rest) return false;
    row->setShownRest(rest);
    m_model.notifyRowChanged(m_model.rowIndexOfKey(row->key()));
    return true;
}

}  // namespace fair
}  // namespace KQ
