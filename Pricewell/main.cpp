// Entry point of the quote server: Pricewell <config.lua> | <config.lua> <function> <parameter>
#include <string>
#include <thread>

#include "Pricewell/QuoterApp.h"
#include "Pricewell/StopSignals.h"
#include "toolbox/LogCenter.h"
#include "wirelay/RPCEngine.h"

int main(int argc, char** argv) {
    // SIGINT and SIGTERM end the run through the engine: the server stops and the start-up
    // returns from its join.
    const sigset_t stopSignals = pricewell::blockStopSignals();
    std::thread stopper([stopSignals] {
        pricewell::waitForStopSignal(stopSignals);
        net::RPCEngine::instance()->stop();
    });
    stopper.detach();

    utils::logCenter()->init("../config/pricewell-log.properties", false);
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) line += ' ';
        line += argv[i];
    }
    int rc = pricewell::quoterMain(line);
    net::RPCEngine::instance()->stop();
    return rc;
}
