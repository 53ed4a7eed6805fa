// Who sees which instruction, which buttons a row gets, what the batch operations touch, the
// toolbar's flags and the finished flag.
#include <gtest/gtest.h>

#include "Briefboard/data/CommandRules.h"
#include "DataKit.h"

namespace zavodurez {
namespace {

using bbtest::makeCommand;
using bbtest::makeParam;
using KQ::RowButton;

// SetUp files the test work flow under this id and command() stamps the same id on its
// instructions, so a rule that looks the flow up by id finds the steps set here.
const int kFlow = 3;

// Tests start from a user "me" with role 100, the cancel permission and the last step of a
// two-step work flow. They then change that configuration in place, so a test that tries several
// roles carries its earlier changes along.
class CommandRulesTest : public ::testing::Test {
protected:
    void SetUp() override {
        KQ::CUserConfig& u = m_user.user();
        u.userName = "me";
        u.roleCode = KQ::ROLE_100;
        u.userInfo = std::make_shared<KQ::CUserInfo>();
        // With the key present and non-zero the role's own cancel right stands. The permission
        // tests set it to 0 or erase it to see what is lost.
        u.userInfo->permissions["revokecmd"] = 1;
        KQ::CProductWorkFlow flow;
        flow.id = kFlow;
        // A step is a name with its operators. "me" has to be an operator of the last step for the
        // execute button; the button test swaps the steps to get dispatch instead.
        flow.steps = {{"fm", {"fm1"}}, {"trade", {"me"}}};
        u.workFlows[kFlow] = flow;
    }

    // The order of the users matters: the first one originated the instruction and the last one
    // holds it now. So {"fm1", "me"} reads as started by fm1 and now with "me", while {"me"} is
    // both at once. The single line has a target of 1000, which the frozen-volume test counts
    // against.
    COrderCommandPtr command(int status, const std::vector<std::string>& users) {
        COrderCommandPtr c = makeCommand(9, TRADER_TYPE_STOCK, {makeParam(m_account, "SH", "600000", 1000)}, status);
        c->m_vUsers = users;
        c->m_nWorkFlowID = kFlow;
        c->m_nTerminalType = 2;
        c->m_bServerRun = false;
        return c;
    }

    // Keeps the order of the buttons, so the comparisons below check their sequence as well as
    // their presence.
    static std::vector<int> ids(const std::vector<RowButton>& buttons) {
        std::vector<int> out;
        for (const RowButton& b : buttons) out.push_back(b.id);
        return out;
    }

