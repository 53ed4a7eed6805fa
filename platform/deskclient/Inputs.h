#pragma once
// Input controls of the widget kit that report their changes as UI events: a combo box, a line
// edit, the operation button of an order form and the parameter cell (caption, number and spin).
// Changes made by the program (setCurrentIndex, setText, setValue) are reported as well, as the
// kit's controls do; a panel that fills them guards with its own flag.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include "deskclient/Plinthui.h"

class QLabel;

namespace WQ {

// UI event 62 (id, index, text) when the current item changes.
class CComboBox : public CEventWidgetT<QComboBox> {
    Q_OBJECT
public:
    CComboBox(int id, QWidget* parent);
    int id() const { return m_id; }
    // Typing allowed in the line edit or not (a read-only edit shows the choice only).
    void setReadOnlyEdit();

private:
    int m_id;
};

// UI event 78 (id, 0, text) when the text changes.
class CLineEdit : public CEventWidgetT<QLineEdit> {
    Q_OBJECT
public:
    CLineEdit(int id, QWidget* parent);
    int id() const { return m_id; }
    // Numbers from `bottom` to `top` with at most `decimals` decimals.
    void setDoubleValidator(double bottom, double top, int decimals);
    // The text as a number; 0 when it is not one.
    double doubleValue() const;

private:
    int m_id;
};

// The button that carries out an order form: UI event 5 (id, 1).
class COpButton : public CEventWidgetT<QPushButton> {
    Q_OBJECT
public:
    COpButton(int id, const QString& text, QWidget* parent);
    int id() const { return m_id; }
    void setFontKeys(const QString& option, const QString& price, const QString& volume);

private:
    int m_id;
};

// A caption over a whole number with a unit and a spin step. UI event 89 (id, value) at each
// change, 90 (id, value) when editing ends.
class CParameterCell : public CEventWidgetT<QWidget> {
    Q_OBJECT
public:
    CParameterCell(int id, const QString& caption, QWidget* parent);
    int id() const { return m_id; }
    // The accepted range and the step the value is typed in; the value is kept (clamped).
    void setIntValidator(const QString& unit, int bottom, int top, int step);
    void setSpin(const QString& unit, int step);
    int value() const;
    void setValue(int value);
    int step() const;
    int minimum() const;
    int maximum() const;
    QSpinBox* spin() const { return m_spin; }

private:
    int m_id;
    QLabel* m_caption;
    QSpinBox* m_spin;
};

}  // namespace WQ
