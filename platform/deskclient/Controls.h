#pragma once
// The widget kit's controls: buttons and a checkbox that report clicks as UI events, the
// combo button of a filter, tool bars, widget lists, tabs, scroll areas, caption texts, menu
// actions with parameters, transient tips, and the state images the flow diagrams draw.
#include <functional>
#include <vector>

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>

#include "deskclient/Plinthui.h"

class QBoxLayout;
class QPainter;

namespace WQ {

// Reports a click as UI event 5 with its id.
class CSmallNoNormalButton : public CEventWidgetT<QPushButton> {
    Q_OBJECT
public:
    CSmallNoNormalButton(int id, bool flag, QWidget* parent);
    int id() const { return m_id; }
    void setTextFontKey(const QString& key);

private:
    int m_id;
};

// An image button; reports a click as UI event 5 with its id.
class CPushButton : public CEventWidgetT<QPushButton> {
    Q_OBJECT
public:
    CPushButton(const QString& imageKey, int id, int a, int b, int c, int d, QWidget* parent);
    CPushButton(const QString& imageKey, int id, QWidget* parent) : CPushButton(imageKey, id, 0, 0, 0, 0, parent) {}
    int id() const { return m_id; }

private:
    int m_id;
};

// Reports a switch by the user as UI event 57 (control id, new state); setChecked is silent.
class CCheckBox : public CEventWidgetT<QCheckBox> {
    Q_OBJECT
public:
    CCheckBox(int id, const QString& text1, const QString& text2, QWidget* parent);
    int id() const { return m_id; }

private:
    int m_id;
};

// A button with a menu of items; choosing one makes it current and reports UI event 5 with the
// item's id.
class CComboPushButton : public CEventWidgetT<QPushButton> {
    Q_OBJECT
public:
    CComboPushButton(const QString& imageKey, int a, int b, int c, int d, int e, QWidget* parent);
    void addItem(int id, const QString& caption, bool checkable, bool enabled, QWidget* menu);
    void setCurrentItem(int index);
    int currentIndex() const { return m_current; }
    int itemCount() const { return static_cast<int>(m_items.size()); }
    // As a click on the item of that id.
    void chooseItem(int id);

private:
    struct Item {
        int id;
        QString caption;
    };
    std::vector<Item> m_items;
    int m_current = -1;
};

class CAutoExpandToolBar : public CEventWidgetT<QWidget> {
    Q_OBJECT
public:
    CAutoExpandToolBar(const QString& imageKey, int a, int b, int c, int d, QWidget* parent, int e);
    explicit CAutoExpandToolBar(QWidget* parent, int e = -1) : CAutoExpandToolBar(QString(), 0, 0, 0, 0, parent, e) {}
    void addToolItem(QWidget* item, bool expand = true);
    void addSeparator();

private:
    QBoxLayout* m_layout;
};

class CWidgetList : public CEventWidgetT<QWidget> {
    Q_OBJECT
public:
    CWidgetList(Qt::Orientation orientation, QWidget* parent, int left, int top, int right, int bottom, int spacing);
    void addStretchWidget(QWidget* w, int stretch, int anchor, bool fixed = false);
    void addFixedWidget(QWidget* w, int anchor);

private:
    QBoxLayout* m_layout;
};

// Reports a change of the current tab as UI event 55.
class CStandardTabControl : public CEventWidgetT<QTabWidget> {
    Q_OBJECT
public:
    explicit CStandardTabControl(QWidget* parent);
    void addTabWidget(QWidget* page, const QString& title);
};

class CScrollArea : public QScrollArea {
    Q_OBJECT
public:
    explicit CScrollArea(QWidget* parent);
};

class CSimpleTextWidget : public QLabel {
    Q_OBJECT
public:
    CSimpleTextWidget(const QString& text, const QString& colorKey, const QString& fontKey, QWidget* parent);
    void setText(const QString& text, int maxWidth);
};

// A menu action carrying an integer and a text, handed back with its trigger.
class CParameterAction : public QAction {
    Q_OBJECT
public:
    CParameterAction(const QString& text, int value, const QString& parameter, QObject* parent);

Q_SIGNALS:
    void triggered(bool checked, int value, const QString& parameter);

private:
    int m_value;
    QString m_parameter;
};

// A transient tip beside a widget; the last one is kept for the host and the tests.
class CMessageTip {
public:
    static void showTip(QWidget* anchor, int alignment, const QString& text, int a, int b);
    static QString lastTip();
    static void clearLastTip();
};

// Images of n states that stretch over a rectangle (drawn, not sliced from bitmaps).
class CNStateJiuGongImage {
public:
    CNStateJiuGongImage(bool flag, const QString& imageKey, int states, int a, int b, int c, int d);
    void draw(QPainter& painter, const QRect& rect, int state) const;

private:
    int m_states;
};

class CNStateGridImage {
public:
    CNStateGridImage(bool flag, const QString& imageKey, int states, int a, int b, int c, int d, int count, int e,
                     int f, int count2);
    void draw(QPainter& painter, const QRect& rect, int state) const;
};

}  // namespace WQ
