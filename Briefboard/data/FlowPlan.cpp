/*
 * Turns an instruction and its product's work flow into nodes and arrows ready for drawing, and
 * computes the point ring for an animated border. planFlow lines the instruction's users up with
 * the flow's steps, starting at the step that holds the first user, and derives node states from
 * the last user and the instruction's status. borderRing depends on nothing but the box. Neither
 * keeps state between calls.
 */
#include "Briefboard/data/FlowPlan.h"

#include "recstore/RecordEnums.h"

namespace KQ {

using namespace zavodurez;

FlowPlan planFlow(const COrderCommandPtr& command, const CProductWorkFlow& flow) {
    FlowPlan plan;
    if (!command) return plan;
    const COrderCommand& c = *command;
    const QString originator = c.m_vUsers.empty() ? QString() : QString::fromStdString(c.m_vUsers.front());
    const int steps = static_cast<int>(flow.steps.size());
    int count = 0;
    for (int i = 0; i < steps; ++i) {
        // The first match wins and everything before it is dropped: with four steps and the
        // originator in the second, count is 3 and firstStep 1. Without a match count stays 0 and
        // the plan has no nodes.
        if (flow.steps[i].users.contains(originator)) {
            count = steps - i;
            break;
        }
    }
    plan.firstStep = steps - count;
    const QString last = c.m_vUsers.empty() ? QString() : QString::fromStdString(c.m_vUsers.back());
    bool currentSeen = false;
    int firstCurrent = -1;
    for (int i = 0; i < count; ++i) {
        const CWorkFlowStep& step = flow.steps[plan.firstStep + i];
        const QString user = i < static_cast<int>(c.m_vUsers.size()) ? QString::fromStdString(c.m_vUsers[i]) : QString();
        FlowNode node;
        node.text = step.name + "\n" + user;
        // The last user marks the current step. If that user sits at no shown position, for
        // example with three users over two nodes, the final node takes the role, so a non-empty
        // plan has a current node.
        const bool current = (!c.m_vUsers.empty() && user == last) || (i == count - 1 && !currentSeen);
        if (current) {
            switch (c.m_eStatus) {
            case COMMAND_REJECTED:
                node.state = NODE_REJECTED;
                break;
            case COMMAND_COMPLETED:
                node.state = NODE_PASSED;
                node.done = true;
                break;
            case COMMAND_CANCELED:
                node.state = NODE_CANCELED;
                node.canceller = QString::fromStdString(c.m_canceler);
                break;
            case COMMAND_RISK_REJECTED:
                // A risk rejection replaces the whole text, step name and user included.
                node.text = QString::fromUtf8("风控");
                node.state = NODE_REJECTED;
                break;
            default:
                node.state = NODE_WORKING;
                break;
            }
            if (!currentSeen) firstCurrent = i;
            currentSeen = true;
        } else {
            node.state = currentSeen ? NODE_AHEAD : NODE_PASSED;
        }
        plan.nodes.push_back(node);
    }
    // The arrow leaving node i is ahead once the current node is i or an earlier one.
    for (int i = 0; i + 1 < count; ++i) plan.arrows.push_back(firstCurrent >= 0 && firstCurrent <= i ? ARROW_AHEAD : ARROW_PASSED);
    return plan;
}

QList<QPoint> borderRing(const QRect& box) {
    QList<QPoint> ring;
    const int x1 = box.left();
    const int y1 = box.top();
    const int x2 = x1 + box.width() - 1;
    const int y2 = y1 + box.height() - 1;
    // Up the left side first, then clockwise; the last point touches the first, so the ring
    // closes. A 10 by 6 box gives 20 points. A side under five pixels adds no straight run, just
    // the corner points.
    for (int y = y2 - 2; y >= y1 + 2; --y) ring << QPoint(x1, y);
    ring << QPoint(x1 + 1, y1 + 1);
    for (int x = x1 + 2; x <= x2 - 2; ++x) ring << QPoint(x, y1);
    ring << QPoint(x2 - 1, y1 + 1);
    for (int y = y1 + 2; y <= y2 - 2; ++y) ring << QPoint(x2, y);
    ring << QPoint(x2 - 1, y2 - 1);
    for (int x = x2 - 2; x >= x1 + 2; --x) ring << QPoint(x, y2);
    ring << QPoint(x1 + 1, y2 - 1);
    return ring;
}

}  // namespace KQ
