#pragma once
// The high-performance table: a view over an IBaseHpfTableModel that repaints the rows the
// model reports changed, and the column delegates (detail texts, row buttons, progress bars)
// whose clicks travel as UI events. GUI thread only.
#include <map>
#include <set>
#include <vector>

#include <QAbstractTableModel>
#include <QStyledItemDelegate>

#include "deskclient/HpfModel.h"
#include "deskclient/Plinthui.h"

class QTableView;

namespace WQ {

class CBaseHighPerformanceTable;

// Data of UI event 9: the column under the pointer.
struct HpfPointerInfo {
    int column = -1;
    int y = 0;             // in the table's coordinates
    int headerExtent = 0;  // the header's height in 20-pixel units
    QPoint globalPos;
};

class CBaseTableColumnDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    CBaseTableColumnDelegate(int column, CEventDeliverer* deliverer, QObject* parent = nullptr);
    int column() const { return m_column; }

protected:
    CEventDeliverer* deliverer() const { return m_deliverer; }
    // To the deliverer, then up from it.
    void send(int event, int first, int second, const QString& text) const;
    QString rowKey(const QModelIndex& index) const;

private:
    int m_column;
    CEventDeliverer* m_deliverer;
};

// A text per row key, drawn in its colour; a click is UI event 189 (column, key).
class CBaseTableColumnSimpleTextDelegate : public CBaseTableColumnDelegate {
    Q_OBJECT
public:
    using CBaseTableColumnDelegate::CBaseTableColumnDelegate;
    void setItemText(const QString& key, const QString& text, const QString& colorKey);
    QString itemText(const QString& key) const;
    void removeKey(const QString& key) { m_items.erase(key); }
    void clearItems() { m_items.clear(); }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    struct Item {
        QString text;
        QString colorKey;
    };
    std::map<QString, Item> m_items;
};

struct CTableButton {
    int id;
    QString text;
    int style;  // 1 normal, 3 warning
    bool operator==(const CTableButton& o) const { return id == o.id && text == o.text && style == o.style; }
};

// Buttons per row key; a click is UI event 190 (button id in `second`, key in text).
class CBaseTableColumnMultiButtonDelegate : public CBaseTableColumnDelegate {
    Q_OBJECT
public:
    using CBaseTableColumnDelegate::CBaseTableColumnDelegate;
    void setButtons(const QString& key, const std::vector<CTableButton>& buttons);
    std::vector<CTableButton> buttons(const QString& key) const;
    void setButtonsVisible(const QString& key, bool visible);
    void removeKey(const QString& key);
    void clearItems();
    // The widest row of buttons, kept as rows change (the panel asks at every tick).
    int maxButtonsWidth() const { return m_widths.empty() ? 0 : *m_widths.rbegin(); }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    struct Row {
        std::vector<CTableButton> buttons;
        bool visible = true;
        int width = 0;  // in m_widths while visible and not empty
    };
    std::vector<QRect> buttonRects(const Row& row, const QRect& cell) const;
    void forget(const Row& row);
    void remember(Row& row);
    std::map<QString, Row> m_buttons;
    std::multiset<int> m_widths;
};

// A progress bar per row key.
struct CProgressData {
    long long total = 0;
    long long done = 0;
    bool showText = true;
    bool reversed = false;
};

class CBaseTableColumnProgressWidgetDelegate : public CBaseTableColumnDelegate {
    Q_OBJECT
public:
    using CBaseTableColumnDelegate::CBaseTableColumnDelegate;
    void setItemData(const QString& key, const CProgressData& data) { m_items[key] = data; }
    bool itemData(const QString& key, CProgressData& out) const;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    std::map<QString, CProgressData> m_items;
};

// Qt's view of the keyed model: structural changes as Qt expects them, a changed row as one
// dataChanged.
class HpfQtModel : public QAbstractTableModel, public IHpfModelListener {
    Q_OBJECT
public:
    explicit HpfQtModel(QObject* parent) : QAbstractTableModel(parent) {}
    void setSource(IBaseHpfTableModel* source);
    IBaseHpfTableModel* source() const { return m_source; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    void aboutToReset() override { beginResetModel(); }
    void modelReset() override { endResetModel(); }
    void rowAboutToBeInserted(int row) override { beginInsertRows(QModelIndex(), row, row); }
    void rowInserted(int) override { endInsertRows(); }
    void rowAboutToBeRemoved(int row) override { beginRemoveRows(QModelIndex(), row, row); }
    void rowRemoved(int) override { endRemoveRows(); }
    void rowChanged(int row) override;

    // How many rows were reported changed in place (a benchmark's and a test's probe).
    long long changedRows() const { return m_changedRows; }

private:
    IBaseHpfTableModel* m_source = nullptr;
    long long m_changedRows = 0;
};

class CBaseHighPerformanceTable : public CPlinthui {
    Q_OBJECT
public:
    CBaseHighPerformanceTable(int flags, QWidget* parent, int menuFlags);
    ~CBaseHighPerformanceTable() override;

    void setDataModel(IBaseHpfTableModel* model);
    IBaseHpfTableModel* dataModel() const { return m_model; }
    HpfQtModel* qtModel() const { return m_qtModel; }
    QTableView* view() const { return m_view; }

    void setColumnDelegate(int column, CBaseTableColumnDelegate* delegate);
    CBaseTableColumnDelegate* columnDelegate(int column) const;
    void setColumnVisible(int column, bool visible);
    bool isColumnVisible(int column) const;
    void selectRow(int row);
    int selectedRow() const;

    // Repaints what is visible.
    void updateTable();
    // Columns fitted to the rows on screen.
    void adjustVisibleRowsColumnWidth();
    void adjustColumnWidth();
    int columnWidth(int column) const;

    // Column widths and hidden columns, "w0,w1,...;h0,h1,...".
    QString saveConfigStr() const;
    void loadConfigStr(const QString& text);

    // The look by skin keys.
    void setBackgroundColorKeys(const QString& background, const QString& alternate);
    void setHeaderHeight(int height);
    void setItemHeight(int height);
    void setSelectionColorKeys(const QString& background, const QString& noFocus, const QString& text);

    // How many passes fitted every column to its content (a column-width pass per update is a
    // fault the panels' tests look for).
    long long widthPasses() const { return m_widthPasses; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    IBaseHpfTableModel* m_model = nullptr;
    HpfQtModel* m_qtModel;
    QTableView* m_view;
    std::map<int, CBaseTableColumnDelegate*> m_delegates;
    long long m_widthPasses = 0;
};

}  // namespace WQ
