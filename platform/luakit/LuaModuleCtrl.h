#pragma once
// Process-wide module switches that the panels and scripts ask: a switch is named by a module
// and a switch name ("mdl_order", "mdl_order_trigger_price"); every switch is off until set.
// Thread-safe.
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace luakit {

class LuaModuleCtrl {
public:
    static LuaModuleCtrl* instance();

    // names: the module, then the switch. False for a list of another length.
    bool checkModule(const std::vector<std::string>& names) const;
    void setModule(const std::string& module, const std::string& name, bool on);

private:
    LuaModuleCtrl() {}

    mutable std::mutex m_mutex;
    std::map<std::pair<std::string, std::string>, bool> m_switches;
};

}  // namespace luakit
