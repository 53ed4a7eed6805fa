/*
 * Passes a UI event up the widget parent chain until a handler accepts it, and gives panels a base
 * widget that lays out its inner widgets.
 */
#include "deskclient/Plinthui.h"

#include <QVBoxLayout>

namespace WQ {

bool CEventDeliverer::handleEvent(int, int, int, const QString&, void*) { return false; }

bool CEventDeliverer::deliverEvent(int event, int first, int second, const QString& text, void* data) {
    QWidget* self = delivererWidget();
    // The search starts at the parent, so the sender's own handleEvent is not called. Parents
    // without the deliverer mixed in fail the cast and are passed over.
    for (QWidget* w = self ? self->parentWidget() : nullptr; w; w = w->parentWidget()) {
        CEventDeliverer* d = dynamic_cast<CEventDeliverer*>(w);
        if (d && d->handleEvent(event, first, second, text, data)) return true;
    }
    return false;
}

CPlinthui::CPlinthui(const QString& objectName, bool, QWidget* parent) : CEventWidgetT<QWidget>(parent) {
    setObjectName(objectName);
}

void CPlinthui::setInnerStretchWidget(QWidget* inner, int left, int top, int right, int bottom) {
    QLayout* layout = this->layout();
    // A second call reuses the layout: its margins replace the earlier ones and its widget is
    // added below the previous one.
    if (!layout) {
        layout = new QVBoxLayout(this);
        layout->setSpacing(0);
    }
    layout->setContentsMargins(left, top, right, bottom);
    layout->addWidget(inner);
}

}  // namespace WQ
