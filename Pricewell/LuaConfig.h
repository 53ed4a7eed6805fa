#pragma once
// The Lua configuration of the quote server: one Lua state over the configuration file,
// whose global functions return INI-like configuration text. Calls are serialised (one mutex),
// so later reloads may come from any thread.
#include <mutex>
#include <string>

struct lua_State;

namespace pricewell {

class LuaConfig {
public:
    LuaConfig() = default;
    ~LuaConfig();
    LuaConfig(const LuaConfig&) = delete;
    LuaConfig& operator=(const LuaConfig&) = delete;

    // Loads and runs the file; false (with a log line) when it cannot be read or fails.
    bool init(const std::string& file);
    // The text the global function returns, called with `param` (when not empty); "" with a log
    // line when there is no such function, it fails or returns no text.
    std::string getConfig(const std::string& function, const std::string& param = std::string());

private:
    std::mutex m_mutex;
    lua_State* m_state = nullptr;
    std::string m_file;
};

}  // namespace pricewell
