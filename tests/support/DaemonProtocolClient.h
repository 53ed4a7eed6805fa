#pragma once
// A client of the daemon's protocol on its own I/O thread, connected to 127.0.0.1:port, for the
// tests of the daemon and of the daemon client. It presents the peer secret kept in the folder
// `secretDir` (none when empty). Header only: the suites that include it link
// daemonclient themselves.
#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>

#include <string>

#include "daemonclient/rpc_Daemon.h"
#include "daemonclient/rpc_Daemon_client.h"

namespace testsupport {

class DaemonProtocolClient : public Daemon::rpc_Daemon_client {
public:
    DaemonProtocolClient(int port, const std::string& secretDir) : work(boost::asio::make_work_guard(io)) {
        m_client.reset(new net::RPCClient(io, "127.0.0.1", static_cast<unsigned short>(port)));
        net::RPCClientConfig cfg;
        if (!secretDir.empty()) cfg.peerSecret = Daemon::readPeerSecret(secretDir);
        m_client->setConfig(cfg);
        thread = std::thread([this] { io.run(); });
    }
    ~DaemonProtocolClient() override {
        close();
        work.reset();
        io.stop();
        thread.join();
        m_client.reset();
    }
    // True once the connection is made (within 5 s).
    bool connectNow() {
        auto done = std::make_shared<std::promise<bool>>();
        m_client->emitSubscribe("connect", bson::BSONObj(),
                                [done](const bson::BSONObj&, const bson::BSONObj& err, int) {
                                    try {
                                        done->set_value(err.objsize() <= 5);
                                    } catch (...) {
                                    }
                                });
        auto f = done->get_future();
        return f.wait_for(std::chrono::seconds(5)) == std::future_status::ready && f.get();
    }
    bool login(int id) {
        bool ok = false;
        bson::BSONObj err;
        loginClient(id, ok, &err);
        return ok;
    }
    void close() {
        if (m_client) m_client->close();
    }

    boost::asio::io_context io;
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work;
    std::thread thread;
};

}  // namespace testsupport
