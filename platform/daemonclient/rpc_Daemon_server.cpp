/*
 * Turns incoming daemon requests into calls of the virtual methods and their results into reply
 * packages. registerEvents installs a table of stubs on the RPC server; a stub passes admit,
 * decodes its fields, calls its method and, when that returns true, hands the output to
 * sendEnvelope. A method that returns false has to hold on to seq and conn, since a later reply_
 * call needs both to reach the same sendEnvelope. The stubs return an empty document either way,
 * because the answer travels as its own package.
 */
#include "daemonclient/rpc_Daemon_server.h"

#include <boost/bind/bind.hpp>

#include "daemonclient/rpc_Daemon.h"
#include "wirelay/NetPackageAlloc.h"
#include "wirelay/RPCEngine.h"

namespace Daemon {

namespace {
// Replies sent later through the reply_ functions are all counted under this one name, whichever
// method they answer; replies sent by a stub are counted under the method's name.
const char* const kReplyCounter = "checkOrder";
const int kReplyMode2 = 2;

bson::BSONObj successParams(bool success) { return BSON(FIELD_SUCCESS << success); }
}  // namespace

rpc_Daemon_server::~rpc_Daemon_server() = default;

void rpc_Daemon_server::connect(const net::NetConnectionPtr&) {}
void rpc_Daemon_server::disconnect(const net::NetConnectionPtr&) {}

// Lets every request through; an override that returns false makes admit throw, so the method is
// not called.
bool rpc_Daemon_server::checkLogin(const std::string&, const bson::BSONObj&, long long, const net::NetConnectionPtr&) {
    return true;
}

bson::BSONObj rpc_Daemon_server::onConnected(const bson::BSONObj&, long long, const net::NetConnectionPtr& conn) {
    connect(conn);
    return bson::BSONObj();
}

bson::BSONObj rpc_Daemon_server::onError(const bson::BSONObj&, long long, const net::NetConnectionPtr& conn) {
    disconnect(conn);
    return bson::BSONObj();
}

// The bindings hold a bare `this`, so this object must outlive the server's use of the table. The
// placeholders pass on params, seq and conn in that order.
net::RPCFuncTable rpc_Daemon_server::initFuncTable() {
    using namespace boost::placeholders;
    net::RPCFuncTable table;
    table[METHOD_LOGIN_CLIENT] = boost::bind(&rpc_Daemon_server::stub_loginClient, this, _1, _2, _3);
    table[METHOD_LOGOUT_CLIENT] = boost::bind(&rpc_Daemon_server::stub_logoutClient, this, _1, _2, _3);
    table[METHOD_REGISTER_SERVER] = boost::bind(&rpc_Daemon_server::stub_registerServer, this, _1, _2, _3);
    table[METHOD_REQUEST_SERVER] = boost::bind(&rpc_Daemon_server::stub_requestServer, this, _1, _2, _3);
    table[METHOD_RESTART_SERVERS] = boost::bind(&rpc_Daemon_server::stub_restartServers, this, _1, _2, _3);
    return table;
}

void rpc_Daemon_server::registerEvents() {
    using namespace boost::placeholders;
    rpcServer->setFuncTable(initFuncTable());
    // Binding a pointer to a virtual member still dispatches at call time, so a subclass's own
    // onConnected or onError is the one that runs.
    rpcServer->registerFunc(net::FUNC_ON_CONNECTED, boost::bind(&rpc_Daemon_server::onConnected, this, _1, _2, _3));
    rpcServer->registerFunc(net::FUNC_ON_ERROR, boost::bind(&rpc_Daemon_server::onError, this, _1, _2, _3));
}

void rpc_Daemon_server::admit(const char* method, const bson::BSONObj& params, long long seq,
                              const net::NetConnectionPtr& conn) {
    // Checked before the counter, so a refused request is not counted. The exception passes
    // through the stub to its caller, and no envelope is sent from here.
    if (!checkLogin(method, params, seq, conn)) throw notLoginedError();
    // Measures the parameter document alone, whereas sendEnvelope counts the size of the whole
    // package.
    net::RPCEngine::instance()->trafficWatch()->watch(std::string("request ") + method, params.objsize());
}

void rpc_Daemon_server::sendEnvelope(int status, const bson::BSONObj& params, long long seq,
                                     const net::NetConnectionPtr& conn, const std::string& counter) {
    // Without a connection the reply is dropped silently and nothing is counted.
    if (!conn) return;
    // Mode 2 is the one mode carried over to the reply: a connection in mode 2 gets 2, one in mode
    // 1 gets 0.
    int mode = conn->mode() == kReplyMode2 ? kReplyMode2 : 0;
    net::NetPackagePtr pkg = net::NetPackageAlloc::defaultInstance()->makeRequest(seq, net::PACKAGE_REPLY, mode);
    pkg->setReply(status, params);
    conn->sendPackage(pkg, true);
    net::RPCEngine::instance()->trafficWatch()->watch(counter, pkg->size());
}

bson::BSONObj rpc_Daemon_server::stub_loginClient(const bson::BSONObj& params, long long seq,
                                                  const net::NetConnectionPtr& conn) {
    admit(METHOD_LOGIN_CLIENT, params, seq, conn);
    // Starts as false, so a method that returns true without setting it answers {"success":
    // false}. The output is read after the call has returned.
    bool success = false;
    if (loginClient(readClientId(params), success, seq, conn))
        sendEnvelope(net::ANSWER_OK, successParams(success), seq, conn, METHOD_LOGIN_CLIENT);
    return bson::BSONObj();
}

bson::BSONObj rpc_Daemon_server::stub_logoutClient(const bson::BSONObj& params, long long seq,
                                                   const net::NetConnectionPtr& conn) {
    admit(METHOD_LOGOUT_CLIENT, params, seq, conn);
    bool success = false;
    if (logoutClient(readClientId(params), success, seq, conn))
        sendEnvelope(net::ANSWER_OK, successParams(success), seq, conn, METHOD_LOGOUT_CLIENT);
    return bson::BSONObj();
}

bson::BSONObj rpc_Daemon_server::stub_registerServer(const bson::BSONObj& params, long long seq,
                                                     const net::NetConnectionPtr& conn) {
    admit(METHOD_REGISTER_SERVER, params, seq, conn);
    bool success = false;
    if (registerServer(readString(params, FIELD_TAG), readString(params, FIELD_ADDRESS), success, seq, conn))
        sendEnvelope(net::ANSWER_OK, successParams(success), seq, conn, METHOD_REGISTER_SERVER);
    return bson::BSONObj();
}

bson::BSONObj rpc_Daemon_server::stub_requestServer(const bson::BSONObj& params, long long seq,
                                                    const net::NetConnectionPtr& conn) {
    admit(METHOD_REQUEST_SERVER, params, seq, conn);
    // Stays empty unless the method fills it; returning true without doing so sends {"address":
    // ""}.
    std::string address;
    if (requestServer(readString(params, FIELD_TAG), address, seq, conn))
        sendEnvelope(net::ANSWER_OK, BSON(FIELD_ADDRESS << address), seq, conn, METHOD_REQUEST_SERVER);
    return bson::BSONObj();
}

bson::BSONObj rpc_Daemon_server::stub_restartServers(const bson::BSONObj& params, long long seq,
                                                     const net::NetConnectionPtr& conn) {
    admit(METHOD_RESTART_SERVERS, params, seq, conn);
    bool success = false;
    // The method takes no fields of the request; params served the access check and the counter
    // only.
    if (restartServers(success, seq, conn))
        sendEnvelope(net::ANSWER_OK, successParams(success), seq, conn, METHOD_RESTART_SERVERS);
    return bson::BSONObj();
}

// A non-empty error document is sent whole as the params. This path never yields {"success":
// false}: failure shows as ANSWER_ERROR instead.
void rpc_Daemon_server::reply_registerServer(const bson::BSONObj& error, long long seq,
                                             const net::NetConnectionPtr& conn) {
    if (!net::isEmptyDoc(error))
        sendEnvelope(net::ANSWER_ERROR, error, seq, conn, kReplyCounter);
    else
        sendEnvelope(net::ANSWER_OK, successParams(true), seq, conn, kReplyCounter);
}

void rpc_Daemon_server::reply_restartServers(const bson::BSONObj& error, long long seq,
                                             const net::NetConnectionPtr& conn) {
    reply_registerServer(error, seq, conn);  // the same answer: success or the error
}

// The address is ignored when error has content, so a caller reporting a failure may pass an empty
// string.
void rpc_Daemon_server::reply_requestServer(const std::string& address, const bson::BSONObj& error, long long seq,
                                            const net::NetConnectionPtr& conn) {
    if (!net::isEmptyDoc(error))
        sendEnvelope(net::ANSWER_ERROR, error, seq, conn, kReplyCounter);
    else
        sendEnvelope(net::ANSWER_OK, BSON(FIELD_ADDRESS << address), seq, conn, kReplyCounter);
}

}  // namespace Daemon
