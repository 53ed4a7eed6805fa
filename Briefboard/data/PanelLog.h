#pragma once
// Log lines of the instruction panel: "[" object address "] [" qualified function "] " text, or
// "[" function "] " text from a free function, on the standard logger. The macros gate first.
#include <boost/format.hpp>

#include "toolbox/LogCenter.h"

#define BB_OBJ_LOG(level, self, function, fmtExpr)                                                        \
    YV_LOG(::utils::LOGGER_STD, (level),                                                                \
           boost::format("[%1%] [%2%] %3%") % static_cast<const void*>(self) % (function) % (fmtExpr))
#define BB_FN_LOG(level, function, fmtExpr) \
    YV_LOG(::utils::LOGGER_STD, (level), boost::format("[%1%] %2%") % (function) % (fmtExpr))
