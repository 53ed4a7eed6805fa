#pragma once
// Cell tables of the widget kit: CBaseNormalTable (cells written one by one), COddEvenRowTable
// (alternating row colours) and the record tables CHpfDataTable / CHpfOrdersTable, which show
// records of one type, one row per record key, refreshing the row of a record they show.
#include <memory>

#include <QTableWidget>

#include "deskclient/HpfModel.h"
#include "deskclient/HpfTable.h"
#include "deskclient/Plinthui.h"
#include "recstore/IData.h"

namespace WQ {

class CBaseNormalTable : public CPlinthui {
    Q_OBJECT
public:
    // Flags of setFlag.
    enum { FLAG_SORTABLE = 0x8 };

    CBaseNormalTable(int kind, QWidget* parent);

    void setColumns(const QStringList& headers);
    void setColumnWidth(int column, int width);
    int columnCount() const;
    QString headerText(int column) const;
    void setRowCount(int rows);
    int rowCount() const;
    int appendRow();
    // Rows out; columns stay.
    void clear();
    int flag() const { return m_flag; }
    void setFlag(int flag);
    void setItemHeight(int height);

    void setItemText(int row, int column, const QString& text, bool refresh);
    void setItemInt(int row, int column, long long value, bool refresh, int flags = 0);
    void setItemDouble(int row, int column, double value, int decimals, int flags, bool refresh);
    // The value shown with as many decimals as the tick has.
    void setItemPriceDouble(int row, int column, double value, double tick, bool refresh);
    void setItemWidget(int row, int column, QWidget* widget, int alignment, bool refresh);
    QString itemText(int row, int column) const;
    QWidget* itemWidget(int row, int column) const;

    void updateUi();
    void adjustColumnWidth();
    void adjustVisibleRowsColumnWidth();
    QString saveConfigStr() const;
    void loadConfigStr(const QString& text);

    QTableWidget* view() const { return m_view; }

protected:
    QTableWidget* m_view;
    int m_flag = FLAG_SORTABLE;
};

class COddEvenRowTable : public CBaseNormalTable {
    Q_OBJECT
public:
    COddEvenRowTable(int kind, QWidget* parent);
};

// A row of a record table: the record's scalar members, in the order the columns name them.
class CRecordRow : public IBaseHpfTableData {
public:
    CRecordRow(const zavodurez::IDataPtr& record, const std::shared_ptr<const QStringList>& columns);
    QString itemText(int column) const override;
    QString itemTextFromAll(int column) const override { return itemText(column); }
    int itemInt(int column) const override;
    double itemDouble(int column) const override;
    long long itemLonglong(int column) const override { return itemInt(column); }
    QString itemColor(int) const override { return QStringLiteral("clr_default"); }
    QString key() const override { return m_key; }
    zavodurez::IDataPtr record() const { return m_record; }

private:
    zavodurez::IDataPtr m_record;
    std::shared_ptr<const QStringList> m_columns;
    QString m_key;
    std::vector<QString> m_cells;
};

class CRecordTableModel : public IBaseHpfTableModel {
public:
    explicit CRecordTableModel(int typeId) : IBaseHpfTableModel(true), m_typeId(typeId) {}
    int columnCount() const override { return m_columns ? m_columns->size() : 0; }
    QString headerText(int column) const override;
    int itemType(int) const override { return QVariant::String; }
    // The columns come from the first record's members.
    HpfDataPtr makeRow(const zavodurez::IDataPtr& record);

private:
    int m_typeId;
    std::shared_ptr<const QStringList> m_columns;
};

class CHpfDataTable : public CPlinthui {
    Q_OBJECT
public:
    CHpfDataTable(int kind, int typeId, QWidget* parent);
    ~CHpfDataTable() override;
    // Adds the record or refreshes the row of the same record (its key).
    void updateData(const zavodurez::IDataPtr& record, bool refresh);
    void updateTable();
    void clear();
    void adjustVisibleRowsColumnWidth();
    int rowCount() const;
    zavodurez::IDataPtr recordAt(int row) const;
    CBaseHighPerformanceTable* table() const { return m_table; }

private:
    std::unique_ptr<CRecordTableModel> m_model;
    CBaseHighPerformanceTable* m_table;
};

class CHpfOrdersTable : public CHpfDataTable {
    Q_OBJECT
public:
    using CHpfDataTable::CHpfDataTable;
};

}  // namespace WQ
