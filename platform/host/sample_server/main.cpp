// A small server program for the daemon: it listens on a local RPC port, logs in to the
// daemon through CDaemonClient and registers its address under a tag; or, with --query,
// asks the daemon for the address of a tag, prints it and ends.
//
//   sample_server [--tag TAG] [--addr-file PATH]
//   sample_server --query TAG [--addr-file PATH]
// It logs in as client 1, the id every program logs in with.
//
// Ends on SIGINT or SIGTERM (exit code 0). --query ends with 0 when the tag was found,
// 1 when the daemon answered an error, 2 when it could not be reached in time.
#include <signal.h>

#include <iostream>
#include <string>
#include <thread>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>

#include "daemonclient/CDaemonClient.h"
#include "toolbox/Clock.h"
#include "wirelay/RPCServer.h"

namespace {

const char* const kDefaultTag = "sample";
const char* const kDefaultAddrFile = "../userdata/addr.xml";
const double kLoginWaitSeconds = 10.0;
const double kPollSeconds = 0.1;

struct Options {
    std::string tag = kDefaultTag;
    std::string query;
    std::string addrFile = kDefaultAddrFile;
};

bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (i + 1 >= argc) return false;
        std::string v = argv[++i];
        if (a == "--tag")
            o.tag = v;
        else if (a == "--query")
            o.query = v;
        else if (a == "--addr-file")
            o.addrFile = v;
        else
            return false;
    }
    return true;
}

// Waits until the client is logged in; false after kLoginWaitSeconds.
bool waitLoggedIn(zavodurez::CDaemonClient& client) {
    for (double waited = 0; waited < kLoginWaitSeconds; waited += kPollSeconds) {
        if (client.isLoggedIn()) return true;
        utils::sleep(kPollSeconds);
    }
    return client.isLoggedIn();
}

int runQuery(zavodurez::CDaemonClient& client, const std::string& tag) {
    if (!client.waitConnected() || !waitLoggedIn(client)) {
        std::cerr << "daemon not reachable" << std::endl;
        return 2;
    }
    std::string address;
    bson::BSONObj error;
    client.requestServer(tag, address, &error, 0);
    if (!net::isEmptyDoc(error)) {
        std::cerr << "daemon answered " << error.toString() << std::endl;
        return 1;
    }
    std::cout << address << std::endl;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options opt;
    if (!parse(argc, argv, opt)) {
        std::cerr << "usage: sample_server [--tag TAG | --query TAG] [--addr-file PATH]" << std::endl;
        return 64;
    }
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    // Created before any other thread uses it.
    zavodurez::CDaemonClient& client = *zavodurez::CDaemonClient::instance();
    client.init(opt.addrFile);
    client.start();
    if (!opt.query.empty()) {
        int rc = runQuery(client, opt.query);
        zavodurez::CDaemonClient::release();
        return rc;
    }

    boost::asio::io_context io;
    auto work = boost::asio::make_work_guard(io);
    unsigned short port = 0;
    net::RPCServer server(io, "127.0.0.1", port, true);
    server.start(true);
    std::thread ioThread([&io] { io.run(); });

    if (client.waitConnected() && waitLoggedIn(client)) {
        std::string address = server.listenAddress() + ":" + std::to_string(port);
        client.emit_registerServer(opt.tag, address,
                                   [opt, address](bool success, const bson::BSONObj& error) {
                                       std::cout << "registered " << opt.tag << " " << address << " "
                                                 << (success ? "ok" : error.toString()) << std::endl;
                                   },
                                   0);
    } else {
        std::cerr << "could not log in to the daemon" << std::endl;
    }

    int sig = 0;
    sigwait(&stopSignals, &sig);
    server.stop();
    work.reset();
    io.stop();
    ioThread.join();
    zavodurez::CDaemonClient::release();
    return 0;
}
