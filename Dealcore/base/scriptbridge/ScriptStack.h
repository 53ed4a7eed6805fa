#pragma once
// The functions of the tables "data" and "task_helper" read their arguments from the Lua stack:
// the count first, then each argument's exact Lua type, in position order. A failure is raised
// as a Lua error with the script's position in front; nothing of C++ is alive when it is
// raised (the Lua library unwinds with longjmp).
#include <string>

#include "Dealcore/base/scriptbridge/LuaHeaders.h"

namespace zavodurez {
namespace scriptstack {

// Fills `error` and returns false when the check fails.
bool checkCount(lua_State* L, int minimum, std::string& error);
bool checkType(lua_State* L, int position, int luaType, std::string& error);
// A number truncated toward zero, saturated at the ends of int.
int toInt(lua_State* L, int position);
std::string toText(lua_State* L, int position);
// The quote arguments that open a subscription: platform (number), market and code (strings)
// in positions 1 to 3.
bool readQuoteKey(lua_State* L, int& platform, std::string& market, std::string& code, std::string& error);

// Runs the body, which checks, converts and acts, returning false with `error` set when it
// refuses. A cast failure of the binder gives its text, any other exception "unknown error".
// On failure the error message is left on the stack and false returned: the caller then
// returns lua_error(L) with nothing of its own alive.
typedef bool (*Body)(lua_State* L, std::string& error);
bool run(lua_State* L, Body body);

}  // namespace scriptstack
}  // namespace zavodurez
