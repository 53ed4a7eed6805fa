#pragma once
// The high-performance table's data side: rows that derive their cells on demand, kept by a
// keyed model in sort order. A view listens to the model and repaints a changed row alone, so
// updating one row never costs the table. No widgets: data layers build on it and test it
// without a display.
#include <memory>
#include <unordered_map>
#include <vector>

#include <QString>
#include <QVariant>

namespace WQ {

// One row of a high-performance table.
class IBaseHpfTableData {
public:
    virtual ~IBaseHpfTableData() = default;
    virtual QString itemText(int column) const = 0;
    virtual QString itemTextFromAll(int column) const = 0;
    virtual int itemInt(int column) const = 0;
    virtual double itemDouble(int column) const = 0;
    virtual long long itemLonglong(int column) const = 0;
    // A colour key of the skin.
    virtual QString itemColor(int column) const = 0;
    virtual QString key() const = 0;
    virtual QString getFilterQString(int column) const { return itemText(column); }
    virtual int getIndexFromName() const { return -1; }
};
typedef std::shared_ptr<IBaseHpfTableData> HpfDataPtr;

// Told of every change of a model, so a view repaints only what changed.
class IHpfModelListener {
public:
    virtual ~IHpfModelListener() = default;
    // Each structural change is told before and after it (a Qt model must hear both).
    virtual void aboutToReset() = 0;
    virtual void modelReset() = 0;
    virtual void rowAboutToBeInserted(int row) = 0;
    virtual void rowInserted(int row) = 0;
    virtual void rowAboutToBeRemoved(int row) = 0;
    virtual void rowRemoved(int row) = 0;
    virtual void rowChanged(int row) = 0;
};

// Counts what a view would repaint: the tests and benchmarks of a model's changes.
struct HpfChangeCounts : IHpfModelListener {
    long long resets = 0, inserted = 0, removed = 0, changed = 0;
    void aboutToReset() override {}
    void modelReset() override { ++resets; }
    void rowAboutToBeInserted(int) override {}
    void rowInserted(int) override { ++inserted; }
    void rowAboutToBeRemoved(int) override {}
    void rowRemoved(int) override { ++removed; }
    void rowChanged(int) override { ++changed; }
};

class IBaseHpfTableModel {
public:
    // Sort order of setSort.
    enum { SORT_ASCENDING = 0, SORT_DESCENDING = 1 };

    explicit IBaseHpfTableModel(bool keyed = true) : m_keyed(keyed) {}
    virtual ~IBaseHpfTableModel() = default;

    virtual int columnCount() const = 0;
    virtual QString headerText(int column) const = 0;
    // QVariant type number of the column's value (2 int, 6 double, 10 text, 0 none).
    virtual int itemType(int column) const = 0;
    virtual QString headerTip(int column) const { return QString(); }
    virtual bool isSpecialColumn(int column) const { return false; }
    virtual QString rowBackgroundColor(int row) const { return QString(); }
    virtual int itemFlag(int column) const { return 0; }

    // Empties the model.
    virtual void clear();
    // A new row, or the row of the same key replaced.
    void addData(const HpfDataPtr& row) { _addData(row); }
    // The row of the same key replaced (added when absent).
    void updateData(const HpfDataPtr& row) { _updateData(row); }
    bool removeData(const QString& key);

    bool containData(const QString& key) const { return m_index.count(key) != 0; }
    HpfDataPtr getDataByKey(const QString& key) const;
    // -1 when absent.
    int rowIndexOfKey(const QString& key) const;
    HpfDataPtr dataAt(int row) const;
    int rowCount() const { return static_cast<int>(m_rows.size()); }
    const std::vector<HpfDataPtr>& rows() const { return m_rows; }

    // Rows sorted by the column's value (numbers for int/double columns, text otherwise); -1
    // keeps the order of arrival.
    void setSort(int column, int order);
    int sortColumn() const { return m_sortColumn; }

    void setListener(IHpfModelListener* listener) { m_listener = listener; }

    // Every row told as changed (a display mode switched).
    void notifyAllChanged();
    void notifyRowChanged(int row);

protected:
    virtual void _addData(const HpfDataPtr& row);
    virtual void _updateData(const HpfDataPtr& row);

private:
    int insertPosition(const IBaseHpfTableData& row) const;
    bool before(const IBaseHpfTableData& a, const IBaseHpfTableData& b) const;
    void reindexFrom(int row);
    void place(const HpfDataPtr& row);
    void insertAt(int at, const HpfDataPtr& row);
    void eraseAt(int at);

    bool m_keyed;
    int m_sortColumn = -1;
    int m_sortOrder = SORT_ASCENDING;
    std::vector<HpfDataPtr> m_rows;
    std::unordered_map<QString, int> m_index;
    IHpfModelListener* m_listener = nullptr;
};

}  // namespace WQ
