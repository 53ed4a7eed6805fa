#pragma once
// A fresh directory under the system's temporary folder, removed with everything in it at the
// end. The prefix names the suite that made it, so a leftover directory tells whose it was.
#include <stdexcept>
#include <string>

#include <boost/filesystem.hpp>

namespace testsupport {

class ScratchDir {
public:
    explicit ScratchDir(const std::string& prefix = "scratch") {
        m_path = boost::filesystem::temp_directory_path() / boost::filesystem::unique_path(prefix + "-%%%%-%%%%-%%%%");
        boost::system::error_code ec;
        if (!boost::filesystem::create_directories(m_path, ec))
            throw std::runtime_error("scratch directory not made: " + m_path.string());
    }
    ~ScratchDir() {
        boost::system::error_code ec;
        boost::filesystem::remove_all(m_path, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const boost::filesystem::path& root() const { return m_path; }
    std::string path() const { return m_path.string(); }
    // The path of a file (or folder) inside; nothing is made.
    std::string file(const std::string& name) const { return (m_path / name).string(); }

private:
    boost::filesystem::path m_path;
};

}  // namespace testsupport
