#include <iostream>
#include <vector>

#include "Pricewell/LuaConfig.h"
#include "Pricewell/QuoterApp.h"
#include "Pricewell/VssManager.h"
#include "daemonclient/CDaemonClient.h"
#include "feedline/DataCenter.h"
#include "toolbox/Configuration.h"
#include "toolbox/StringUtil.h"
#include "wirelay/RPCEngine.h"

namespace pricewell {

namespace {
const char* const kUsage = "Usage: quoter <config file>\n";
const char* const kConfigFunction = "getPricewellConfig";
const char* const kDaemonPortMark = "{{Daemonport}}";
const char* const kAddrFile = "../userdata/addr.xml";

// Split at every single blank: two blanks in a row give an empty argument.
std::vector<std::string> splitArguments(const std::string& line) {
    std::vector<std::string> args;
    if (line.empty()) return args;
    std::string::size_type start = 0;
    for (;;) {
        std::string::size_type at = line.find(' ', start);
        args.push_back(line.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) break;
        start = at + 1;
    }
    return args;
}

void run(LuaConfig& lua, const std::string& text) {
    boost::shared_ptr<utils::Configuration> config(new utils::Configuration(std::string(), true));
    config->parse(text);
    QuoterApp app(net::RPCEngine::instance(), se::getDataCenterInstance());
    app.setVssFactory(mdquoter::makeVssFactory(se::getDataCenterInstance()));
    app.init(config, &lua);
}

void startWithConfig(const std::string& file) {
    LuaConfig lua;
    lua.init(file);
    run(lua, lua.getConfig(kConfigFunction));
}

void startWithDaemonPort(const std::string& file, const std::string& function, const std::string& param) {
    LuaConfig lua;
    lua.init(file);
    std::string text = lua.getConfig(function, param);
    zavodurez::CDaemonClient* dc = zavodurez::CDaemonClient::instance();
    dc->init(kAddrFile);
    utils::string_replace(text, kDaemonPortMark, dc->getPort());
    run(lua, text);
}
}  // namespace

int quoterMain(const std::string& commandLine) {
    std::vector<std::string> args = splitArguments(commandLine);
    if (args.empty() || args[0] == "--help" || args[0] == "-h") {
        std::cout << kUsage << std::flush;
        return 0;
    }
    if (args.size() == 1)
        startWithConfig(args[0]);
    else if (args.size() == 3)
        startWithDaemonPort(args[0], args[1], args[2]);
    return 0;
}

}  // namespace pricewell
