#pragma once
// Log lines of the instruction panel, in the panels' form (deskclient/PanelLog.h).
#include "deskclient/PanelLog.h"

#define BB_OBJ_LOG(level, self, function, fmtExpr) PANEL_OBJ_LOG(level, self, function, fmtExpr)
#define BB_FN_LOG(level, function, fmtExpr) PANEL_FN_LOG(level, function, fmtExpr)