    // SetUp and the tests edit the configuration through the reference it hands out, and the rules
    // are called with that same object.
    bbtest::UserScope m_user;
    CAccountInfoPtr m_account = testkit::makeAccountInfo(BROKER_TYPE_STOCK, "1");
};

TEST_F(CommandRulesTest, FilterShowsTheUsersOwnInstructionsByStatus) {
    struct Case {
        int status;
        bool all, running, completed, canceled;
    } cases[] = {
        {COMMAND_PENDING, true, true, false, false},  {COMMAND_WAITING, true, true, false, false},
        {COMMAND_RUNNING, true, true, false, false},  {COMMAND_REJECTED, true, false, false, false},
        {COMMAND_IN_FLOW, true, false, false, false}, {COMMAND_COMPLETED, true, false, true, false},
        {COMMAND_CANCELED, true, false, false, true},
    };
    // Pending, waiting and running instructions share the running filter. Rejected ones and those
    // still in the flow appear under FILTER_ALL alone, so the three narrower filters together do
    // not cover the whole list.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.status);
        COrderCommandPtr c = command(k.status, {"fm1", "me"});
        EXPECT_EQ(k.all, KQ::isCommandShouldShow(c, TRADER_TYPE_ALL, "me", KQ::FILTER_ALL));
        EXPECT_EQ(k.running, KQ::isCommandShouldShow(c, TRADER_TYPE_ALL, "me", KQ::FILTER_RUNNING));
        EXPECT_EQ(k.completed, KQ::isCommandShouldShow(c, TRADER_TYPE_ALL, "me", KQ::FILTER_COMPLETED));
        EXPECT_EQ(k.canceled, KQ::isCommandShouldShow(c, TRADER_TYPE_ALL, "me", KQ::FILTER_CANCELED));
    }
    // Three refusals under FILTER_ALL, so the status cannot be the cause: the user is not among
    // the instruction's users, the trade type differs, and the pointer is null.
    EXPECT_FALSE(KQ::isCommandShouldShow(command(COMMAND_WAITING, {"fm1"}), TRADER_TYPE_ALL, "me", KQ::FILTER_ALL));
    EXPECT_FALSE(KQ::isCommandShouldShow(command(COMMAND_WAITING, {"me"}), TRADER_TYPE_FUTURE, "me", KQ::FILTER_ALL));
    EXPECT_FALSE(KQ::isCommandShouldShow(COrderCommandPtr(), TRADER_TYPE_ALL, "me", KQ::FILTER_ALL));
}

TEST_F(CommandRulesTest, RowButtonsByStatusRoleAndWorkFlow) {
    // A reference to the live configuration: the blocks below build on one another, and moving one
    // changes the role or the steps the next one sees.
    KQ::CUserConfig& u = m_user.user();
    // Waiting, last user and operator: execute; role 100 may reject, so no cancel.
    EXPECT_EQ((std::vector<int>{KQ::BUTTON_EXECUTE, KQ::BUTTON_REJECT}),
              ids(KQ::rowButtons(command(COMMAND_WAITING, {"fm1", "me"}), u)));
    // Not the operator: dispatch instead of execute.
    u.workFlows[kFlow].steps = {{"trade", {"me"}}, {"risk", {"risk1"}}};
    // "me" now operates the first step and risk1 the one after it, so the instruction still has
    // somewhere to go.
    EXPECT_EQ((std::vector<int>{KQ::BUTTON_DISPATCH, KQ::BUTTON_REJECT}),
              ids(KQ::rowButtons(command(COMMAND_WAITING, {"me"}), u)));
    // Role 200: no reject, so a cancel.
    u.workFlows[kFlow].steps = {{"fm", {"fm1"}}, {"trade", {"me"}}};
    // The steps were put back first, so the role is the only difference from the first case of
    // this test.
    u.roleCode = KQ::ROLE_200;
    EXPECT_EQ((std::vector<int>{KQ::BUTTON_EXECUTE, KQ::BUTTON_CANCEL}),
              ids(KQ::rowButtons(command(COMMAND_WAITING, {"fm1", "me"}), u)));
    // Pending: cancel by the originator only.
    EXPECT_EQ((std::vector<int>{KQ::BUTTON_CANCEL}), ids(KQ::rowButtons(command(COMMAND_PENDING, {"me"}), u)));
    // "me" still holds this instruction, but fm1 comes first in the user list and so is the
    // originator; the cancel button goes and the row has none left.
    EXPECT_TRUE(KQ::rowButtons(command(COMMAND_PENDING, {"fm1", "me"}), u).empty());
    EXPECT_TRUE(KQ::rowButtons(command(COMMAND_COMPLETED, {"me"}), u).empty());
    // The execute text: "执行" for the execute roles, "下单" otherwise.
    EXPECT_EQ(QString::fromUtf8("下单"), KQ::rowButtons(command(COMMAND_WAITING, {"fm1", "me"}), u)[0].text);
    // Only the role changes between the two text checks. Index 0 relies on execute being the first
    // button of the row, as the id lists above show.
    u.roleCode = KQ::ROLE_90;
    EXPECT_EQ(QString::fromUtf8("执行"), KQ::rowButtons(command(COMMAND_WAITING, {"fm1", "me"}), u)[0].text);
}

// The target is 1000 and the comparison allows half a unit. At 999.4 a volume of 0.6 is left and
// the button stays; at 999.5 only 0.5 is left and it goes.
TEST_F(CommandRulesTest, RunningExecuteButtonGoesOnceTheFrozenVolumeReachesTheTarget) {
    KQ::CUserConfig& u = m_user.user();
    COrderCommandPtr c = command(COMMAND_RUNNING, {"fm1", "me"});
    c->m_stockParams[0]->m_dFrozenNum = 999.4;
    EXPECT_EQ((std::vector<int>{KQ::BUTTON_EXECUTE}), ids(KQ::rowButtons(c, u)));
    c->m_stockParams[0]->m_dFrozenNum = 999.5;
    EXPECT_EQ((std::vector<int>{}), ids(KQ::rowButtons(c, u)));
    // Role 200 may cancel a running instruction it did not start.
    u.roleCode = KQ::ROLE_200;
    EXPECT_EQ((std::vector<int>{KQ::BUTTON_CANCEL}), ids(KQ::rowButtons(c, u)));
}

// A stricter rule than the toolbar's: the key must be there and non-zero. A value of 0, a missing
// key and a null userInfo all refuse, whereas panelPermissions keeps the role's flag when the key
// is missing.
TEST_F(CommandRulesTest, CancelPermissionFailsClosed) {
    KQ::CUserConfig& u = m_user.user();
    u.roleCode = KQ::ROLE_200;
    // Pending and originated by "me", so with the permission this row would have its cancel
    // button; the empty button list further down is therefore due to the permission alone.
    const COrderCommandPtr c = command(COMMAND_PENDING, {"me"});
    EXPECT_TRUE(KQ::mayCancelRows(u));
    u.userInfo->permissions["revokecmd"] = 0;
    EXPECT_FALSE(KQ::mayCancelRows(u));
    u.userInfo->permissions.clear();
    EXPECT_FALSE(KQ::mayCancelRows(u));
    EXPECT_TRUE(KQ::rowButtons(c, u).empty());
    // Comes last because the steps before it write through userInfo.
    u.userInfo.reset();
    EXPECT_FALSE(KQ::mayCancelRows(u));
}

TEST_F(CommandRulesTest, CancelAllTakesOnlyUnfinishedInstructionsAndRejectAllThePerRowRule) {
    KQ::CUserConfig& u = m_user.user();
    u.roleCode = KQ::ROLE_200;
    // Role 200 takes a running instruction whose only user is fm1, yet the finished statuses below
    // are refused even when "me" originated them.
    EXPECT_TRUE(KQ::cancelAllTakes(command(COMMAND_RUNNING, {"fm1"}), u));
    EXPECT_FALSE(KQ::cancelAllTakes(command(COMMAND_COMPLETED, {"fm1"}), u));
    EXPECT_FALSE(KQ::cancelAllTakes(command(COMMAND_CANCELED, {"me"}), u));
    EXPECT_FALSE(KQ::cancelAllTakes(command(COMMAND_REJECTED, {"me"}), u));
    // Role 90 goes by the originator: with {"me", "fm1"} the instruction is taken, with the two
    // users swapped it is not.
    u.roleCode = KQ::ROLE_90;
    EXPECT_TRUE(KQ::cancelAllTakes(command(COMMAND_WAITING, {"me", "fm1"}), u));
    EXPECT_FALSE(KQ::cancelAllTakes(command(COMMAND_WAITING, {"fm1", "me"}), u));

    // Reject looks at the other end of the user list: "me" has to be the last user, and the status
    // has to be waiting, since the same users with a running instruction are refused.
    u.roleCode = KQ::ROLE_500;
    EXPECT_TRUE(KQ::rejectAllTakes(command(COMMAND_WAITING, {"fm1", "me"}), u));
    EXPECT_FALSE(KQ::rejectAllTakes(command(COMMAND_WAITING, {"me", "fm1"}), u));
    EXPECT_FALSE(KQ::rejectAllTakes(command(COMMAND_RUNNING, {"fm1", "me"}), u));
}

TEST_F(CommandRulesTest, PanelFlagsFromRoleAndPermissions) {
    KQ::CUserConfig& u = m_user.user();
    struct Case {
        int role;
        bool autoAccept, cancel, reject;
    } cases[] = {
        {KQ::ROLE_80, true, false, true},   {KQ::ROLE_90, false, true, false},  {KQ::ROLE_100, false, true, false},
        {KQ::ROLE_101, true, false, true},  {KQ::ROLE_200, true, true, false},  {KQ::ROLE_400, false, false, true},
        {KQ::ROLE_500, false, false, true}, {1, false, false, false},
    };
    // The table runs with the cancel permission set and no entry for automatic execution, so it
    // shows the flags that come from the role. Role 1 stands for a role without any of the three.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.role);
        u.roleCode = k.role;
        const KQ::PanelPermissions p = KQ::panelPermissions(u, false);
        EXPECT_EQ(k.autoAccept, p.autoAccept);
        EXPECT_EQ(k.cancel, p.cancel);
        EXPECT_EQ(k.reject, p.reject);
    }
    u.roleCode = KQ::ROLE_200;
    // Role 200 has automatic acceptance in the table above, so here the second argument alone
    // switches it off.
    EXPECT_FALSE(KQ::panelPermissions(u, true).autoAccept);
    // A key that is present with 0 overrides the role: both flags were true for role 200 in the
    // table.
    u.userInfo->permissions["revokecmd"] = 0;
    u.userInfo->permissions["autoexecution"] = 0;
    EXPECT_FALSE(KQ::panelPermissions(u, false).cancel);
    EXPECT_FALSE(KQ::panelPermissions(u, false).autoAccept);
    // A missing key leaves the role's flag.
    u.userInfo->permissions.clear();
    EXPECT_TRUE(KQ::panelPermissions(u, false).cancel);
}

