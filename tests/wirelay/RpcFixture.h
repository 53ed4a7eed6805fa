#pragma once
// A server on 127.0.0.1 (free port) over a small I/O pool, and clients made for it.
#include <memory>
#include <vector>

#include <boost/asio/ip/tcp.hpp>
#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "WireTestUtil.h"
#include "support/LogLineCapture.h"
#include "wirelay/RPCClient.h"
#include "wirelay/RPCServer.h"

namespace wiretest {

// The lines of "RIRezOver" at warning level and above while it lives.
class WarnLog {
public:
    WarnLog() : m_capture(std::make_shared<testsupport::LogLineCapture>(utils::LOG_LEVEL_WARN)) {
        utils::loggerEnabled(utils::LOGGER_STD, utils::LOG_LEVEL_WARN);  // default set-up first
        log4cxx::Logger::getLogger(utils::LOGGER_STD)->addAppender(m_capture);
    }
    ~WarnLog() { log4cxx::Logger::getLogger(utils::LOGGER_STD)->removeAppender(m_capture); }
    bool any(const std::string& part) const { return m_capture->any(part); }
    std::vector<std::string> lines() const { return m_capture->lines(); }
    std::string text() const {
        std::string all;
        for (const auto& l : m_capture->lines()) all += l + "\n";
        return all;
    }

private:
    std::shared_ptr<testsupport::LogLineCapture> m_capture;
};

class RpcFixture : public ::testing::Test {
protected:
    void SetUp() override { m_io.reset(new IoThreads(3)); }
    // The server goes first: once it is destroyed none of the tests' handlers (which may
    // hold the test's locals) runs any more.
    void TearDown() override {
        m_server.reset();
        m_clients.clear();
        m_io->stop();
    }

    void startServer(const net::RPCFuncTable& table, unsigned short port = 0,
                     std::size_t maxFrame = net::DEFAULT_MAX_FRAME_BYTES) {
        m_port = port;
        m_server = boost::make_shared<net::RPCServer>(m_io->io(), "127.0.0.1", m_port, true, table);
        m_server->setMaxFrameBytes(maxFrame);
        m_server->start(true);
    }

    net::RPCClientConfig quickConfig() const {
        net::RPCClientConfig c;
        c.timeoutSecond = 2;
        c.reconnectSecond = 1;
        c.requestTimeoutSecond = 5;
        return c;
    }

    // A client connected to the server (fails the test when it cannot connect).
    net::RPCClientPtr connectedClient(const net::RPCClientConfig& cfg) {
        auto c = boost::make_shared<net::RPCClient>(m_io->io(), "127.0.0.1", m_port);
        c->setConfig(cfg);
        Collector connect;
        c->emitSubscribe("connect", bson::BSONObj(), connect.handler());
        EXPECT_TRUE(connect.waitFor(1));
        EXPECT_TRUE(connect.calls().at(0).ok()) << connect.calls().at(0).error.toString();
        m_clients.push_back(c);
        return c;
    }
    net::RPCClientPtr connectedClient() { return connectedClient(quickConfig()); }

    std::unique_ptr<IoThreads> m_io;
    net::RPCServerPtr m_server;
    unsigned short m_port = 0;
    std::vector<net::RPCClientPtr> m_clients;
};

}  // namespace wiretest
