/*
 * Gives scripts a leveled log call, the instrument key and two grid-rounding functions, registered
 * as Lua globals by the two init functions.
 */
#include "luakit/LuaBase.h"

#include <cmath>
#include <string>

#include "toolbox/LogCenter.h"
#include "toolbox/StringUtil.h"

namespace luakit {

namespace {

// LLV_ERROR has no case of its own: it takes the default together with unknown numbers, so a
// script level of 0 or 9 is logged as an error.
int toLogLevel(int scriptLevel) {
    switch (scriptLevel) {
        case LLV_DEBUG: return utils::LOG_LEVEL_DEBUG;
        case LLV_INFO: return utils::LOG_LEVEL_INFO;
        case LLV_WARN: return utils::LOG_LEVEL_WARN;
        case LLV_FATAL: return utils::LOG_LEVEL_FATAL;
        default: return utils::LOG_LEVEL_ERROR;
    }
}

void luaLog(int level, const std::string& text) {
    const int logLevel = toLogLevel(level);
    if (utils::logOn(utils::LOGGER_STD, logLevel)) utils::writeLog(utils::LOGGER_STD, logLevel, text);
}

// Halves go away from zero. roundTo(8, 5) is round(1.6) * 5 = 10, and roundTo(7, 5) is 5.
double roundTo(double value, double step) { return step > 0 ? std::round(value / step) * step : value; }
// Goes down for negative values too: floorTo(-7, 5) is floor(-1.4) * 5 = -10.
double floorTo(double value, double step) { return step > 0 ? std::floor(value / step) * step : value; }

}  // namespace

bool initBase(lua_State* L) {
    luabind::module(L)[luabind::def("luaLog", &luaLog), luabind::def("stockKey", &utils::zwStockKey)];
    return true;
}

bool init_Math(lua_State* L) {
    luabind::module(L)[luabind::def("roundTo", &roundTo), luabind::def("floorTo", &floorTo)];
    return true;
}

}  // namespace luakit
