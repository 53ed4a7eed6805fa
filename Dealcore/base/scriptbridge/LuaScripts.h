#pragma once
// Where the installation's scripts are and how one is run into a state. Scripts are named
// relative to the program directory (the folder of the running executable), never to the
// process's working directory, so a host started from anywhere reads its own installation.
#include <string>

#include "Dealcore/DealcoreExport.h"
#include "Dealcore/base/scriptbridge/LuaHeaders.h"

namespace zavodurez {

// Folder of the running executable (/proc/self/exe), or the folder set below. Any thread.
DEALCORE_EXPORT std::string programDirectory();
// Overrides the program directory (tests, relocated installations); "" restores the default.
DEALCORE_EXPORT void setProgramDirectory(const std::string& dir);
// The installation file of a relative name such as "../config/config.lua", normalised.
DEALCORE_EXPORT std::string installationPath(const std::string& relative);

// The file of a task script named relative to the installation's script directory
// ("task/run.lua" is <program directory>/../luaScripts/task/run.lua): true with its path when
// it lies under that directory (links followed);
// false with a message for an empty or absolute name, a ".." that climbs out, or a link that
// leads out. A file that does not exist passes: its loader reports it.
DEALCORE_EXPORT bool taskScriptPath(const std::string& script, std::string& path, std::string& error);

// Text of the value on top of the stack; "" when it has no text form.
std::string luaStackTopText(lua_State* L);

// Loads the file and runs its chunk with no arguments, keeping all its results. On failure
// the Lua message is returned in `error`, the stack is left as it was, and false.
bool runScriptFile(lua_State* L, const std::string& path, std::string& error);

}  // namespace zavodurez
