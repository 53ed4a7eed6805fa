#include "Briefboard/data/CommandRules.h"

#include <algorithm>
#include <initializer_list>

#include "Briefboard/data/CommandList.h"
#include "Briefboard/data/CommandRow.h"
#include "Briefboard/data/PanelLog.h"
#include "Dealcore/base/data/helpers/orders/COrderCommandHelper.h"
#include "Dealcore/base/data/rules/DoubleCompare.h"
#include "recstore/RecordCodes.h"
#include "recstore/RecordConstants.h"
#include "recstore/RecordEnums.h"
#include "toolbox/StringUtil.h"

namespace KQ {

using namespace zavodurez;

namespace {

const char* const kPermissionRevoke = "revokecmd";
const char* const kPermissionAutoExecution = "autoexecution";
const char* const kShowFn = "KQ::CCommandsTableWidget::isCommandShouldShow";
// The volume a waiting or running instruction may still lack and count as finished.
const double kFinishedTolerance = 0.00001;
const int kTerminalClient = 2;
const int kTerminalApi = 6;

bool roleIn(int role, std::initializer_list<int> roles) {
    return std::find(roles.begin(), roles.end(), role) != roles.end();
}

QString firstUser(const COrderCommand& c) {
    return c.m_vUsers.empty() ? QString() : QString::fromStdString(c.m_vUsers.front());
}

QString lastUser(const COrderCommand& c) {
    return c.m_vUsers.empty() ? QString() : QString::fromStdString(c.m_vUsers.back());
}

// A permission of the user information: absent (-1), denied (0) or granted.
int permission(const CUserConfig& user, const char* name) {
    std::shared_ptr<CUserInfo> info = user.getUserInfo();
    if (!info) return -1;
    auto it = info->permissions.find(name);
    if (it == info->permissions.end()) return -1;
    return it->second != 0 ? 1 : 0;
}

double frozenSum(const COrderCommand& c) {
    double sum = 0;
    for (const CCodeOrderParamPtr& p : c.m_stockParams)
        if (p && isUsableAmount(p->m_dFrozenNum)) sum += p->m_dFrozenNum;
    return sum;
}

long long targetSum(const COrderCommand& c) {
    long long sum = 0;
    for (const CCodeOrderParamPtr& p : c.m_stockParams)
        if (p) sum += p->m_nNum;
    return sum;
}

QString executeText(const COrderCommand& c, int role) {
    const bool executeRole = c.m_eStatus == COMMAND_WAITING ? roleIn(role, {ROLE_80, ROLE_90, ROLE_91, ROLE_400})
                                                            : roleIn(role, {ROLE_90, ROLE_91, ROLE_100, ROLE_400});
    const bool execute = c.m_eStopLossType != STOP_LOSS_NONE || c.m_eTradeType == TRADER_TYPE_BASKET || executeRole;
    return execute ? QString::fromUtf8("执行") : QString::fromUtf8("下单");
}

}  // namespace

bool passesTraderType(const COrderCommandPtr& command, int widgetTraderType) {
    return command && (widgetTraderType == TRADER_TYPE_ALL || widgetTraderType == command->m_eTradeType);
}

bool isUserOfCommand(const COrderCommandPtr& command, const QString& userName) {
    if (!command) return false;
    const std::string me = userName.toStdString();
    return std::find(command->m_vUsers.begin(), command->m_vUsers.end(), me) != command->m_vUsers.end();
}

bool isCommandShouldShow(const COrderCommandPtr& command, int widgetTraderType, const QString& userName,
                         int statusFilter, const void* logSelf) {
    if (!command) {
        BB_OBJ_LOG(::utils::LOG_LEVEL_DEBUG, logSelf, kShowFn, boost::format("command is null, do not show."));
        return false;
    }
    if (!passesTraderType(command, widgetTraderType)) {
        BB_OBJ_LOG(::utils::LOG_LEVEL_DEBUG, logSelf, kShowFn,
                   boost::format("[cmd|%1%] [local|%2%] cmd trade type %3% != my trade type %4%, do not show") %
                       command->m_nID % command->m_nLocalID % command->m_eTradeType % widgetTraderType);
        return false;
    }
    if (!isUserOfCommand(command, userName)) {
        BB_OBJ_LOG(::utils::LOG_LEVEL_DEBUG, logSelf, kShowFn,
                   boost::format("[cmd|%1%] [local|%2%] i am not in cmd users, do not show") % command->m_nID %
                       command->m_nLocalID);
        return false;
    }
    switch (statusFilter) {
    case FILTER_ALL:
        return true;
    case FILTER_RUNNING:
        return command->m_eStatus == COMMAND_PENDING || command->m_eStatus == COMMAND_WAITING ||
               command->m_eStatus == COMMAND_RUNNING;
    case FILTER_COMPLETED:
        return command->m_eStatus == COMMAND_COMPLETED;
    case FILTER_CANCELED:
        return command->m_eStatus == COMMAND_CANCELED;
    default:
        return false;
    }
}

bool mayCancelRows(const CUserConfig& user) { return permission(user, kPermissionRevoke) > 0; }

bool mayReject(const COrderCommandPtr& command, const CUserConfig& user) {
    if (!command || lastUser(*command) != user.userName) return false;
    if (user.roleCode == ROLE_200) return false;
    return !(roleIn(user.roleCode, {ROLE_90, ROLE_80, ROLE_91}) && command->m_eStopLossType == STOP_LOSS_NONE);
}

std::vector<RowButton> rowButtons(const COrderCommandPtr& command, const CUserConfig& user) {
    std::vector<RowButton> buttons;
    if (!command) return buttons;
    const COrderCommand& c = *command;
    const QString& me = user.userName;
    const bool mayCancel = mayCancelRows(user);
    const bool isOperator = user.isOperator(command);
    const int role = user.roleCode;
    const RowButton cancel{BUTTON_CANCEL, QString::fromUtf8("撤销"), BUTTON_STYLE_WARNING};
    switch (c.m_eStatus) {
    case COMMAND_PENDING:
        if (mayCancel && firstUser(c) == me) buttons.push_back(cancel);
        break;
    case COMMAND_WAITING: {
        const bool last = lastUser(c) == me;
        if (last && isOperator && !(c.m_nTerminalType == kTerminalClient && c.m_bServerRun))
            buttons.push_back(RowButton{BUTTON_EXECUTE, executeText(c, role), BUTTON_STYLE_NORMAL});
        if (last && !isOperator) buttons.push_back(RowButton{BUTTON_DISPATCH, QString::fromUtf8("分派"), BUTTON_STYLE_NORMAL});
        const bool reject = mayReject(command, user);
        if (reject) buttons.push_back(RowButton{BUTTON_REJECT, QString::fromUtf8("驳回"), BUTTON_STYLE_WARNING});
        if (mayCancel && isUserOfCommand(command, me) && !reject) buttons.push_back(cancel);
        break;
    }
    case COMMAND_RUNNING: {
        const bool mine = (role == ROLE_100 && QString::fromStdString(c.m_executer) == me) || lastUser(c) == me;
        const bool volumeLeft = targetSum(c) > roundVolume(frozenSum(c));
        const bool hedgeFirst = c.m_eTradeType == TRADER_TYPE_FUTURE && c.m_eZwHedgeType == ZW_HEDGE_PAIR_FIRST;
        if (mine && isOperator && volumeLeft && !hedgeFirst && c.m_nTerminalType != kTerminalApi)
            buttons.push_back(RowButton{BUTTON_EXECUTE, executeText(c, role), BUTTON_STYLE_NORMAL});
        const bool cancelRole =
            (firstUser(c) == me && roleIn(role, {ROLE_80, ROLE_90, ROLE_91, ROLE_100, ROLE_101, ROLE_400, ROLE_500})) ||
            role == ROLE_200;
        if (mayCancel && cancelRole) buttons.push_back(cancel);
        break;
    }
    default:
        break;
    }
    return buttons;
}

bool cancelAllTakes(const COrderCommandPtr& command, const CUserConfig& user) {
    if (!command || COrderCommandHelper::isEnd(command->m_eStatus)) return false;
    return firstUser(*command) == user.userName || user.roleCode == ROLE_200;
}

bool rejectAllTakes(const COrderCommandPtr& command, const CUserConfig& user) {
    return command && command->m_eStatus == COMMAND_WAITING && mayReject(command, user);
}

bool executesOnServer(const COrderCommandPtr& command, int roleCode) {
    if (!command) return false;
    const COrderCommand& c = *command;
    if (c.m_eStopLossType != STOP_LOSS_NONE || c.m_eTradeType == TRADER_TYPE_BASKET) return true;
    if (roleIn(roleCode, {ROLE_90, ROLE_91, ROLE_500, ROLE_400, ROLE_80, ROLE_100})) return true;
    if (c.m_stockParams.size() > 1) return true;
    if (c.m_stockParams.size() == 1 && c.m_stockParams.front()) {
        const int op = c.m_stockParams.front()->m_eOperationType;
        if (op == OPT_FUND_SUBSCRIBE || op == OPT_FUND_REDEMPTION || op == OPT_FUND_MERGE || op == OPT_FUND_SPLIT) return true;
    }
    return c.m_nTemplateNo != INVALID_INT && c.m_nTemplateNo >= 0 && !c.m_strTemplateName.empty() &&
           c.m_eTradeType != TRADER_TYPE_BASKET && c.m_eZwHedgeType != ZW_HEDGE_PAIR_BOTH;
}

bool seesSubmittedOrders(int roleCode) { return roleIn(roleCode, {ROLE_200, ROLE_90, ROLE_91}); }

bool commandFinished(const COrderCommandPtr& command) {
    if (!command) return true;
    if (command->m_eStatus != COMMAND_WAITING && command->m_eStatus != COMMAND_RUNNING) return true;
    return !(command->m_dDeltNum - static_cast<double>(targetSum(*command)) < -kFinishedTolerance);
}

QString ipSourceText(const std::string& sessionTag) {
    QString text;
    // Empty parts count: "a____b____" has three.
    std::vector<std::string> parts;
    size_t from = 0;
    for (;;) {
        const size_t at = sessionTag.find(utils::KEY_SPLITTER, from);
        parts.push_back(sessionTag.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos) break;
        from = at + utils::KEY_SPLITTER.size();
    }
    if (parts.size() > 2)
        text = QString::fromStdString(parts[1]) + ":" + QString::fromStdString(parts[2]);
    else
        text = QString::fromStdString(sessionTag);
    return text.isEmpty() ? QStringLiteral("-") : text;
}

QString detailLinkText(const COrderCommandPtr& command) {
    if (!command) return QString();
    return isFuturesHedgePair(command) ? QStringLiteral("1") : QString::number(command->m_stockParams.size());
}

PanelPermissions panelPermissions(const CUserConfig& user, bool autoAcceptForbidden) {
    PanelPermissions p;
    const int role = user.roleCode;
    p.autoAccept = roleIn(role, {ROLE_80, ROLE_101, ROLE_102, ROLE_200}) && !autoAcceptForbidden;
    if (p.autoAccept && permission(user, kPermissionAutoExecution) == 0) p.autoAccept = false;
    p.cancel = roleIn(role, {ROLE_90, ROLE_91, ROLE_100, ROLE_200});
    if (p.cancel && permission(user, kPermissionRevoke) == 0) p.cancel = false;
    p.reject = roleIn(role, {ROLE_80, ROLE_101, ROLE_102, ROLE_400, ROLE_500});
    return p;
}

QString historyOperationText(int operation) {
    switch (operation) {
    case COMMAND_OP_ORDER: return QString::fromUtf8("下单");
    case COMMAND_OP_DISPATCH: return QString::fromUtf8("分派");
    case COMMAND_OP_REJECT: return QString::fromUtf8("驳回");
    case COMMAND_OP_EXECUTE: return QString::fromUtf8("执行");
    case COMMAND_OP_CANCEL: return QString::fromUtf8("撤销");
    default: return QString();
    }
}

}  // namespace KQ
