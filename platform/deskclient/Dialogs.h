#pragma once
// Framed dialogs of the widget kit and the question box.
#include <functional>

#include <QDialog>
#include <QMessageBox>

#include "deskclient/Plinthui.h"

namespace WQ {

class CBaseDialog : public CEventWidgetT<QDialog> {
    Q_OBJECT
public:
    explicit CBaseDialog(QWidget* parent);
};

class CCommonDialog : public CBaseDialog {
    Q_OBJECT
public:
    explicit CCommonDialog(QWidget* parent);
    // `inner` fills the dialog.
    void setInnerWidget(QWidget* inner);
    void setTitle(const QString& title) { setWindowTitle(title); }
};

class CMessageBox {
public:
    typedef std::function<QMessageBox::StandardButton(const QString& title, const QString& text)> Answerer;
    // Asks modally; a host or a test may answer instead (setAnswerer).
    static QMessageBox::StandardButton question(QWidget* parent, const QString& title, const QString& text,
                                                QMessageBox::StandardButtons buttons,
                                                QMessageBox::StandardButton defaultButton);
    static void setAnswerer(const Answerer& answerer);
};

}  // namespace WQ
