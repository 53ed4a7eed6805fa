/*
 * Wraps Qt widgets so that user actions turn into deliverEvent calls with an event code and a
 * number naming the control, item or tab, and draws tips and small state pictures. Constructors do
 * the wiring, so a control reports from the moment it exists. Constructor parameters without a
 * name are accepted but have no effect. Fonts and label colours are fetched from CSkinbank by key,
 * while the image keys of buttons and tool bars become object names.
 */
#include "deskclient/Controls.h"

#include <QBoxLayout>
#include <QFrame>
#include <QMenu>
#include <QPainter>
#include <QToolTip>

#include "deskclient/Skinbank.h"

namespace WQ {

CSmallNoNormalButton::CSmallNoNormalButton(int id, bool, QWidget* parent) : CEventWidgetT<QPushButton>(parent), m_id(id) {
    connect(this, &QPushButton::clicked, this, [this] { deliverEvent(UI_EVENT_CLICKED, m_id, 0, QString(), nullptr); });
}

void CSmallNoNormalButton::setTextFontKey(const QString& key) { setFont(CSkinbank::getFont(key)); }

CPushButton::CPushButton(const QString& imageKey, int id, int, int, int, int, QWidget* parent)
    : CEventWidgetT<QPushButton>(parent), m_id(id) {
    // The object name is what a style sheet's #name selector matches, so a skin can address the
    // button by its image key.
    setObjectName(imageKey);
    connect(this, &QPushButton::clicked, this, [this] { deliverEvent(UI_EVENT_CLICKED, m_id, 0, QString(), nullptr); });
}

CCheckBox::CCheckBox(int id, const QString& text1, const QString& text2, QWidget* parent)
    : CEventWidgetT<QCheckBox>(parent), m_id(id) {
    // The second text wins when it is given: ("A", "") shows A, ("A", "B") shows B.
    setText(text2.isEmpty() ? text1 : text2);
    // Uses clicked rather than toggled, so setChecked() from code delivers no event.
    connect(this, &QCheckBox::clicked, this,
            [this](bool on) { deliverEvent(UI_EVENT_CHECKED, m_id, on ? 1 : 0, QString(), nullptr); });
}

CComboPushButton::CComboPushButton(const QString& imageKey, int, int, int, int, int, QWidget* parent)
    : CEventWidgetT<QPushButton>(parent) {
    setObjectName(imageKey);
    // Has to exist before the first addItem, which uses menu() without checking it.
    setMenu(new QMenu(this));
}

void CComboPushButton::addItem(int id, const QString& caption, bool, bool, QWidget*) {
    m_items.push_back(Item{id, caption});
    QAction* action = menu()->addAction(caption);
    // Captures the id, not the position. Ids should be unique within one button, as chooseItem
    // takes the first match.
    connect(action, &QAction::triggered, this, [this, id] { chooseItem(id); });
}

// Changes the shown caption without delivering an event, which suits setting the state from code.
// An index out of range leaves the current item as it is.
void CComboPushButton::setCurrentItem(int index) {
    if (index < 0 || index >= itemCount()) return;
    m_current = index;
    setText(m_items[index].caption);
}

void CComboPushButton::chooseItem(int id) {
    for (int i = 0; i < itemCount(); ++i) {
        if (m_items[i].id != id) continue;
        // The selection changes before the event goes out, so a handler that asks for the current
        // item sees the new one. An unknown id does neither.
        setCurrentItem(i);
        deliverEvent(UI_EVENT_CLICKED, id, 0, QString(), nullptr);
        return;
    }
}

CAutoExpandToolBar::CAutoExpandToolBar(const QString& imageKey, int left, int top, int right, int bottom, QWidget* parent, int)
    : CEventWidgetT<QWidget>(parent) {
    setObjectName(imageKey);
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(left, top, right, bottom);
    m_layout->setSpacing(4);
    m_layout->addStretch(1);
}

void CAutoExpandToolBar::addToolItem(QWidget* item, bool) {
    item->setParent(this);
    // The stretch added in the constructor must stay last to keep the items packed to the left.
    // With two items in place count() is 3, so the next one goes in at index 2, just before the
    // stretch.
    m_layout->insertWidget(m_layout->count() - 1, item);
}

void CAutoExpandToolBar::addSeparator() {
    QFrame* line = new QFrame(this);
    line->setFrameShape(QFrame::VLine);
    m_layout->insertWidget(m_layout->count() - 1, line);
}

CWidgetList::CWidgetList(Qt::Orientation orientation, QWidget* parent, int left, int top, int right, int bottom, int spacing)
    : CEventWidgetT<QWidget>(parent) {
    m_layout = new QBoxLayout(orientation == Qt::Vertical ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight, this);
    m_layout->setContentsMargins(left, top, right, bottom);
    m_layout->setSpacing(spacing);
}

void CWidgetList::addStretchWidget(QWidget* w, int stretch, int, bool) { m_layout->addWidget(w, stretch); }

// With a factor of 0 the widget gets its space from its size hint and policy, while widgets with a
// stretch share what is left.
void CWidgetList::addFixedWidget(QWidget* w, int) { m_layout->addWidget(w, 0); }

CStandardTabControl::CStandardTabControl(QWidget* parent) : CEventWidgetT<QTabWidget>(parent) {
    // The tab index travels in the argument where the buttons put their id. Qt also emits
    // currentChanged when the first page is added, so that delivers an event too.
    connect(this, &QTabWidget::currentChanged, this,
            [this](int index) { deliverEvent(UI_EVENT_TAB_CHANGED, index, 0, QString(), nullptr); });
}

void CStandardTabControl::addTabWidget(QWidget* page, const QString& title) { addTab(page, title); }

CScrollArea::CScrollArea(QWidget* parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    // The inner widget keeps its own size, so its owner has to resize it when the content changes.
    setWidgetResizable(false);
    // The owner paints the background.
    setStyleSheet("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }");
}

CSimpleTextWidget::CSimpleTextWidget(const QString& text, const QString& colorKey, const QString& fontKey, QWidget* parent)
    : QLabel(text, parent) {
    QPalette p = palette();
    p.setColor(QPalette::WindowText, CSkinbank::getColor(colorKey));
    setPalette(p);
    setFont(CSkinbank::getFont(fontKey));
}

// Hides QLabel::setText, which is not virtual: a call through a QLabel pointer skips the resize,
// and a label outside a layout would then keep its old size.
void CSimpleTextWidget::setText(const QString& text, int) {
    QLabel::setText(text);
    adjustSize();
}

CParameterAction::CParameterAction(const QString& text, int value, const QString& parameter, QObject* parent)
    : QAction(text, parent), m_value(value), m_parameter(parameter) {
    // Listens to QAction's one-argument signal and emits the three-argument overload, so the
    // emission does not trigger this lambda again.
    connect(this, &QAction::triggered, this, [this](bool checked) { Q_EMIT triggered(checked, m_value, m_parameter); });
}

namespace {
QString& lastTipText() {
    static QString text;
    return text;
}
}  // namespace

void CMessageTip::showTip(QWidget* anchor, int, const QString& text, int, int) {
    // Stored even when the anchor is null or hidden, so lastTip() also returns texts that never
    // appeared on screen.
    lastTipText() = text;
    // The point (0, height) is the anchor's lower left corner, which places the tip beneath it.
    if (anchor && anchor->isVisible()) QToolTip::showText(anchor->mapToGlobal(QPoint(0, anchor->height())), text, anchor);
}

QString CMessageTip::lastTip() { return lastTipText(); }
void CMessageTip::clearLastTip() { lastTipText().clear(); }

namespace {
// Fill and frame of each state: passed, now, cancelled, rejected, not reached.
const QColor kStateFill[] = {QColor(40, 110, 70), QColor(50, 90, 150), QColor(120, 60, 60), QColor(120, 50, 50),
                             QColor(60, 62, 70)};
}  // namespace

CNStateJiuGongImage::CNStateJiuGongImage(bool, const QString&, int states, int, int, int, int) : m_states(states) {}

void CNStateJiuGongImage::draw(QPainter& painter, const QRect& rect, int state) const {
    // The limit of 5 is the length of kStateFill and holds even if more states were declared. With
    // 4 declared states, state 4 draws nothing although a colour exists for it.
    if (state < 0 || state >= m_states || state >= 5) return;
    painter.setPen(QPen(kStateFill[state].lighter(150), 1));
    painter.setBrush(kStateFill[state]);
    // The one-pixel outline extends past the right and bottom of the shape, so a 100 x 20 rect is
    // drawn as 99 x 19 to stay inside.
    painter.drawRoundedRect(rect.adjusted(0, 0, -1, -1), 4, 4);
}

CNStateGridImage::CNStateGridImage(bool, const QString&, int, int, int, int, int, int, int, int, int) {}

void CNStateGridImage::draw(QPainter& painter, const QRect& rect, int state) const {
    // State 0 is green; every other value, negative ones included, is grey.
    const QColor c = state == 0 ? QColor(60, 170, 100) : QColor(120, 124, 134);
    painter.setPen(QPen(c, 2));
    const int x = rect.center().x();
    // The shaft ends inside the head so that no gap shows. For a rect from 0 to 29 it runs from 2
    // to 25, and the head from 21 down to its tip at 28.
    painter.drawLine(x, rect.top() + 2, x, rect.bottom() - 4);
    QPolygon head;
    head << QPoint(x - 5, rect.bottom() - 8) << QPoint(x + 5, rect.bottom() - 8) << QPoint(x, rect.bottom() - 1);
    painter.setBrush(c);
    painter.drawPolygon(head);
}

}  // namespace WQ
