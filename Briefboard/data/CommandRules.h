#pragma once
// The panel's rules over instructions and the logged-in user: which instructions a user sees,
// which row buttons an instruction gets, what the batch operations touch, the toolbar's
// permission flags. Display rules only: the server checks every operation again. No widgets.
#include <vector>

#include <QString>

#include "deskclient/ClientServices.h"
#include "recstore/records/COrderCommand.h"

namespace KQ {

// Row buttons.
enum ERowButton { BUTTON_EXECUTE = 0, BUTTON_DISPATCH = 1, BUTTON_REJECT = 2, BUTTON_CANCEL = 3 };
enum EButtonStyle { BUTTON_STYLE_NORMAL = 1, BUTTON_STYLE_WARNING = 3 };

// Status filter of the panel.
enum EStatusFilter { FILTER_ALL = 0, FILTER_RUNNING = 1, FILTER_COMPLETED = 2, FILTER_CANCELED = 3 };

// Targets of the command-status request.
enum ECommandStatusTarget { TARGET_REJECT_ALL = 1, TARGET_CANCEL_ALL = 5 };

// Role codes of the user configuration that the panel tells apart.
struct RowButton {
    int id;
    QString text;
    int style;
    bool operator==(const RowButton& o) const { return id == o.id && text == o.text && style == o.style; }
};

// The trader-type gate: `widgetTraderType` TRADER_TYPE_ALL lets every type through.
bool passesTraderType(const COrderCommandPtr& command, int widgetTraderType);
// Trader type, the user among the instruction's users, then the status filter.
bool isCommandShouldShow(const COrderCommandPtr& command, int widgetTraderType, const QString& userName,
                         int statusFilter, const void* logSelf = nullptr);
bool isUserOfCommand(const COrderCommandPtr& command, const QString& userName);

// The cancel permission of a row: only with user information that grants "revokecmd".
bool mayCancelRows(const CUserConfig& user);
// The reject button's rule: the user is the last user, and the role may reject it.
bool mayReject(const COrderCommandPtr& command, const CUserConfig& user);
std::vector<RowButton> rowButtons(const COrderCommandPtr& command, const CUserConfig& user);

// Cancel-all: the user's own unfinished instructions, and for role 200 every unfinished one.
bool cancelAllTakes(const COrderCommandPtr& command, const CUserConfig& user);
// Reject-all: waiting instructions whose reject button the user would get.
bool rejectAllTakes(const COrderCommandPtr& command, const CUserConfig& user);
// Whether the execute button executes on the server (1020) rather than ordering on the client.
bool executesOnServer(const COrderCommandPtr& command, int roleCode);
// The roles that see the submitted orders and the operators' machine identifiers.
bool seesSubmittedOrders(int roleCode);

// An instruction counts as finished unless it waits or runs with volume still to deal.
bool commandFinished(const COrderCommandPtr& command);

// "address:port" of a session tag of three or more parts, the whole tag otherwise, "-" for none.
QString ipSourceText(const std::string& sessionTag);
// "1" for a futures hedge pair, else the number of parameters.
QString detailLinkText(const COrderCommandPtr& command);

struct PanelPermissions {
    bool autoAccept = false;  // A
    bool cancel = false;      // R
    bool reject = false;      // J
};
// The toolbar's flags from the role code; "autoexecution" and "revokecmd" can only take away.
PanelPermissions panelPermissions(const CUserConfig& user, bool autoAcceptForbidden);

// The text of an operation of the history (-1 place, 0 dispatch, 1 reject, 2 execute, 5 cancel).
QString historyOperationText(int operation);

}  // namespace KQ
