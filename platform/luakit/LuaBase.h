#pragma once
// Base and mathematics helpers for scripts.
//   initBase: luaLog(level, text) with the script log levels (1 debug .. 5 fatal) to the
//             standard log; stockKey(market, code), the instrument key.
//   init_Math: roundTo(value, step) and floorTo(value, step), a value on a step's grid (a
//             step that is not above 0 leaves the value as it is).
#include "luakit/LuaHeaders.h"

namespace luakit {

// Script log levels, as the rule-check scripts name them (LLV_DEBUG .. LLV_FATAL).
enum ELuaLogLevel { LLV_DEBUG = 1, LLV_INFO = 2, LLV_WARN = 3, LLV_ERROR = 4, LLV_FATAL = 5 };

bool initBase(lua_State* L);
bool init_Math(lua_State* L);

}  // namespace luakit
