/*
 * Keeps named on/off switches in one map behind a mutex, shared by the whole process.
 */
#include "luakit/LuaModuleCtrl.h"

namespace luakit {

LuaModuleCtrl* LuaModuleCtrl::instance() {
    static LuaModuleCtrl s_instance;
    return &s_instance;
}

bool LuaModuleCtrl::checkModule(const std::vector<std::string>& names) const {
    if (names.size() != 2) return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    // Looked up with find, so asking about an unknown switch adds no entry and answers false.
    auto it = m_switches.find(std::make_pair(names[0], names[1]));
    return it != m_switches.end() && it->second;
}

void LuaModuleCtrl::setModule(const std::string& module, const std::string& name, bool on) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_switches[std::make_pair(module, name)] = on;
}

}  // namespace luakit
