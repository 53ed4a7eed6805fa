/*
 * Finds script files from the program directory and runs one into a state. The directory is either
 * the override in g_programDirectory or the executable's own folder, and the path functions ask
 * for it again on each call, so a changed override takes effect at once. taskScriptPath also
 * confines a name to the script directory, which installationPath does not do.
 */
#include "Dealcore/base/scriptbridge/LuaScripts.h"

#include <mutex>

#include <boost/filesystem.hpp>

namespace zavodurez {

namespace {

// Task scripts live in this folder of the installation, beside the program folder.
const char* const kScriptDirectory = "luaScripts";

std::mutex g_dirMutex;
std::string g_programDirectory;  // guarded by g_dirMutex; "" = the executable's folder

// Falls back to ".", the working directory, when the link cannot be read, for example where /proc
// is not mounted.
std::string executableDirectory() {
    boost::system::error_code ec;
    boost::filesystem::path exe = boost::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty()) return ".";
    return exe.parent_path().string();
}

}  // namespace

std::string programDirectory() {
    {
        std::lock_guard<std::mutex> lock(g_dirMutex);
        if (!g_programDirectory.empty()) return g_programDirectory;
    }
    return executableDirectory();
}

void setProgramDirectory(const std::string& dir) {
    std::lock_guard<std::mutex> lock(g_dirMutex);
    g_programDirectory = dir;
}

// Works on the text of the path and follows no links. With the program directory /opt/app/bin,
// "../config/config.lua" gives /opt/app/config/config.lua; an absolute path is only normalised.
std::string installationPath(const std::string& relative) {
    boost::filesystem::path p(relative);
    if (p.is_absolute()) return p.lexically_normal().string();
    return (boost::filesystem::path(programDirectory()) / p).lexically_normal().string();
}

bool taskScriptPath(const std::string& script, std::string& path, std::string& error) {
    namespace fs = boost::filesystem;
    const fs::path name(script);
    if (script.empty() || name.is_absolute()) {
        error = "script \"" + script + "\" is not a name under the installation's script directory";
        return false;
    }
    boost::system::error_code ec;
    const fs::path program(programDirectory());
    // weakly_canonical resolves links in the part that exists and normalises the rest, so a
    // missing file still gets a path to compare.
    const fs::path root = fs::weakly_canonical(program / ".." / kScriptDirectory, ec);
    const fs::path file = ec ? fs::path() : fs::weakly_canonical(root / name, ec);
    if (ec) {
        error = "script \"" + script + "\" cannot be resolved: " + ec.message();
        return false;
    }
    // The resolved file must have the resolved root as a leading part.
    auto r = root.begin();
    auto f = file.begin();
    // Compares whole path components, not characters: /opt/app/luaScripts2/a.lua begins with the
    // text /opt/app/luaScripts but differs at the component "luaScripts2".
    for (; r != root.end(); ++r, ++f)
        if (f == file.end() || *r != *f) break;
    // The second condition refuses the root itself, which the name "." resolves to when the
    // directory exists.
    if (r != root.end() || f == file.end()) {
        error = "script \"" + script + "\" lies outside the installation's script directory";
        return false;
    }
    path = file.string();
    return true;
}

// lua_isstring accepts numbers too, and lua_tolstring then turns the stack slot itself into a
// string. The length is passed on so that text with embedded zeros is not cut short.
std::string luaStackTopText(lua_State* L) {
    if (!L || lua_gettop(L) == 0) return "";
    size_t len = 0;
    const char* text = lua_isstring(L, -1) ? lua_tolstring(L, -1, &len) : nullptr;
    return text ? std::string(text, len) : std::string();
}

bool runScriptFile(lua_State* L, const std::string& path, std::string& error) {
    const int top = lua_gettop(L);
    if (luaL_loadfile(L, path.c_str()) != 0 || lua_pcall(L, 0, LUA_MULTRET, 0) != 0) {
        error = luaStackTopText(L);
        lua_settop(L, top);
        return false;
    }
    // Drops whatever the chunk returned; what remains of the run is its effects on the state, such
    // as the globals it set.
    lua_settop(L, top);
    return true;
}

}  // namespace zavodurez
