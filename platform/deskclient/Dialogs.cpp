#include "deskclient/Dialogs.h"

#include <QVBoxLayout>

namespace WQ {

CBaseDialog::CBaseDialog(QWidget* parent) : CEventWidgetT<QDialog>(parent) {}

CCommonDialog::CCommonDialog(QWidget* parent) : CBaseDialog(parent) {}

void CCommonDialog::setInnerWidget(QWidget* inner) {
    QLayout* l = layout();
    if (!l) {
        l = new QVBoxLayout(this);
        l->setContentsMargins(0, 0, 0, 0);
    }
    l->addWidget(inner);
}

namespace {
CMessageBox::Answerer& answerer() {
    static CMessageBox::Answerer a;
    return a;
}
}  // namespace

QMessageBox::StandardButton CMessageBox::question(QWidget* parent, const QString& title, const QString& text,
                                                  QMessageBox::StandardButtons buttons,
                                                  QMessageBox::StandardButton defaultButton) {
    if (answerer()) return answerer()(title, text);
    return QMessageBox::question(parent, title, text, buttons, defaultButton);
}

void CMessageBox::setAnswerer(const Answerer& a) { answerer() = a; }

}  // namespace WQ
