#pragma once
// A program installation in a scratch directory: bin/, userdata/ and config/, as the daemon and
// the programs it guards expect them, removed with everything in it at the end.
#include <fstream>
#include <map>
#include <string>

#include <boost/filesystem.hpp>

#include "support/ScratchDir.h"
#include "toolbox/XMLConfig.h"

namespace testsupport {

class TempInstall {
public:
    TempInstall() : m_dir("install"), root(m_dir.root()) {
        boost::filesystem::create_directories(root / "bin");
        boost::filesystem::create_directories(root / "userdata");
        boost::filesystem::create_directories(root / "config");
    }
    std::string bin() const { return (root / "bin").string(); }
    std::string userdata() const { return (root / "userdata").string(); }
    std::string config() const { return (root / "config").string(); }
    // Copies `from` to bin/<name> (a copy, not a link: each name is its own program file).
    std::string install(const std::string& from, const std::string& name) const {
        boost::filesystem::path to = root / "bin" / name;
        boost::filesystem::copy_file(from, to, boost::filesystem::copy_options::overwrite_existing);
        boost::filesystem::permissions(to, boost::filesystem::perms::owner_all);
        return to.string();
    }
    std::string write(const std::string& rel, const std::string& text) const {
        boost::filesystem::path p = root / rel;
        std::ofstream(p.string(), std::ios::trunc) << text;
        return p.string();
    }
    // What the daemon wrote to userdata/addr.xml.
    std::map<std::string, std::string> addrFile() const {
        std::map<std::string, std::string> v;
        utils::XMLConfig::getConfig(userdata() + "/addr.xml", {"binded", "real_port"}, v);
        return v;
    }

private:
    ScratchDir m_dir;

public:
    const boost::filesystem::path root;
};

}  // namespace testsupport
