#pragma once
// Log lines of the panels: "[" object address "] [" qualified function "] " text, or
// "[" function "] " text from a free function, on the standard logger. The macros gate first.
#include <boost/format.hpp>

#include "toolbox/LogCenter.h"

#define PANEL_OBJ_LOG(level, self, function, fmtExpr)                                                     \
    YV_LOG(::utils::LOGGER_STD, (level),                                                                \
           boost::format("[%1%] [%2%] %3%") % static_cast<const void*>(self) % (function) % (fmtExpr))
#define PANEL_FN_LOG(level, function, fmtExpr) \
    YV_LOG(::utils::LOGGER_STD, (level), boost::format("[%1%] %2%") % (function) % (fmtExpr))
