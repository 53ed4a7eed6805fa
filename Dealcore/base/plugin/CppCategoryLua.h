#pragma once
// How the category engine's units call the script of its Lua state (included by the engine's
// own sources only).
#include "Dealcore/base/scriptbridge/LuaCallGuard.h"
#include "Dealcore/base/plugin/CppCategory.h"

namespace zavodurez {

template <class Result, class... Args>
bool CppCategory::callLua(const char* function, Result& result, const char* name, const Args&... args) const {
    Lock lock(m_mutexLua);
    if (!m_luaState) return false;
    lua_State* L = m_luaState;
    return guardedLuaCall(this, function, L, [&]() { result = luabind::call_function<Result>(L, name, args...); });
}

template <class... Args>
bool CppCategory::callLuaVoid(const char* function, const char* name, const Args&... args) const {
    Lock lock(m_mutexLua);
    if (!m_luaState) return false;
    lua_State* L = m_luaState;
    return guardedLuaCall(this, function, L, [&]() { luabind::call_function<void>(L, name, args...); });
}

// Info and error lines of the engine, prefixed with its address and the function.
#define ZW_CATEGORY_LOG(level, function, fmtExpr)                                        \
    do {                                                                                 \
        if (::utils::logOn(::utils::LOGGER_STD, (level)))                                \
            ::zavodurez::logCategoryLine((level), this, (function), ::utils::formatText(fmtExpr)); \
    } while (0)

}  // namespace zavodurez
