#pragma once
// The widget kit's base: UI events that travel up the parent chain (CEventDeliverer) and the
// base widget of every panel (CPlinthui). GUI thread only.
#include <QString>
#include <QWidget>

namespace WQ {

// UI event ids the panels use.
enum EUiEvent {
    UI_EVENT_CLICKED = 5,            // a button or combo item; its id in `first`
    UI_EVENT_COLUMN_HOVER = 9,       // data: HpfPointerInfo
    UI_EVENT_TABLE_ROW_CHOSEN = 39,
    UI_EVENT_DOUBLE_CLICK = 41,      // text: the column id
    UI_EVENT_TAB_CHANGED = 55,
    UI_EVENT_CHECKED = 57,           // first: control id, second: new state
    UI_EVENT_COMBO_CHANGED = 62,     // first: control id, second: new index, text: new text
    UI_EVENT_EDIT_CHANGED = 78,      // first: control id, text: new text
    UI_EVENT_VALUE_CHANGED = 89,     // first: control id, second: new value (spin or typing)
    UI_EVENT_VALUE_EDITED = 90,      // first: control id, second: value when editing ends
    UI_EVENT_TEXT_CELL_CLICK = 189,  // first: column id, text: row key
    UI_EVENT_ROW_BUTTON_CLICK = 190, // second: button id, text: row key
    UI_EVENT_REFRESH_CARD = 1018,
    UI_EVENT_HIDE_CARD = 1019,
    UI_EVENT_ORDER_ROW = 1025,
};

class CEventDeliverer {
public:
    virtual ~CEventDeliverer() = default;
    // True when the event was handled; the base handles nothing.
    virtual bool handleEvent(int event, int first, int second, const QString& text, void* data);
    // Hands the event to the parents, nearest first, until one handles it.
    bool deliverEvent(int event, int first, int second, const QString& text, void* data);

protected:
    virtual QWidget* delivererWidget() = 0;
};

// A Qt widget class with the deliverer mixed in.
template <class W>
class CEventWidgetT : public W, public CEventDeliverer {
public:
    using W::W;

protected:
    QWidget* delivererWidget() override { return this; }
};

class CPlinthui : public CEventWidgetT<QWidget> {
    Q_OBJECT
public:
    CPlinthui(const QString& objectName, bool flag, QWidget* parent);
    // `inner` fills this widget with the given margins.
    void setInnerStretchWidget(QWidget* inner, int left, int top, int right, int bottom);
};

}  // namespace WQ
