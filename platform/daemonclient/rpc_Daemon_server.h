#pragma once
// Server skeleton of the daemon protocol: decodes each request, asks checkLogin, calls the
// method and sends the reply envelope {"status": 0|1, "params": ...} on the request's
// connection. Holds no per-request state. Its handlers run on the threads that run the RPC
// server's I/O service (the daemon runs it on one thread, so they never overlap there).
#include <string>

#include "wirelay/RPCServer.h"

namespace Daemon {

class rpc_Daemon_server {
public:
    // The five methods. Each gets its parameters, its output, the request's sequence number
    // and connection; true makes the stub send the output as the reply at once, false means
    // the method answers (or will answer) through a reply builder.
    virtual bool loginClient(int clientId, bool& success, long long seq, const net::NetConnectionPtr& conn) = 0;
    virtual bool logoutClient(int clientId, bool& success, long long seq, const net::NetConnectionPtr& conn) = 0;
    virtual bool registerServer(const std::string& tag, const std::string& address, bool& success, long long seq,
                                const net::NetConnectionPtr& conn) = 0;
    virtual bool requestServer(const std::string& tag, std::string& address, long long seq,
                               const net::NetConnectionPtr& conn) = 0;
    virtual bool restartServers(bool& success, long long seq, const net::NetConnectionPtr& conn) = 0;
    // Connection events; nothing by default.
    virtual void connect(const net::NetConnectionPtr& conn);
    virtual void disconnect(const net::NetConnectionPtr& conn);
    // Access check before every method; a refusal answers {"error": "not logined"}.
    virtual bool checkLogin(const std::string& method, const bson::BSONObj& params, long long seq,
                            const net::NetConnectionPtr& conn);
    // Event handlers of "onConnected" / "onError": call connect / disconnect, answer nothing.
    virtual bson::BSONObj onConnected(const bson::BSONObj& params, long long seq, const net::NetConnectionPtr& conn);
    virtual bson::BSONObj onError(const bson::BSONObj& params, long long seq, const net::NetConnectionPtr& conn);
    virtual ~rpc_Daemon_server();

    // The five method names bound to their request stubs.
    net::RPCFuncTable initFuncTable();
    // Installs initFuncTable() and the two event handlers on `rpcServer` (which must be set).
    void registerEvents();

    // Replies of methods that answer later: status 1 with `error` when it is not empty,
    // else status 0 with {"success": true} / {"address": address}.
    void reply_registerServer(const bson::BSONObj& error, long long seq, const net::NetConnectionPtr& conn);
    void reply_restartServers(const bson::BSONObj& error, long long seq, const net::NetConnectionPtr& conn);
    void reply_requestServer(const std::string& address, const bson::BSONObj& error, long long seq,
                             const net::NetConnectionPtr& conn);

    net::RPCServerPtr rpcServer;

private:
    bson::BSONObj stub_loginClient(const bson::BSONObj& params, long long seq, const net::NetConnectionPtr& conn);
    bson::BSONObj stub_logoutClient(const bson::BSONObj& params, long long seq, const net::NetConnectionPtr& conn);
    bson::BSONObj stub_registerServer(const bson::BSONObj& params, long long seq, const net::NetConnectionPtr& conn);
    bson::BSONObj stub_requestServer(const bson::BSONObj& params, long long seq, const net::NetConnectionPtr& conn);
    bson::BSONObj stub_restartServers(const bson::BSONObj& params, long long seq, const net::NetConnectionPtr& conn);

    // Steps shared by every stub up to the call: access check (throws the refusal) and the
    // request counter.
    void admit(const char* method, const bson::BSONObj& params, long long seq, const net::NetConnectionPtr& conn);
    // Sends one envelope and counts it under `counter`.
    static void sendEnvelope(int status, const bson::BSONObj& params, long long seq,
                             const net::NetConnectionPtr& conn, const std::string& counter);
};

}  // namespace Daemon
