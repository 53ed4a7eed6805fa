#pragma once
// The rows of the fair-trade table: one per shown parameter of a kept instruction, keyed by
// instruction and parameter place, kept in a keyed row model so a rebuild touches only the
// rows that changed and each instrument's detail is looked up once. No widgets.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <QString>

#include "Evenhand/data/FairFilter.h"
#include "Evenhand/data/FairSplit.h"
#include "deskclient/HpfModel.h"
#include "recstore/records/CInstrumentDetail.h"
#include "recstore/records/COrderCommand.h"

namespace KQ {
namespace fair {

enum EFairColumn {
    COL_COMMAND = 0,
    COL_CODE,
    COL_NAME,
    COL_ACCOUNT,
    COL_OPERATION,
    COL_PRICE,
    COL_TARGET,
    COL_REST,
    COL_SHARE,
    COL_VALUE,
    COL_COUNT
};

// The parameter's instrument as the names map keys it: market code followed by the code.
std::string instrumentKey(const zavodurez::CCodeOrderParam& param);

class FairRow : public WQ::IBaseHpfTableData {
public:
    FairRow(const QString& key, int commandId, int paramCount, const zavodurez::CCodeOrderParamPtr& param,
            const zavodurez::CInstrumentDetailPtr& detail);

    QString itemText(int column) const override;
    QString itemTextFromAll(int column) const override { return itemText(column); }
    int itemInt(int column) const override { return static_cast<int>(itemLonglong(column)); }
    double itemDouble(int column) const override;
    long long itemLonglong(int column) const override;
    QString itemColor(int) const override { return QStringLiteral("clr_default"); }
    QString key() const override { return m_key; }

    const zavodurez::CCodeOrderParamPtr& param() const { return m_param; }
    const zavodurez::CInstrumentDetailPtr& detail() const { return m_detail; }
    int commandId() const { return m_commandId; }
    int paramCount() const { return m_paramCount; }
    int unit() const { return m_unit; }
    // What the row lacked when loaded (the split's weight) and what column 7 shows now.
    int64_t loadedRest() const { return m_loadedRest; }
    int64_t shownRest() const { return m_shownRest; }
    void setShownRest(int64_t rest) { m_shownRest = rest; }
    int64_t share() const { return m_share; }
    double value() const { return m_value; }
    void setShare(int64_t share, double value) { m_share = share; m_value = value; }
    // The cells as loaded, before any split: what the column filters read.
    const std::vector<QString>& loadCells() const { return m_loadCells; }

private:
    QString m_key;
    int m_commandId;
    int m_paramCount;
    zavodurez::CCodeOrderParamPtr m_param;
    zavodurez::CInstrumentDetailPtr m_detail;
    int m_unit = 1;
    int m_decimals = 2;
    int64_t m_loadedRest = 0;
    int64_t m_shownRest = 0;
    int64_t m_share = 0;
    double m_value = 0;
    std::vector<QString> m_loadCells;
};
typedef std::shared_ptr<FairRow> FairRowPtr;

class FairRowModel : public WQ::IBaseHpfTableModel {
public:
    int columnCount() const override { return COL_COUNT; }
    QString headerText(int column) const override;
    int itemType(int column) const override;
};

class FairRows {
public:
    // Market code + code to the instrument's detail; empty when unknown.
    typedef std::function<zavodurez::CInstrumentDetailPtr(const std::string&)> DetailLookup;
    typedef std::map<int, zavodurez::COrderCommandPtr> Commands;

    explicit FairRows(DetailLookup lookup);

    // Shows the parameters of the instructions (in id order) that pass the filter. Rows that
    // show the same parameter as before are kept as they are; gone rows are removed. Returns
    // the instrument names met for the first time, in the order met.
    std::vector<QString> rebuild(const Commands& commands, const RowFilter& filter);
    // Takes out, last to first, every shown row whose loaded cells fail a column filter.
    void removeFailing(const ColumnFilters& filters);
    // Empties the rows and forgets the details looked up (the products changed).
    void clear();
    // Writes the shares of `total` into the rows; a row is told only when its cells change.
    void split(int64_t total, bool selling);
    SplitStats stats() const;
    // The step of the total cell for the name selector's text.
    int step(const QString& selectedName) const;

    // The shown row of a parameter: same account, instrument, operation and price.
    FairRowPtr findParam(const zavodurez::CCodeOrderParam& param) const;
    // Column 7 shows `rest`; false when it already did.
    bool setShownRest(const FairRowPtr& row, int64_t rest);

    const std::vector<FairRowPtr>& shown() const { return m_shown; }
    FairRowModel& model() { return m_model; }
    const FairRowModel& model() const { return m_model; }
    const std::map<std::string, QString>& names() const { return m_names; }
    // Instrument details looked up so far.
    int lookups() const { return m_lookups; }

private:
    zavodurez::CInstrumentDetailPtr detailOf(const std::string& key);

    DetailLookup m_lookup;
    FairRowModel m_model;
    std::vector<FairRowPtr> m_shown;
    std::map<QString, FairRowPtr> m_byKey;
    std::map<std::string, zavodurez::CInstrumentDetailPtr> m_details;
    std::map<std::string, QString> m_names;
    std::set<QString> m_knownNames;
    int m_lookups = 0;
};

// The row key of a parameter: the instruction id and the parameter's place in it.
QString rowKeyOf(int commandId, size_t paramIndex);
// Only buys and sells of a credit instruction are shown.
bool isShownOperation(const zavodurez::COrderCommand& command, const zavodurez::CCodeOrderParam& param);

}  // namespace fair
}  // namespace KQ
