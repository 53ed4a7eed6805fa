#pragma once
// Calls from the category services into their scripts: every failure is caught and logged in
// the services' one form, and the state's stack is put back as it was, so a failed call never
// reaches the caller or leaves values behind. Run under the lock of the state.
#include <exception>
#include <string>
#include <utility>

#include <boost/format.hpp>

#include "Dealcore/base/scriptbridge/LuaHeaders.h"
#include "Dealcore/base/scriptbridge/LuaScripts.h"
#include "toolbox/LogCenter.h"

namespace zavodurez {

// "[<object address>] [<qualified function>] " + message, to "RIRezOver".
inline void logCategoryLine(int level, const void* self, const char* function, const std::string& message) {
    if (!utils::logOn(utils::LOGGER_STD, level)) return;
    utils::writeLog(utils::LOGGER_STD, level,
                    utils::formatText(boost::format("[%1%] [%2%] %3%") % self % function % message));
}

enum class ELuaCallResult { Done, ScriptError, OtherError };

// Runs `call` (which calls into L through luabind) and logs a failure at error level: a script
// error as "execute function run %1%, run script error %2% when luabind" (the binder's
// description and the Lua message, also handed back in `scriptMessage`), anything else as
// "execute function run unknown error when luabind". The stack is put back after a failure.
template <class Call>
ELuaCallResult runGuardedLuaCall(const void* self, const char* function, lua_State* L, Call&& call,
                                 std::string& scriptMessage) {
    const int top = lua_gettop(L);
    ELuaCallResult result = ELuaCallResult::OtherError;
    std::string description;
    try {
        call();
        return ELuaCallResult::Done;
    } catch (const luabind::error& e) {
        result = ELuaCallResult::ScriptError;
        description = e.what();
    } catch (const luabind::cast_failed& e) {
        result = ELuaCallResult::ScriptError;
        description = e.what();
    } catch (...) {
    }
    if (result == ELuaCallResult::ScriptError) {
        scriptMessage = luaStackTopText(L);
        logCategoryLine(utils::LOG_LEVEL_ERROR, self, function,
                        utils::formatText(boost::format("execute function run %1%, run script error %2% when luabind") %
                                          description % scriptMessage));
    } else {
        logCategoryLine(utils::LOG_LEVEL_ERROR, self, function, "execute function run unknown error when luabind");
    }
    lua_settop(L, top);
    return result;
}

// The same, true when the call returned.
template <class Call>
bool guardedLuaCall(const void* self, const char* function, lua_State* L, Call&& call) {
    std::string message;
    return runGuardedLuaCall(self, function, L, std::forward<Call>(call), message) == ELuaCallResult::Done;
}

}  // namespace zavodurez
