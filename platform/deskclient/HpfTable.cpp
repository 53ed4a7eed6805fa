#include "deskclient/HpfTable.h"

#include <algorithm>

#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTableView>

#include "deskclient/Skinbank.h"

namespace WQ {

namespace {
const int kKeyRole = Qt::UserRole + 1;
const int kButtonGap = 4;
const int kButtonPadding = 12;
}  // namespace

// --- delegates ---
CBaseTableColumnDelegate::CBaseTableColumnDelegate(int column, CEventDeliverer* deliverer, QObject* parent)
    : QStyledItemDelegate(parent), m_column(column), m_deliverer(deliverer) {}

void CBaseTableColumnDelegate::send(int event, int first, int second, const QString& text) const {
    if (m_deliverer && !m_deliverer->handleEvent(event, first, second, text, nullptr))
        m_deliverer->deliverEvent(event, first, second, text, nullptr);
}

QString CBaseTableColumnDelegate::rowKey(const QModelIndex& index) const { return index.data(kKeyRole).toString(); }

void CBaseTableColumnSimpleTextDelegate::setItemText(const QString& key, const QString& text, const QString& colorKey) {
    m_items[key] = Item{text, colorKey};
}

QString CBaseTableColumnSimpleTextDelegate::itemText(const QString& key) const {
    auto it = m_items.find(key);
    return it == m_items.end() ? QString() : it->second.text;
}

void CBaseTableColumnSimpleTextDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                               const QModelIndex& index) const {
    QStyledItemDelegate::paint(painter, option, index);
    auto it = m_items.find(rowKey(index));
    if (it == m_items.end()) return;
    painter->save();
    painter->setPen(CSkinbank::getColor(it->second.colorKey.isEmpty() ? "clr_default" : it->second.colorKey));
    painter->drawText(option.rect, Qt::AlignCenter, it->second.text);
    painter->restore();
}

bool CBaseTableColumnSimpleTextDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem&,
                                                     const QModelIndex& index) {
    if (event->type() != QEvent::MouseButtonRelease || !deliverer()) return false;
    send(UI_EVENT_TEXT_CELL_CLICK, column(), 0, rowKey(index));
    return true;
}

void CBaseTableColumnMultiButtonDelegate::forget(const Row& row) {
    if (!row.visible || row.buttons.empty()) return;
    auto it = m_widths.find(row.width);
    if (it != m_widths.end()) m_widths.erase(it);
}

void CBaseTableColumnMultiButtonDelegate::remember(Row& row) {
    if (!row.visible || row.buttons.empty()) return;
    row.width = buttonRects(row, QRect(0, 0, 0, 20)).back().right() + kButtonGap;
    m_widths.insert(row.width);
}

void CBaseTableColumnMultiButtonDelegate::setButtons(const QString& key, const std::vector<CTableButton>& buttons) {
    Row& row = m_buttons[key];
    if (row.buttons == buttons) return;
    forget(row);
    row.buttons = buttons;
    remember(row);
}

void CBaseTableColumnMultiButtonDelegate::removeKey(const QString& key) {
    auto it = m_buttons.find(key);
    if (it == m_buttons.end()) return;
    forget(it->second);
    m_buttons.erase(it);
}

void CBaseTableColumnMultiButtonDelegate::clearItems() {
    m_buttons.clear();
    m_widths.clear();
}

std::vector<CTableButton> CBaseTableColumnMultiButtonDelegate::buttons(const QString& key) const {
    auto it = m_buttons.find(key);
    return it == m_buttons.end() || !it->second.visible ? std::vector<CTableButton>() : it->second.buttons;
}

void CBaseTableColumnMultiButtonDelegate::setButtonsVisible(const QString& key, bool visible) {
    Row& row = m_buttons[key];
    if (row.visible == visible) return;
    forget(row);
    row.visible = visible;
    remember(row);
}

std::vector<QRect> CBaseTableColumnMultiButtonDelegate::buttonRects(const Row& row, const QRect& cell) const {
    std::vector<QRect> rects;
    QFontMetrics fm(CSkinbank::getFont("fnt_table_text_default"));
    int x = cell.left() + kButtonGap;
    for (const CTableButton& b : row.buttons) {
        const int w = fm.horizontalAdvance(b.text) + kButtonPadding;
        rects.emplace_back(x, cell.top() + 2, w, cell.height() - 4);
        x += w + kButtonGap;
    }
    return rects;
}

QSize CBaseTableColumnMultiButtonDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    auto it = m_buttons.find(rowKey(index));
    QSize s = QStyledItemDelegate::sizeHint(option, index);
    if (it == m_buttons.end() || it->second.buttons.empty()) return s;
    const std::vector<QRect> rects = buttonRects(it->second, QRect(0, 0, 0, s.height()));
    return QSize(rects.back().right() + kButtonGap, s.height());
}

void CBaseTableColumnMultiButtonDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                                const QModelIndex& index) const {
    QStyledItemDelegate::paint(painter, option, index);
    auto it = m_buttons.find(rowKey(index));
    if (it == m_buttons.end() || !it->second.visible) return;
    const std::vector<QRect> rects = buttonRects(it->second, option.rect);
    painter->save();
    painter->setFont(CSkinbank::getFont("fnt_table_text_default"));
    for (size_t i = 0; i < rects.size(); ++i) {
        const CTableButton& b = it->second.buttons[i];
        const QColor c = b.style == 3 ? QColor(190, 70, 60) : QColor(50, 110, 190);
        painter->setPen(c.lighter(130));
        painter->setBrush(c);
        painter->drawRoundedRect(rects[i], 3, 3);
        painter->setPen(Qt::white);
        painter->drawText(rects[i], Qt::AlignCenter, b.text);
    }
    painter->restore();
}

bool CBaseTableColumnMultiButtonDelegate::editorEvent(QEvent* event, QAbstractItemModel*,
                                                      const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (event->type() != QEvent::MouseButtonRelease || !deliverer()) return false;
    const QString key = rowKey(index);
    auto it = m_buttons.find(key);
    if (it == m_buttons.end() || !it->second.visible) return false;
    const QPoint pos = static_cast<QMouseEvent*>(event)->pos();
    const std::vector<QRect> rects = buttonRects(it->second, option.rect);
    for (size_t i = 0; i < rects.size(); ++i) {
        if (!rects[i].contains(pos)) continue;
        const int id = it->second.buttons[i].id;
        send(UI_EVENT_ROW_BUTTON_CLICK, column(), id, key);
        return true;
    }
    return false;
}

bool CBaseTableColumnProgressWidgetDelegate::itemData(const QString& key, CProgressData& out) const {
    auto it = m_items.find(key);
    if (it == m_items.end()) return false;
    out = it->second;
    return true;
}

void CBaseTableColumnProgressWidgetDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                                   const QModelIndex& index) const {
    QStyledItemDelegate::paint(painter, option, index);
    CProgressData d;
    if (!itemData(rowKey(index), d)) return;
    const QRect bar = option.rect.adjusted(4, 4, -4, -4);
    const double ratio = d.total > 0 ? std::min(1.0, std::max(0.0, double(d.done) / double(d.total))) : 0.0;
    painter->save();
    painter->setPen(QColor(90, 94, 104));
    painter->setBrush(QColor(40, 42, 50));
    painter->drawRect(bar);
    painter->setBrush(QColor(60, 150, 90));
    painter->drawRect(QRect(bar.left(), bar.top(), int(bar.width() * ratio), bar.height()));
    if (d.showText) {
        painter->setPen(Qt::white);
        painter->drawText(bar, Qt::AlignCenter, QString("%1/%2").arg(d.done).arg(d.total));
    }
    painter->restore();
}

// --- Qt model ---
void HpfQtModel::setSource(IBaseHpfTableModel* source) {
    beginResetModel();
    if (m_source) m_source->setListener(nullptr);
    m_source = source;
    if (m_source) m_source->setListener(this);
    endResetModel();
}

int HpfQtModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() || !m_source ? 0 : m_source->rowCount();
}

int HpfQtModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() || !m_source ? 0 : m_source->columnCount();
}

QVariant HpfQtModel::data(const QModelIndex& index, int role) const {
    if (!m_source) return QVariant();
    HpfDataPtr row = m_source->dataAt(index.row());
    if (!row) return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return row->itemText(index.column());
    case Qt::ForegroundRole:
        return CSkinbank::getColor(row->itemColor(index.column()));
    case Qt::BackgroundRole: {
        const QString key = m_source->rowBackgroundColor(index.row());
        return key.isEmpty() ? QVariant() : QVariant(CSkinbank::getColor(key));
    }
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    case kKeyRole:
        return row->key();
    default:
        return QVariant();
    }
}

QVariant HpfQtModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (!m_source || orientation != Qt::Horizontal || role != Qt::DisplayRole) return QVariant();
    return m_source->headerText(section);
}

void HpfQtModel::rowChanged(int row) {
    ++m_changedRows;
    Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
}

// --- table ---
CBaseHighPerformanceTable::CBaseHighPerformanceTable(int, QWidget* parent, int)
    : CPlinthui("hpf_table", false, parent), m_qtModel(new HpfQtModel(this)), m_view(new QTableView(this)) {
    m_view->setModel(m_qtModel);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->verticalHeader()->hide();
    m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_view->horizontalHeader()->setHighlightSections(false);
    m_view->setMouseTracking(true);
    m_view->viewport()->installEventFilter(this);
    setInnerStretchWidget(m_view, 0, 0, 0, 0);
    setBackgroundColorKeys("clr_table_background", "clr_table_background2");
}

CBaseHighPerformanceTable::~CBaseHighPerformanceTable() {
    if (m_model) m_model->setListener(nullptr);
}

