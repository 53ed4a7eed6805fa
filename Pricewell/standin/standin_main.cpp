// The upstream stand-in program:
//   PricewellUpstream --quotes FILE [--port N] [--interval-ms N] [--ready FILE]
//                     [--user U --password P]
// Prints "ready <port>" (and writes the port to the ready file) once it listens; ends at
// SIGINT or SIGTERM.
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "Pricewell/StopSignals.h"
#include "Pricewell/standin/ReadyLine.h"
#include "Pricewell/standin/QuoteReplayServer.h"
#include "toolbox/DecimalText.h"
#include "wirelay/RPCEngine.h"

namespace {
const int kDefaultIntervalMs = 100;
const int kBadArguments = 2;

int usage() {
    std::cerr << "usage: PricewellUpstream --quotes FILE [--port N] [--interval-ms N] [--ready FILE] "
                 "[--user U --password P]\n";
    return kBadArguments;
}
}  // namespace

int main(int argc, char** argv) {
    const sigset_t stopSignals = pricewell::blockStopSignals();

    std::string quotesFile, readyFile, user, password;
    int port = 0, interval = kDefaultIntervalMs;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string a = argv[i], v = argv[i + 1];
        if (a == "--quotes") quotesFile = v;
        else if (a == "--ready") readyFile = v;
        else if (a == "--user") user = v;
        else if (a == "--password") password = v;
        else if (a == "--port" && utils::parseDecimalInt(v, port) && port >= 0 && port <= 65535) continue;
        else if (a == "--interval-ms" && utils::parseDecimalInt(v, interval) && interval >= 0) continue;
        else return usage();
    }
    if (quotesFile.empty() || argc % 2 == 0) return usage();
    std::vector<pricewell::ReplayQuote> quotes;
    std::string error;
    if (!pricewell::readQuoteFile(quotesFile, quotes, error)) {
        std::cerr << error << "\n";
        return kBadArguments;
    }
    net::RPCEngine* engine = net::RPCEngine::instance();
    engine->init(std::string("[app]\nmax_connections=0\n"));
    int rc = 0;
    {
        pricewell::QuoteReplayServer server(quotes, static_cast<unsigned short>(port), interval);
        server.setCredentials(user, password);
        server.start();
        pricewell::announceReady(server.port(), readyFile);
        pricewell::waitForStopSignal(stopSignals);
        server.stop();
    }
    engine->stop();
    return rc;
}
