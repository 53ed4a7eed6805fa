#pragma once
// A scratch installation for task scripts: bin/ as the program directory and luaScripts/ beside
// it; scripts are written into luaScripts/task/ and named as the task records name them. It
// holds task/run.lua, the script the task kit's records name: a callback script that starts
// and leaves its task to the test.
#include <fstream>
#include <string>

#include <boost/filesystem.hpp>

#include "Dealcore/base/scriptbridge/LuaScripts.h"
#include "support/ScratchDir.h"

namespace zavodurez {
namespace scripttest {

class ScriptInstallation {
public:
    ScriptInstallation() : m_dir("script-install") {
        boost::filesystem::create_directories(m_dir.root() / "bin");
        boost::filesystem::create_directories(m_dir.root() / "luaScripts" / "task");
        setProgramDirectory((m_dir.root() / "bin").string());
        write("run.lua", "function init(params) end");
    }
    ~ScriptInstallation() { setProgramDirectory(""); }

    // Writes luaScripts/task/<name> and returns the name a task record gives it.
    std::string write(const std::string& name, const std::string& text) const {
        std::ofstream((m_dir.root() / "luaScripts" / "task" / name).string()) << text;
        return "task/" + name;
    }
    const testsupport::ScratchDir& dir() const { return m_dir; }

private:
    testsupport::ScratchDir m_dir;
};

}  // namespace scripttest
}  // namespace zavodurez
