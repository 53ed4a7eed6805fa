// The option gateway stand-in program:
//   PricewellOptionGateway --contracts FILE [--port N] [--ready FILE] [--tag T]
// Prints "ready <port>" (and writes the port to the ready file) once it listens; ends at
// SIGINT or SIGTERM.
#include <iostream>
#include <map>
#include <string>

#include "Pricewell/StopSignals.h"
#include "Pricewell/standin/ReadyLine.h"
#include "Pricewell/standin/OptionGatewayServer.h"
#include "toolbox/DecimalText.h"
#include "wirelay/RPCEngine.h"

namespace {
const int kBadArguments = 2;

int usage() {
    std::cerr << "usage: PricewellOptionGateway --contracts FILE [--port N] [--ready FILE] [--tag T]\n";
    return kBadArguments;
}
}  // namespace

int main(int argc, char** argv) {
    const sigset_t stopSignals = pricewell::blockStopSignals();

    std::string contractsFile, readyFile, tag;
    int port = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string a = argv[i], v = argv[i + 1];
        if (a == "--contracts") contractsFile = v;
        else if (a == "--ready") readyFile = v;
        else if (a == "--tag") tag = v;
        else if (a == "--port" && utils::parseDecimalInt(v, port) && port >= 0 && port <= 65535) continue;
        else return usage();
    }
    if (contractsFile.empty() || argc % 2 == 0) return usage();
    std::map<std::string, pricewell::GatewayRecord> contracts;
    std::string error;
    if (!pricewell::readContractFile(contractsFile, contracts, error)) {
        std::cerr << error << "\n";
        return kBadArguments;
    }
    net::RPCEngine* engine = net::RPCEngine::instance();
    engine->init(std::string("[app]\nmax_connections=0\n"));
    {
        pricewell::OptionGatewayServer server(contracts, static_cast<unsigned short>(port));
        server.setClientTag(tag);
        server.start();
        pricewell::announceReady(server.port(), readyFile);
        pricewell::waitForStopSignal(stopSignals);
        server.stop();
    }
    engine->stop();
    return 0;
}
