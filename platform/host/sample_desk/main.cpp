// The sample desk: loads the trading core, trades through the broker simulator and replays a
// trading morning of quotes with a small order plan, printing each order and deal, the funds
// after each, and a final table of positions and funds.
//
//   sample_desk [--config FILE] [--log-config FILE]
// The configuration defaults to ../config/desk.conf, the log configuration to
// ../config/desk-log.properties (relative to the working directory, the program's folder). A bad configuration or
// quote file ends it with one line naming the file and the line, and exit code 2, before
// anything starts.
#include <iostream>
#include <string>

#include "host/sample_desk/Desk.h"
#include "host/sample_desk/DeskConfig.h"
#include "toolbox/LogCenter.h"
#include "wirelay/RPCEngine.h"

namespace {

const char* const kDefaultConfig = "../config/desk.conf";
const char* const kDefaultLogConfig = "../config/desk-log.properties";

}  // namespace

int main(int argc, char** argv) {
    std::string path = kDefaultConfig;
    std::string logConfig = kDefaultLogConfig;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--config" && i + 1 < argc) {
            path = argv[++i];
        } else if (a == "--log-config" && i + 1 < argc) {
            logConfig = argv[++i];
        } else {
            std::cerr << "usage: sample_desk [--config FILE] [--log-config FILE]\n";
            return 2;
        }
    }
    zavodurez::host::DeskConfig config;
    try {
        config = zavodurez::host::readDeskConfig(path);
    } catch (const zavodurez::host::DeskConfigError& e) {
        std::cerr << "sample_desk: " << e.what() << "\n";
        return 2;
    }
    utils::logCenter()->init(logConfig, false);
    net::RPCEngine::instance()->init("[app]\nio_threads=2\n");
    int refused = 0;
    try {
        zavodurez::host::Desk desk(config, std::cout);
        desk.start();
        refused = desk.runMorning();
        std::cout << desk.finalTable();
    } catch (const std::exception& e) {
        std::cerr << "sample_desk: " << e.what() << "\n";
        net::RPCEngine::instance()->stop();
        return 1;
    }
    std::cout << "plan steps refused: " << refused << "\n";
    net::RPCEngine::instance()->stop();
    return 0;
}
