#pragma once
// The work-flow diagram of an instruction as data: which steps it shows, each node's text and
// state, each arrow's state; and the ring of border points a working node's border runs on.
#include <vector>

#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>

#include "deskclient/ClientServices.h"
#include "recstore/records/COrderCommand.h"

namespace KQ {

// Node states of the diagram.
enum EFlowNodeState { NODE_PASSED = 0, NODE_WORKING = 1, NODE_CANCELED = 2, NODE_REJECTED = 3, NODE_AHEAD = 4 };
// Arrow states: between passed steps, or from the current step on.
enum EFlowArrowState { ARROW_PASSED = 0, ARROW_AHEAD = 1 };

struct FlowNode {
    QString text;
    int state = NODE_AHEAD;
    bool done = false;
    QString canceller;
};

struct FlowPlan {
    int firstStep = 0;
    std::vector<FlowNode> nodes;
    std::vector<int> arrows;
};

// From the originator's first step to the end of the flow.
FlowPlan planFlow(const zavodurez::COrderCommandPtr& command, const CProductWorkFlow& flow);
// Clockwise around the box, one pixel apart, corners cut.
QList<QPoint> borderRing(const QRect& box);

}  // namespace KQ
