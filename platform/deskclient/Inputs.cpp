/*
 * Wires Qt's input widgets to the kit's UI events: the constructors connect change signals to
 * lambdas that hand the control's id and new value to deliverEvent. The signals also fire on
 * changes made from code, so a setter can deliver an event before it returns.
 */
#include "deskclient/Inputs.h"

#include <QDoubleValidator>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>

#include "deskclient/Skinbank.h"

namespace WQ {

CComboBox::CComboBox(int id, QWidget* parent) : CEventWidgetT<QComboBox>(parent), m_id(id) {
    connect(this, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this](int index) { deliverEvent(UI_EVENT_COMBO_CHANGED, m_id, index, itemText(index), nullptr); });
}

void CComboBox::setReadOnlyEdit() {
    // The combo has no line edit until it is editable, so lineEdit() would be null if these two
    // steps were swapped.
    setEditable(true);
    lineEdit()->setReadOnly(true);
}

CLineEdit::CLineEdit(int id, QWidget* parent) : CEventWidgetT<QLineEdit>(parent), m_id(id) {
    connect(this, &QLineEdit::textChanged, this,
            [this](const QString& text) { deliverEvent(UI_EVENT_EDIT_CHANGED, m_id, 0, text, nullptr); });
}

void CLineEdit::setDoubleValidator(double bottom, double top, int decimals) {
    QDoubleValidator* validator = new QDoubleValidator(bottom, top, decimals, this);
    validator->setNotation(QDoubleValidator::StandardNotation);
    // The C locale: a decimal point whatever the desk's language.
    validator->setLocale(QLocale::c());
    setValidator(validator);
}

double CLineEdit::doubleValue() const {
    // An empty edit or half-typed text such as "-" does not parse and counts as 0, so a caller
    // cannot tell it from a typed 0.
    bool ok = false;
    const double value = QLocale::c().toDouble(text(), &ok);
    return ok ? value : 0.0;
}

COpButton::COpButton(int id, const QString& text, QWidget* parent) : CEventWidgetT<QPushButton>(parent), m_id(id) {
    setText(text);
    connect(this, &QPushButton::clicked, this, [this] { deliverEvent(UI_EVENT_CLICKED, m_id, 1, QString(), nullptr); });
}

void COpButton::setFontKeys(const QString& option, const QString&, const QString&) {
    setFont(CSkinbank::getFont(option));
}

CParameterCell::CParameterCell(int id, const QString& caption, QWidget* parent)
    : CEventWidgetT<QWidget>(parent), m_id(id), m_caption(new QLabel(caption, this)), m_spin(new QSpinBox(this)) {
    QHBoxLayout* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_caption);
    layout->addWidget(m_spin, 1);
    // Each keystroke counts as a change: typing 125 reports 1, 12 and 125 where the range allows
    // them, while editingFinished waits for Enter or loss of focus.
    m_spin->setKeyboardTracking(true);
    connect(m_spin, QOverload<int>::of(&QSpinBox::valueChanged), this,
            [this](int value) { deliverEvent(UI_EVENT_VALUE_CHANGED, m_id, value, QString(), nullptr); });
    connect(m_spin, &QSpinBox::editingFinished, this,
            [this] { deliverEvent(UI_EVENT_VALUE_EDITED, m_id, m_spin->value(), QString(), nullptr); });
}

void CParameterCell::setIntValidator(const QString& unit, int bottom, int top, int step) {
    m_spin->setSuffix(unit.isEmpty() ? QString() : " " + unit);
    // A value outside the new range moves to the nearest bound, 50 becoming 30 under 0 to 30, and
    // that move is itself reported as a change.
    m_spin->setRange(bottom, top);
    m_spin->setSingleStep(std::max(1, step));
}

void CParameterCell::setSpin(const QString& unit, int step) {
    m_spin->setSuffix(unit.isEmpty() ? QString() : " " + unit);
    // The range stays as it was; a step below 1 becomes 1, since a step of 0 would leave the
    // arrows without effect.
    m_spin->setSingleStep(std::max(1, step));
}

int CParameterCell::value() const { return m_spin->value(); }
void CParameterCell::setValue(int value) { m_spin->setValue(value); }
int CParameterCell::step() const { return m_spin->singleStep(); }
int CParameterCell::minimum() const { return m_spin->minimum(); }
int CParameterCell::maximum() const { return m_spin->maximum(); }

}  // namespace WQ
