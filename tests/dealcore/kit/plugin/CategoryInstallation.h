#pragma once
// A scratch installation for the category tests: a program directory whose "../config" and
// "../luaScripts/risk" hold the test category scripts, fixture tables the scripts answer
// from, and the calls the scripts record. Set up per test; the category singletons are
// released and the program directory restored when it goes.
#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <boost/algorithm/string/split.hpp>
#include <boost/filesystem.hpp>

#include "Dealcore/base/scriptbridge/LuaScripts.h"
#include "Dealcore/base/plugin/CppCategory.h"
#include "Dealcore/base/plugin/LuaCategory.h"
#include "toolbox/Singleton.h"

namespace zavodurez {
namespace testkit {

class CategoryInstallation {
public:
    CategoryInstallation() {
        char pattern[] = "/tmp/ts_category_XXXXXX";
        m_root = mkdtemp(pattern);
        namespace fs = boost::filesystem;
        fs::create_directories(m_root + "/bin");
        fs::create_directories(m_root + "/config");
        fs::create_directories(m_root + "/luaScripts/risk");
        const std::string source = TS_CATEGORY_SCRIPTS_DIR;
        for (const char* file : {"/config/configForRiskControl.lua", "/config/config.lua",
                                 "/luaScripts/risk/luaCategoryID.lua"})
            fs::copy_file(source + file, m_root + file);
        setProgramDirectory(m_root + "/bin");
        utils::CSingletonT<CppCategory>::release();
        utils::CSingletonT<LuaCategory>::release();
    }
    ~CategoryInstallation() {
        utils::CSingletonT<CppCategory>::release();
        utils::CSingletonT<LuaCategory>::release();
        setProgramDirectory("");
        boost::system::error_code ec;
        boost::filesystem::remove_all(m_root, ec);
    }

    // Lua source run by the risk-control harness before it defines its functions.
    void riskControlFixture(const std::string& lua) { write("/config/rc_fixture.lua", lua); }
    void tradingServiceFixture(const std::string& lua) { write("/config/ts_fixture.lua", lua); }
    void luaCategoryFixture(const std::string& lua) { write("/luaScripts/risk/lua_fixture.lua", lua); }
    // Replaces a script of the installation.
    void script(const std::string& relative, const std::string& lua) { write("/" + relative, lua); }

    // The recorded calls of the risk-control harness (or of the Lua category script), each
    // split into name and arguments.
    std::vector<std::vector<std::string> > riskControlCalls() const { return calls("/config/calls.log"); }
    std::vector<std::vector<std::string> > luaCategoryCalls() const { return calls("/luaScripts/risk/calls.log"); }
    // Names of the recorded calls, in order.
    static std::vector<std::string> names(const std::vector<std::vector<std::string> >& calls) {
        std::vector<std::string> out;
        for (const auto& call : calls) out.push_back(call.front());
        return out;
    }
    void clearCalls() {
        write("/config/calls.log", "");
        write("/luaScripts/risk/calls.log", "");
    }
    const std::string& root() const { return m_root; }

private:
    void write(const std::string& relative, const std::string& text) {
        std::ofstream out(m_root + relative, std::ios::trunc);
        out << text;
    }
    std::vector<std::vector<std::string> > calls(const std::string& relative) const {
        std::ifstream in(m_root + relative);
        std::vector<std::vector<std::string> > out;
        for (std::string line; std::getline(in, line);) {
            std::vector<std::string> parts;
            boost::algorithm::split(parts, line, [](char c) { return c == '\t'; });
            out.push_back(parts);
        }
        return out;
    }

    std::string m_root;
};

}  // namespace testkit
}  // namespace zavodurez
