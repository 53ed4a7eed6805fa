#pragma once
// A server program's link to the local process daemon: finds the daemon's port in its
// address file, connects over the RPC layer and logs in as client 1 on every connection
// made, which makes the daemon start and guard its programs.
//
// One process-wide instance; its first instance() call must come before other threads use
// it. init and waitConnected block the caller; the connection and login handlers run on
// the client's own thread (started by start). `connected` and `loggedIn` are atomics
// written there and read anywhere.
//
// What it throws: the typed daemon calls (connect, loginClient, ...) throw nothing; an error
// answer, a time-out or an unreadable result comes back in their `error` argument. Only the
// generic synchronous calls of rpc_Daemon_client (request, subscribe) throw the error document
// (bson::BSONObj), as the wire client does. On the daemon's side, a call from a client that has
// not logged in is refused by throwing the refusal, which reaches the caller as an error answer.
#include <atomic>
#include <memory>
#include <string>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/thread/thread.hpp>

#include "daemonclient/rpc_Daemon_client.h"
#include "toolbox/Singleton.h"

namespace zavodurez {

class CDaemonClient : public utils::CSingletonT<CDaemonClient>, public Daemon::rpc_Daemon_client {
public:
    // Client id the programs log in with.
    static constexpr int kClientId = 1;
    // Longest wait of waitConnected.
    static constexpr int kConnectWaitMs = 10000;

    CDaemonClient();
    // Stops the client's thread and closes the connection.
    ~CDaemonClient() override;

    // Waits (one pass a second, without limit) until the address file says binded "true"
    // with a port above 0, then creates the RPC client for 127.0.0.1 and that port. Does
    // not connect. Call once.
    void init(const std::string& addrFile);
    // Starts the client's thread and the connection; logs in on every connection made. After a
    // refusal or a loss it reads the daemon's secret and port again, so a daemon started
    // again (with a new secret) takes it back.
    // Needs init.
    void start();
    // Waits at most kConnectWaitMs for a connection; its state at the end.
    bool waitConnected();
    // The daemon's port as decimal text, "-1" before init.
    std::string getPort() const;

    bool isConnected() const { return connected.load(); }
    bool isLoggedIn() const { return loggedIn.load(); }
    // Passes of init over the address file that found no bound port, and answers to the
    // logins sent (either way): what a caller waits on to see what init or a login did.
    int addressPasses() const { return addrPasses.load(); }
    int loginAnswers() const { return loginsAnswered.load(); }

private:
    void subscribeConnect();
    // Takes the peer secret and the port from the daemon's files as they are now (the daemon
    // makes a new secret at each start); for the next connection attempt.
    void rereadDaemon();
    void onConnect(const bson::BSONObj& result, const bson::BSONObj& error, int flag);

    boost::asio::io_context ioService;
    std::unique_ptr<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> work;
    boost::thread clientThread;
    std::atomic<bool> connected{false};
    std::atomic<bool> loggedIn{false};
    std::atomic<int> addrPasses{0};
    std::atomic<int> loginsAnswered{0};
    std::string host;
    std::string addrPath;
    std::atomic<bool> secretMissingTold{false};
};

}  // namespace zavodurez
