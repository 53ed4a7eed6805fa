#include "Briefboard/widgets/FlowDiagram.h"

#include <QPainter>
#include <QPainterPath>

#include "deskclient/Skinbank.h"

namespace KQ {

using WQ::CSkinbank;

namespace {
const int kBlinkMs = 100;
const int kBlinkStep = 10;
const int kFlowMargin = 62;
const int kListInset = 20;

// Makes the list `count` long: new widgets shown on top of the parent, surplus ones deleted.
template <class W>
void resizeWidgets(std::vector<W*>& widgets, size_t count, QWidget* parent) {
    while (widgets.size() > count) {
        delete widgets.back();
        widgets.pop_back();
    }
    while (widgets.size() < count) {
        W* w = new W();
        w->setParent(parent);
        w->show();
        w->raise();
        widgets.push_back(w);
    }
}
}  // namespace

CCommandFlowPerson::CCommandFlowPerson()
    : WQ::CPlinthui("vobl_merravin_fttaskflowperson", false, nullptr),
      m_image(new WQ::CNStateJiuGongImage(true, "kq_img_task_flow_person_bg", 5, 10, 73, 5, 20)),
      m_timer(new QTimer(this)) {
    m_timer->setInterval(kBlinkMs);
    m_timer->setSingleShot(false);
    connect(m_timer, &QTimer::timeout, this, &CCommandFlowPerson::slotDrawBorder);
}

CCommandFlowPerson::~CCommandFlowPerson() { m_timer->stop(); }

void CCommandFlowPerson::setPersonInfo(const QString& text, int state, bool done, const QString& canceller) {
    m_text = text;
    m_state = state;
    m_done = done;
    m_canceller = canceller;
    if (state == NODE_WORKING) {
        if (!m_timer->isActive()) m_timer->start();
    } else {
        m_timer->stop();
    }
    update();
}

void CCommandFlowPerson::slotDrawBorder() {
    m_offset += kBlinkStep;
    if (!m_ring.isEmpty()) m_offset %= m_ring.size();
    update();
}

void CCommandFlowPerson::resizeEvent(QResizeEvent* event) {
    WQ::CPlinthui::resizeEvent(event);
    const int W = CSkinbank::getSize("kq_siz_task_one_task_panel_person_width");
    const int H = CSkinbank::getSize("kq_siz_task_one_task_panel_person_height");
    m_box = QRect((width() - W) / 2, (height() - H) / 2, W, H);
    m_ring = borderRing(m_box);
}

void CCommandFlowPerson::paintEvent(QPaintEvent* event) {
    WQ::CPlinthui::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    m_image->draw(painter, m_box, m_state);
    painter.setPen(CSkinbank::getColor("clr_default"));
    painter.setFont(CSkinbank::getFont("kq_fnt_task_one_task_panel_label"));
    painter.drawText(rect(), Qt::AlignCenter, m_text);
    if (m_state == NODE_WORKING && !m_ring.isEmpty()) {
        const int n = m_ring.size();
        const int q = n / 4;
        const int half = n / 2;
        QPainterPath path;
        for (int start : {m_offset, (m_offset + half) % n}) {
            bool first = true;
            for (int k = 0; k < q; ++k) {
                int p = start + k;
                if (p >= n) p -= n;
                if (p < 0 || p >= n) continue;
                if (first) path.moveTo(m_ring[p]);
                else path.lineTo(m_ring[p]);
                first = false;
            }
        }
        painter.setPen(QPen(QBrush(CSkinbank::getColor("clr_task_one_task_panel_now_border")), 2, Qt::SolidLine,
                            Qt::SquareCap, Qt::BevelJoin));
        painter.drawPath(path);
    }
    const int W = CSkinbank::getSize("kq_siz_task_one_task_panel_person_width");
    const QRect caption((width() + W) / 2, m_box.top(), (width() - W) / 2, m_box.height());
    if (m_state == NODE_REJECTED) {
        painter.setPen(Qt::red);
        painter.drawText(caption, Qt::AlignCenter, QString::fromUtf8("驳回"));
    } else if (m_state == NODE_CANCELED) {
        painter.setPen(Qt::red);
        painter.drawText(caption, Qt::AlignCenter | Qt::TextWrapAnywhere, QString::fromUtf8("%1\n撤销").arg(m_canceller));
    } else if (m_state == NODE_PASSED && m_done) {
        painter.setPen(Qt::blue);
        painter.drawText(caption, Qt::AlignCenter, QString::fromUtf8("完成"));
    }
}

CCommandFlowArrow::CCommandFlowArrow()
    : WQ::CPlinthui("vobl_merravin_fttaskflowarrow", false, nullptr),
      m_image(new WQ::CNStateGridImage(true, "kq_img_task_flow_arrow", 2, 1, 2, 37, 38, 4, 1, 33, 2)) {}

void CCommandFlowArrow::setState(int state) {
    m_state = state;
    update();
}

void CCommandFlowArrow::paintEvent(QPaintEvent* event) {
    WQ::CPlinthui::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    m_image->draw(painter, rect(), m_state);
}

CCommandFlowList::CCommandFlowList(QWidget* parent)
    : WQ::CPlinthui("vobl_merravin_fttaskflowlist", false, parent),
      m_close(new WQ::CPushButton("img_tab_header_close_aa", 0, this)),
      m_product(new WQ::CSimpleTextWidget(QString(), "clr_global_rise", "kq_fnt_task_one_task_panel_label", this)),
      m_flowName(new WQ::CSimpleTextWidget(QString(), "clr_global_rise", "kq_fnt_task_one_task_panel_label", this)) {
    m_close->setText(QStringLiteral("x"));
    m_close->setFixedSize(16, 16);
}

void CCommandFlowList::setCommand(const zavodurez::COrderCommandPtr& command) {
    m_command = command;
    m_flow = command ? getUserConfig()->getWorkFlow(command->m_nWorkFlowID) : nullptr;
    rebuildFlow();
}

void CCommandFlowList::rebuildFlow() {
    if (!m_command || !m_flow) return;
    m_plan = planFlow(m_command, *m_flow);
    const size_t nodes = m_plan.nodes.size();
    const size_t arrows = nodes > 0 ? nodes - 1 : 0;
    resizeWidgets(m_persons, nodes, this);
    resizeWidgets(m_arrows, arrows, this);
    const int arrowHeight = CSkinbank::getSize("kq_siz_task_one_task_panel_arrow_height");
    const int nodeHeight = CSkinbank::getSize("kq_siz_task_one_task_panel_person_height");
    resize(CSkinbank::getSize("kq_siz_task_one_task_panel_width") - kListInset,
           arrowHeight * static_cast<int>(arrows) + nodeHeight * static_cast<int>(nodes) + kFlowMargin);
    layoutFlow();
}

void CCommandFlowList::layoutFlow() {
    const int w = width();
    m_close->move(w - m_close->width(), 3);
    m_close->raise();
    if (!m_command || !m_flow) return;
    m_product->setText(getUserConfig()->getProductName(m_flow->productId), 100000);
    m_flowName->setText(m_flow->name, 100000);
    m_product->move((w - m_product->width()) / 2, 11);
    m_flowName->move((w - m_flowName->width()) / 2, m_product->height() + 16);
    int y = m_product->height() + 16 + m_flowName->height() + 10;
    const int nodeHeight = CSkinbank::getSize("kq_siz_task_one_task_panel_person_height");
    const int arrowHeight = CSkinbank::getSize("kq_siz_task_one_task_panel_arrow_height");
    for (size_t i = 0; i < m_persons.size() && i < m_plan.nodes.size(); ++i) {
        const FlowNode& node = m_plan.nodes[i];
        m_persons[i]->setPersonInfo(node.text, node.state, node.done, node.canceller);
        m_persons[i]->resize(w - 2, nodeHeight);
        m_persons[i]->move(1, y);
        y += nodeHeight;
        if (i < m_arrows.size()) {
            m_arrows[i]->setState(m_plan.arrows[i]);
            m_arrows[i]->resize(w - 2, arrowHeight);
            m_arrows[i]->move(1, y);
            y += arrowHeight;
        }
    }
}

void CCommandFlowList::resizeEvent(QResizeEvent* event) {
    WQ::CPlinthui::resizeEvent(event);
    layoutFlow();
}

bool CCommandFlowList::handleEvent(int event, int first, int second, const QString& text, void* data) {
    if (event == WQ::UI_EVENT_CLICKED) {
        deliverEvent(WQ::UI_EVENT_HIDE_CARD, 0, 0, QString(), nullptr);
        return true;
    }
    return WQ::CPlinthui::handleEvent(event, first, second, text, data);
}

}  // namespace KQ
