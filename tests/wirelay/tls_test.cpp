#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "RpcFixture.h"
#include "support/ScratchDir.h"

using namespace net;
using wiretest::Collector;

namespace {

// Makes a CA, a server certificate for 127.0.0.1 signed by it, and an unrelated CA, with
// the openssl command, in a temporary directory removed at the end.
class Tls : public wiretest::RpcFixture {
protected:
    void SetUp() override {
        wiretest::RpcFixture::SetUp();
        // Must exist before the first path() call, which dereferences it.
        m_dir.reset(new testsupport::ScratchDir("wirelay-tls"));
        if (std::system("command -v openssl >/dev/null 2>&1") != 0) GTEST_SKIP() << "no openssl command";
        // The temporary stream closes at the end of this statement, so the file is complete when
        // openssl reads it through -extfile.
        std::ofstream(path("ext.cnf")) << "subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n";
        const std::string d = m_dir->path();
        const std::string key = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
        // Order matters: ca.pem and ca.key must exist before server.csr is signed with them. The
        // && chain stops at the first failing command, so the one status checked below covers all
        // four openssl calls.
        const std::string script =
            "cd '" + d + "' && "
            "openssl req -x509" + key + " -keyout ca.key -out ca.pem -days 2 -subj '/CN=Wirelay Test CA' && "
            "openssl req" + key + " -keyout server.key -out server.csr -subj '/CN=127.0.0.1' && "
            "openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out server.pem -days 2 "
            "-extfile ext.cnf && "
            "openssl req -x509" + key + " -keyout other.key -out other.pem -days 2 -subj '/CN=Other CA'";
        ASSERT_EQ(std::system(("(" + script + ") >/dev/null 2>&1").c_str()), 0);
    }
    // The base goes first, so the key and certificate files are still on disk while it runs.
    void TearDown() override {
        wiretest::RpcFixture::TearDown();
        m_dir.reset();
    }
    std::string path(const std::string& name) const { return m_dir->file(name); }

    void startTlsServer() {
        RPCFuncTable t;
        t["echo"] = [](const bson::BSONObj& p, long long, const NetConnectionPtr&) { return BSON("echo" << p); };
        m_server = boost::make_shared<RPCServer>(m_io->io(), "127.0.0.1", m_port, true, t);
        m_server->setSsl(path("server.pem"), path("server.key"));
        m_server->start(true);
    }

    // The file named by `ca` need not exist; the failure test relies on that.
    RPCClientPtr tlsClient(const std::string& ca) {
        auto cfg = quickConfig();
        cfg.isUseSSL = true;
        cfg.sslCaPath = ca;
        cfg.reconnectSecond = 0;
        auto c = boost::make_shared<RPCClient>(m_io->io(), "127.0.0.1", m_port);
        c->setConfig(cfg);
        m_clients.push_back(c);
        return c;
    }

    std::unique_ptr<testsupport::ScratchDir> m_dir;
};

TEST_F(Tls, RequestsWorkWithTheRightCa) {
    startTlsServer();
    auto client = tlsClient(path("ca.pem"));
    Collector connect;
    client->emitSubscribe("connect", bson::BSONObj(), connect.handler());
    // calls()[0] needs a recorded call, so a false result has to end the test here.
    ASSERT_TRUE(connect.waitFor(1));
    ASSERT_TRUE(connect.calls()[0].ok()) << connect.calls()[0].error.toString();
    bson::BSONObj r = client->requestByAlloc("echo", BSON("secret" << "abc"));
    // The handler nests the whole request under "echo", hence the two steps to reach "secret".
    EXPECT_EQ(r["echo"].Obj()["secret"].str(), "abc");
}

struct BadCaCase {
    const char* what;
    const char* caFile;
};

TEST_F(Tls, ConnectFailsWithoutATrustedCa) {
    startTlsServer();
    // other.pem is a real certificate that did not sign server.pem, while nothing.pem is never
    // created. Both must end in the same error id.
    const BadCaCase cases[] = {{"unrelated CA", "other.pem"}, {"missing CA file", "nothing.pem"}};
    for (const auto& c : cases) {
        auto client = tlsClient(path(c.caFile));
        Collector connect;
        client->emitSubscribe("connect", bson::BSONObj(), connect.handler());
        ASSERT_TRUE(connect.waitFor(1)) << c.what;
        EXPECT_FALSE(connect.calls()[0].ok()) << c.what;
        EXPECT_EQ(wiretest::errorId(connect.calls()[0].error), WIRE_ERR_CONNECT_FAILED) << c.what;
        EXPECT_FALSE(client->isConnected()) << c.what;
    }
}

TEST_F(Tls, PlainClientIsRefusedByATlsServer) {
    startTlsServer();
    auto cfg = quickConfig();
    cfg.reconnectSecond = 0;
    // Built by hand because tlsClient() turns SSL on.
    auto client = boost::make_shared<RPCClient>(m_io->io(), "127.0.0.1", m_port);
    client->setConfig(cfg);
    m_clients.push_back(client);
    Collector connect;
    client->emitSubscribe("connect", bson::BSONObj(), connect.handler());
    ASSERT_TRUE(connect.waitFor(1));
    // TCP connects; the first request is no TLS record, so the server drops the connection
    // and the request ends with an error instead of waiting.
    if (connect.calls()[0].ok()) {
        Collector got;
        client->emitRequest("echo", BSON("x" << 1), got.handler(), 0);
        ASSERT_TRUE(got.waitFor(1));
        EXPECT_EQ(wiretest::errorId(got.calls()[0].error), WIRE_ERR_CONNECTION_LOST);
    }
    // Checked on both paths, after a failed connect as well as after a lost request.
    EXPECT_TRUE(m_server->connections().empty());
}

}  // namespace
