#pragma once
// The work-flow diagram of one instruction: a column of step nodes joined by arrows, the
// current node marked by a running border or a caption.
#include <memory>
#include <vector>

#include <QTimer>

#include "Briefboard/data/FlowPlan.h"
#include "deskclient/Controls.h"

namespace KQ {

class CCommandFlowPerson : public WQ::CPlinthui {
    Q_OBJECT
public:
    CCommandFlowPerson();
    ~CCommandFlowPerson() override;
    void setPersonInfo(const QString& text, int state, bool done, const QString& canceller);
    QString text() const { return m_text; }
    int state() const { return m_state; }
    bool done() const { return m_done; }
    QString canceller() const { return m_canceller; }
    bool isBlinking() const { return m_timer->isActive(); }
    const QList<QPoint>& ring() const { return m_ring; }
    int blinkOffset() const { return m_offset; }

public Q_SLOTS:
    void slotDrawBorder();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QString m_text;
    int m_state = NODE_AHEAD;
    std::unique_ptr<WQ::CNStateJiuGongImage> m_image;
    QTimer* m_timer;
    QRect m_box;
    QList<QPoint> m_ring;
    int m_offset = 0;
    bool m_done = false;
    QString m_canceller;
};

class CCommandFlowArrow : public WQ::CPlinthui {
    Q_OBJECT
public:
    CCommandFlowArrow();
    void setState(int state);
    int state() const { return m_state; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_state = ARROW_PASSED;
    std::unique_ptr<WQ::CNStateGridImage> m_image;
};

class CCommandFlowList : public WQ::CPlinthui {
    Q_OBJECT
public:
    explicit CCommandFlowList(QWidget* parent);
    void setCommand(const zavodurez::COrderCommandPtr& command);
    bool handleEvent(int event, int first, int second, const QString& text, void* data) override;

    const std::vector<CCommandFlowPerson*>& persons() const { return m_persons; }
    const std::vector<CCommandFlowArrow*>& arrows() const { return m_arrows; }
    QString productCaption() const { return m_product->text(); }
    QString flowCaption() const { return m_flowName->text(); }
    WQ::CPushButton* closeButton() const { return m_close; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuildFlow();
    void layoutFlow();

    WQ::CPushButton* m_close;
    WQ::CSimpleTextWidget* m_product;
    WQ::CSimpleTextWidget* m_flowName;
    std::vector<CCommandFlowPerson*> m_persons;
    std::vector<CCommandFlowArrow*> m_arrows;
    zavodurez::COrderCommandPtr m_command;
    const CProductWorkFlow* m_flow = nullptr;
    FlowPlan m_plan;
};

}  // namespace KQ
