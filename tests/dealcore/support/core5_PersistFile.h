#pragma once
// The process's persistence service on a database file in a fresh scratch directory, for tests
// that check what survives a restart: restart() commits and closes the service and opens it again
// on the same file, as a new process would. The directory goes at the end.
#include <stdexcept>
#include <string>

#include <boost/filesystem.hpp>

#include "keepsake/PersistService.h"

namespace zavodurez {
namespace testkit {

class Core5PersistFile {
public:
    Core5PersistFile() {
        m_dir = boost::filesystem::temp_directory_path() / boost::filesystem::unique_path("core5-%%%%-%%%%-%%%%");
        boost::filesystem::create_directories(m_dir);
        open();
    }
    ~Core5PersistFile() {
        service()->shutdown();
        boost::system::error_code ec;
        boost::filesystem::remove_all(m_dir, ec);
    }
    Core5PersistFile(const Core5PersistFile&) = delete;
    Core5PersistFile& operator=(const Core5PersistFile&) = delete;

    void restart() {
        service()->shutdown();
        open();
    }
    static persist::CPersistService* service() { return persist::CPersistService::instance(); }

private:
    void open() {
        utils::YVError e = service()->init((m_dir / "trade.db").string());
        if (!e.isSuccess()) throw std::runtime_error("persistence did not open: " + e.toString());
    }

    boost::filesystem::path m_dir;
};

}  // namespace testkit
}  // namespace zavodurez
