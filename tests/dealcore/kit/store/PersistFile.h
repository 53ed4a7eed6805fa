#pragma once
// The process's persistence service on a database file in a fresh scratch directory, for tests
// that check what survives a restart: restart() commits and closes the service and opens it again
// on the same file, as a new process would. The directory goes at the end.
#include <stdexcept>
#include <string>

#include "keepsake/PersistService.h"
#include "support/ScratchDir.h"

namespace zavodurez {
namespace testkit {

class PersistFile {
public:
    PersistFile() : m_dir("dealcore-persist") { open(); }
    ~PersistFile() { service()->shutdown(); }
    PersistFile(const PersistFile&) = delete;
    PersistFile& operator=(const PersistFile&) = delete;

    void restart() {
        service()->shutdown();
        open();
    }
    static persist::CPersistService* service() { return persist::CPersistService::instance(); }

private:
    void open() {
        utils::YVError e = service()->init(m_dir.file("trade.db"));
        if (!e.isSuccess()) throw std::runtime_error("persistence did not open: " + e.toString());
    }

    testsupport::ScratchDir m_dir;
};

}  // namespace testkit
}  // namespace zavodurez