void CBaseHighPerformanceTable::setDataModel(IBaseHpfTableModel* model) {
    m_model = model;
    m_qtModel->setSource(model);
}

void CBaseHighPerformanceTable::setColumnDelegate(int column, CBaseTableColumnDelegate* delegate) {
    if (!delegate) return;
    delegate->setParent(this);
    m_delegates[column] = delegate;
    m_view->setItemDelegateForColumn(column, delegate);
}

CBaseTableColumnDelegate* CBaseHighPerformanceTable::columnDelegate(int column) const {
    auto it = m_delegates.find(column);
    return it == m_delegates.end() ? nullptr : it->second;
}

void CBaseHighPerformanceTable::setColumnVisible(int column, bool visible) { m_view->setColumnHidden(column, !visible); }
bool CBaseHighPerformanceTable::isColumnVisible(int column) const { return !m_view->isColumnHidden(column); }

void CBaseHighPerformanceTable::selectRow(int row) {
    if (row >= 0 && row < m_qtModel->rowCount()) m_view->selectRow(row);
}

int CBaseHighPerformanceTable::selectedRow() const {
    const QModelIndexList rows = m_view->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void CBaseHighPerformanceTable::updateTable() { m_view->viewport()->update(); }

void CBaseHighPerformanceTable::adjustVisibleRowsColumnWidth() {
    ++m_widthPasses;
    m_view->resizeColumnsToContents();
}

void CBaseHighPerformanceTable::adjustColumnWidth() { adjustVisibleRowsColumnWidth(); }

int CBaseHighPerformanceTable::columnWidth(int column) const { return m_view->columnWidth(column); }

QString CBaseHighPerformanceTable::saveConfigStr() const {
    QStringList widths;
    QStringList hidden;
    for (int c = 0; c < m_qtModel->columnCount(); ++c) {
        widths << QString::number(m_view->columnWidth(c));
        if (m_view->isColumnHidden(c)) hidden << QString::number(c);
    }
    return widths.join(",") + ";" + hidden.join(",");
}

void CBaseHighPerformanceTable::loadConfigStr(const QString& text) {
    const QStringList parts = text.split(';');
    if (parts.isEmpty() || text.isEmpty()) return;
    const QStringList widths = parts[0].split(',', Qt::SkipEmptyParts);
    for (int c = 0; c < widths.size() && c < m_qtModel->columnCount(); ++c) {
        bool ok = false;
        const int w = widths[c].toInt(&ok);
        if (ok && w > 0) m_view->setColumnWidth(c, w);
    }
    if (parts.size() < 2) return;
    for (int c = 0; c < m_qtModel->columnCount(); ++c) m_view->setColumnHidden(c, false);
    for (const QString& h : parts[1].split(',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int c = h.toInt(&ok);
        if (ok) m_view->setColumnHidden(c, true);
    }
}

void CBaseHighPerformanceTable::setBackgroundColorKeys(const QString& background, const QString& alternate) {
    QPalette p = m_view->palette();
    p.setColor(QPalette::Base, CSkinbank::getColor(background));
    p.setColor(QPalette::AlternateBase, CSkinbank::getColor(alternate));
    p.setColor(QPalette::Text, CSkinbank::getColor("clr_table_text_default"));
    m_view->setPalette(p);
}

void CBaseHighPerformanceTable::setHeaderHeight(int height) { m_view->horizontalHeader()->setFixedHeight(height); }

void CBaseHighPerformanceTable::setItemHeight(int height) { m_view->verticalHeader()->setDefaultSectionSize(height); }

void CBaseHighPerformanceTable::setSelectionColorKeys(const QString& background, const QString&, const QString& text) {
    QPalette p = m_view->palette();
    p.setColor(QPalette::Highlight, CSkinbank::getColor(background));
    p.setColor(QPalette::HighlightedText, CSkinbank::getColor(text));
    m_view->setPalette(p);
}

bool CBaseHighPerformanceTable::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_view->viewport()) {
        if (event->type() == QEvent::MouseButtonDblClick) {
            const QModelIndex index = m_view->indexAt(static_cast<QMouseEvent*>(event)->pos());
            if (index.isValid())
                deliverEvent(UI_EVENT_DOUBLE_CLICK, index.row(), 0, QString::number(index.column()), nullptr);
        } else if (event->type() == QEvent::MouseMove) {
            QMouseEvent* me = static_cast<QMouseEvent*>(event);
            HpfPointerInfo info;
            info.column = m_view->columnAt(me->pos().x());
            info.y = me->pos().y() + m_view->horizontalHeader()->height();
            info.headerExtent = m_view->horizontalHeader()->height() / 20 + 1;
            info.globalPos = me->globalPos();
            deliverEvent(UI_EVENT_COLUMN_HOVER, info.column, 0, QString(), &info);
        }
    }
    return CPlinthui::eventFilter(watched, event);
}

}  // namespace WQ