// The target is the sum over the parameter lines, 60 + 50 = 110. With 100 dealt a running
// instruction is unfinished, with 110 it is finished.
TEST_F(CommandRulesTest, FinishedUnlessWaitingOrRunningWithVolumeLeft) {
    COrderCommandPtr c = makeCommand(1, TRADER_TYPE_STOCK,
                                     {makeParam(m_account, "SH", "600000", 60), makeParam(m_account, "SH", "600000", 50)},
                                     COMMAND_RUNNING);
    c->m_dDeltNum = 100;
    EXPECT_FALSE(KQ::commandFinished(c));
    c->m_dDeltNum = 110;
    EXPECT_TRUE(KQ::commandFinished(c));
    // The dealt volume goes back below the target, so from here on the status alone decides the
    // result.
    c->m_dDeltNum = 100;
    c->m_eStatus = COMMAND_COMPLETED;
    EXPECT_TRUE(KQ::commandFinished(c));
    // Kept as the panel has it: a pending instruction counts as finished.
    c->m_eStatus = COMMAND_PENDING;
    EXPECT_TRUE(KQ::commandFinished(c));
}

TEST_F(CommandRulesTest, SourceColumnAndDetailLink) {
    // The source splits at four underscores. Three parts give the second and third joined by a
    // colon, two parts come back as they stand, and an empty source gives a dash.
    EXPECT_EQ("10.0.0.8:6001", KQ::ipSourceText("desk____10.0.0.8____6001").toStdString());
    EXPECT_EQ("desk____10.0.0.8", KQ::ipSourceText("desk____10.0.0.8").toStdString());
    EXPECT_EQ("-", KQ::ipSourceText("").toStdString());
    COrderCommandPtr c = command(COMMAND_WAITING, {"me"});
    EXPECT_EQ("1", KQ::detailLinkText(c).toStdString());
    c->m_eTradeType = TRADER_TYPE_FUTURE;
    c->m_eZwHedgeType = ZW_HEDGE_PAIR_BOTH;
    // A second parameter line is added to what is now a hedge pair, and the link text still has to
    // read 1.
    c->m_stockParams.push_back(c->m_stockParams[0]);
    EXPECT_EQ("1", KQ::detailLinkText(c).toStdString());
    EXPECT_TRUE(KQ::seesSubmittedOrders(KQ::ROLE_91));
    EXPECT_FALSE(KQ::seesSubmittedOrders(KQ::ROLE_100));
}

}  // namespace
}  // namespace zavodurez
