// The work-flow diagram as data: the steps from the originator's, the current node by status,
// the arrows, the ring of border points.
#include <gtest/gtest.h>

#include "Briefboard/data/FlowPlan.h"
#include "DataKit.h"

namespace zavodurez {
namespace {

// One operator per step, "a" to "d", so a user name in the tests points to exactly one step.
KQ::CProductWorkFlow fourSteps() {
    KQ::CProductWorkFlow flow;
    flow.steps = {{"s0", {"a"}}, {"s1", {"b"}}, {"s2", {"c"}}, {"s3", {"d"}}};
    return flow;
}

// The canceler is set whatever the status, so a plan may carry it over only where the status calls
// for it.
COrderCommandPtr command(int status, const std::vector<std::string>& users) {
    COrderCommandPtr c = bbtest::makeCommand(1, TRADER_TYPE_STOCK, {}, status);
    c->m_vUsers = users;
    c->m_canceler = "boss";
    return c;
}

std::vector<int> states(const KQ::FlowPlan& plan) {
    std::vector<int> out;
    for (const KQ::FlowNode& n : plan.nodes) out.push_back(n.state);
    return out;
}

// The originator "b" operates s1, so s0 is dropped: 4 - 1 = 3 nodes and one arrow fewer than
// nodes.
TEST(FlowPlanTest, StepsStartAtTheOriginatorsStep) {
    const KQ::FlowPlan plan = KQ::planFlow(command(COMMAND_RUNNING, {"b", "c"}), fourSteps());
    EXPECT_EQ(1, plan.firstStep);
    EXPECT_EQ(3u, plan.nodes.size());
    EXPECT_EQ(2u, plan.arrows.size());
    EXPECT_EQ("s1\nb", plan.nodes[0].text.toStdString());
    // The step has not been reached, so the line for its user stays empty after the line break.
    EXPECT_EQ("s3\n", plan.nodes[2].text.toStdString());
    // Without users there is no originator to start from, and the plan is empty.
    EXPECT_TRUE(KQ::planFlow(command(COMMAND_RUNNING, {}), fourSteps()).nodes.empty());
}

TEST(FlowPlanTest, CurrentNodeByStatus) {
    // Originated by "a" and now with "c", so node 2 is the current one in all the cases below.
    const std::vector<std::string> users = {"a", "b", "c"};
    KQ::FlowPlan running = KQ::planFlow(command(COMMAND_RUNNING, users), fourSteps());
    EXPECT_EQ((std::vector<int>{KQ::NODE_PASSED, KQ::NODE_PASSED, KQ::NODE_WORKING, KQ::NODE_AHEAD}), states(running));
    EXPECT_EQ((std::vector<int>{KQ::ARROW_PASSED, KQ::ARROW_PASSED, KQ::ARROW_AHEAD}), running.arrows);

    KQ::FlowPlan risk = KQ::planFlow(command(COMMAND_RISK_REJECTED, users), fourSteps());
    // A risk rejection replaces the step's name in the node, while a plain rejection is checked
    // for its state alone.
    EXPECT_EQ(QString::fromUtf8("风控"), risk.nodes[2].text);
    EXPECT_EQ(KQ::NODE_REJECTED, risk.nodes[2].state);

    KQ::FlowPlan canceled = KQ::planFlow(command(COMMAND_CANCELED, users), fourSteps());
    EXPECT_EQ(KQ::NODE_CANCELED, canceled.nodes[2].state);
    EXPECT_EQ("boss", canceled.nodes[2].canceller.toStdString());

    KQ::FlowPlan done = KQ::planFlow(command(COMMAND_COMPLETED, users), fourSteps());
    EXPECT_EQ(KQ::NODE_PASSED, done.nodes[2].state);
    // A completed instruction leaves its last node as passed; the separate flag tells it from a
    // node the instruction merely went through.
    EXPECT_TRUE(done.nodes[2].done);
    EXPECT_EQ(KQ::NODE_REJECTED, KQ::planFlow(command(COMMAND_REJECTED, users), fourSteps()).nodes[2].state);
}

TEST(FlowPlanTest, ALastUserOfTwoNodesMakesBothCurrent) {
    // Nodes are matched by user name. "a" is the last user and also operates the first step, so
    // both of its nodes are working.
    const KQ::FlowPlan plan = KQ::planFlow(command(COMMAND_RUNNING, {"a", "b", "a"}), fourSteps());
    EXPECT_EQ((std::vector<int>{KQ::NODE_WORKING, KQ::NODE_AHEAD, KQ::NODE_WORKING, KQ::NODE_AHEAD}), states(plan));
}

TEST(FlowPlanTest, BorderRingRunsClockwiseWithCutCorners) {
    // The points span x 0..5 and y 0..4: one on either side edge, two along the top, two along the
    // bottom and four corners moved inwards, 10 in all.
    const QList<QPoint> ring = KQ::borderRing(QRect(0, 0, 6, 5));
    // Left edge up (y 2), corner, top (x 2..3), corner, right (y 2), corner, bottom (x 3..2), corner.
    const QList<QPoint> expected = {QPoint(0, 2), QPoint(1, 1), QPoint(2, 0), QPoint(3, 0), QPoint(4, 1),
                                    QPoint(5, 2), QPoint(4, 3), QPoint(3, 4), QPoint(2, 4), QPoint(1, 3)};
    EXPECT_EQ(expected, ring);
    // At 4 by 4 the straight edges shrink to nothing and only the four corner points remain.
    EXPECT_EQ(4, KQ::borderRing(QRect(0, 0, 4, 4)).size());
}

}  // namespace
}  // namespace zavodurez
