#include "daemonclient/rpc_Daemon_client.h"

#include <boost/bind/bind.hpp>

#include "daemonclient/rpc_Daemon.h"
#include "toolbox/YVError.h"
#include "wirelay/RPCEngine.h"

namespace Daemon {

namespace {

bson::BSONObj noClientError() { return utils::YVError::makeErrorBson(ERROR_NO_DAEMON_CLIENT); }

net::NetPackageAlloc* allocOf(const net::IRPCParamBuilderPtr& builder) {
    return builder && builder->alloc() ? builder->alloc() : net::NetPackageAlloc::defaultInstance();
}

bson::BSONObj paramsOf(const net::IRPCParamBuilderPtr& builder) {
    return builder ? builder->result() : bson::BSONObj();
}

void countTraffic(const std::string& name, long long amount) {
    net::RPCEngine::instance()->trafficWatch()->watch(name, amount);
}

void noParams(bson::BSONObjBuilder&) {}

boost::function<void(bson::BSONObjBuilder&)> clientIdParams(int clientId) {
    return [clientId](bson::BSONObjBuilder& b) { b.append(FIELD_CLIENT_ID, clientId); };
}

boost::function<void(bson::BSONObjBuilder&)> tagParams(const std::string& tag) {
    return [tag](bson::BSONObjBuilder& b) { b.append(FIELD_TAG, tag); };
}

boost::function<void(bson::BSONObjBuilder&)> registerParams(const std::string& tag, const std::string& address) {
    return [tag, address](bson::BSONObjBuilder& b) {
        b.append(FIELD_TAG, tag);
        b.append(FIELD_ADDRESS, address);
    };
}

}  // namespace

rpc_Daemon_client::~rpc_Daemon_client() = default;

std::string rpc_Daemon_client::methodName(const std::string& name) const { return name; }

net::IRPCParamBuilderPtr rpc_Daemon_client::createParamBuilder() { return net::IRPCParamBuilder::createCommonBuilder(); }

bson::BSONObj rpc_Daemon_client::request(const std::string& method, const net::IRPCParamBuilderPtr& builder,
                                         int flag) {
    return m_client->requestByAlloc(methodName(method), paramsOf(builder), allocOf(builder), flag);
}

long long rpc_Daemon_client::emitRequest(const std::string& method, const net::IRPCParamBuilderPtr& builder,
                                         const net::RPCResultFunc& handler, int flag) {
    return m_client->emitRequestByAlloc(methodName(method), paramsOf(builder), allocOf(builder), handler, flag);
}

bson::BSONObj rpc_Daemon_client::subscribe(const std::string& method, const net::IRPCParamBuilderPtr& builder,
                                           int flag) {
    return m_client->subscribeByAlloc(methodName(method), paramsOf(builder), allocOf(builder), flag);
}

long long rpc_Daemon_client::emitSubscribe(const std::string& method, const net::IRPCParamBuilderPtr& builder,
                                           const net::RPCResultFunc& handler, int flag) {
    return m_client->emitSubscribeByAlloc(methodName(method), paramsOf(builder), allocOf(builder), handler, flag);
}

net::IRPCParamBuilderPtr rpc_Daemon_client::buildParams(const char* method, const ParamFill& fill) {
    net::IRPCParamBuilderPtr builder = createParamBuilder();
    builder->setMethod(method);
    fill(builder->params());
    builder->finish();
    return builder;
}

bson::BSONObj rpc_Daemon_client::callSync(const char* method, const ParamFill& fill, bson::BSONObj* error,
                                          int flag) {
    if (!m_client) {
        if (error) *error = noClientError();
        return bson::BSONObj();
    }
    try {
        net::IRPCParamBuilderPtr builder = buildParams(method, fill);
        if (std::string(method) == METHOD_CONNECT) return subscribe(method, builder, flag).getOwned();
        return request(method, builder, flag).getOwned();
    } catch (const bson::BSONObj& e) {
        if (error) *error = e.getOwned();
    }
    return bson::BSONObj();
}

void rpc_Daemon_client::callAsync(const char* method, const ParamFill& fill, const net::RPCResultFunc& handler,
                                  int flag) {
    net::IRPCParamBuilderPtr builder = buildParams(method, fill);
    countTraffic(method, builder->result().objsize());
    // The connection notifications are the RPC client's own subscription.
    if (std::string(method) == METHOD_CONNECT)
        m_client->emitSubscribe(methodName(method), builder->result(), handler);
    else
        emitRequest(method, builder, handler, flag);
}

template <class T, class Read>
T rpc_Daemon_client::readResult(const char* method, const bson::BSONObj& result, bson::BSONObj& error, T fallback,
                                Read read) {
    T value = fallback;
    if (net::isEmptyDoc(error)) {
        try {
            value = read(result);
        } catch (...) {
            value = fallback;
            error = fieldParseError();
        }
    }
    return value;
}

namespace {
bool readSuccessField(const bson::BSONObj& r) { return readSuccess(r); }
std::string readAddressField(const bson::BSONObj& r) { return readString(r, FIELD_ADDRESS); }
}  // namespace

void rpc_Daemon_client::deliverSuccess(const char* method, const bson::BSONObj& result, const bson::BSONObj& error,
                                       const SuccessCallback& cb) {
    bson::BSONObj err = error;
    bool success = readResult(method, result, err, false, readSuccessField);
    if (cb) cb(success, err);
    countTraffic(std::string("on_") + method, result.objsize());
}

// connect -------------------------------------------------------------------------------

void rpc_Daemon_client::connect(bson::BSONObj& result, bson::BSONObj* error, int flag) {
    result = callSync(METHOD_CONNECT, noParams, error, flag);
}

void rpc_Daemon_client::emit_connect(const ConnectCallback& cb, int flag) {
    using namespace boost::placeholders;
    if (!m_client) return on_connect(bson::BSONObj(), noClientError(), 0, cb);
    callAsync(METHOD_CONNECT, noParams, boost::bind(&rpc_Daemon_client::on_connect, this, _1, _2, _3, cb), flag);
}

void rpc_Daemon_client::on_connect(const bson::BSONObj& result, const bson::BSONObj& error, int, const ConnectCallback& cb) {
    bson::BSONObj err = error;
    if (cb) cb(err);
    countTraffic(std::string("on_") + METHOD_CONNECT, result.objsize());
}

// disconnect ----------------------------------------------------------------------------

void rpc_Daemon_client::disconnect(bool& success, bson::BSONObj* error, int flag) {
    success = readSuccess(callSync(METHOD_DISCONNECT, noParams, error, flag));
}

void rpc_Daemon_client::emit_disconnect(const SuccessCallback& cb, int flag) {
    using namespace boost::placeholders;
    if (!m_client) return on_disconnect(bson::BSONObj(), noClientError(), 0, cb);
    callAsync(METHOD_DISCONNECT, noParams, boost::bind(&rpc_Daemon_client::on_disconnect, this, _1, _2, _3, cb), flag);
}

void rpc_Daemon_client::on_disconnect(const bson::BSONObj& result, const bson::BSONObj& error, int,
                                      const SuccessCallback& cb) {
    deliverSuccess(METHOD_DISCONNECT, result, error, cb);
}

// loginClient ------------------------------------------------------------------------------

void rpc_Daemon_client::loginClient(int clientId, bool& success, bson::BSONObj* error, int flag) {
    success = readSuccess(callSync(METHOD_LOGIN_CLIENT, clientIdParams(clientId), error, flag));
}

void rpc_Daemon_client::emit_loginClient(int clientId, const SuccessCallback& cb, int flag) {
    using namespace boost::placeholders;
    if (!m_client) return on_loginClient(bson::BSONObj(), noClientError(), 0, cb);
    callAsync(METHOD_LOGIN_CLIENT, clientIdParams(clientId),
              boost::bind(&rpc_Daemon_client::on_loginClient, this, _1, _2, _3, cb), flag);
}

void rpc_Daemon_client::on_loginClient(const bson::BSONObj& result, const bson::BSONObj& error, int,
                                       const SuccessCallback& cb) {
    deliverSuccess(METHOD_LOGIN_CLIENT, result, error, cb);
}

// logoutClient -----------------------------------------------------------------------------

void rpc_Daemon_client::logoutClient(int clientId, bool& success, bson::BSONObj* error, int flag) {
    success = readSuccess(callSync(METHOD_LOGOUT_CLIENT, clientIdParams(clientId), error, flag));
}

void rpc_Daemon_client::emit_logoutClient(int clientId, const SuccessCallback& cb, int flag) {
    using namespace boost::placeholders;
    if (!m_client) return on_logoutClient(bson::BSONObj(), noClientError(), 0, cb);
    callAsync(METHOD_LOGOUT_CLIENT, clientIdParams(clientId),
              boost::bind(&rpc_Daemon_client::on_logoutClient, this, _1, _2, _3, cb), flag);
}

void rpc_Daemon_client::on_logoutClient(const bson::BSONObj& result, const bson::BSONObj& error, int,
                                        const SuccessCallback& cb) {
    deliverSuccess(METHOD_LOGOUT_CLIENT, result, error, cb);
}

// registerServer ---------------------------------------------------------------------------

void rpc_Daemon_client::registerServer(const std::string& tag, const std::string& address, bool& success,
                                       bson::BSONObj* error, int flag) {
    success = readSuccess(callSync(METHOD_REGISTER_SERVER, registerParams(tag, address), error, flag));
}

void rpc_Daemon_client::emit_registerServer(const std::string& tag, const std::string& address,
                                            const SuccessCallback& cb, int flag) {
    using namespace boost::placeholders;
    if (!m_client) return on_registerServer(bson::BSONObj(), noClientError(), 0, cb);
    callAsync(METHOD_REGISTER_SERVER, registerParams(tag, address),
              boost::bind(&rpc_Daemon_client::on_registerServer, this, _1, _2, _3, cb), flag);
}

void rpc_Daemon_client::on_registerServer(const bson::BSONObj& result, const bson::BSONObj& error, int,
                                          const SuccessCallback& cb) {
    deliverSuccess(METHOD_REGISTER_SERVER, result, error, cb);
}

// requestServer ----------------------------------------------------------------------------

void rpc_Daemon_client::requestServer(const std::string& tag, std::string& address, bson::BSONObj* error,
                                      int flag) {
    address = readString(callSync(METHOD_REQUEST_SERVER, tagParams(tag), error, flag), FIELD_ADDRESS);
}

void rpc_Daemon_client::emit_requestServer(const std::string& tag, const AddressCallback& cb, int flag) {
    using namespace boost::placeholders;
    if (!m_client) return on_requestServer(bson::BSONObj(), noClientError(), 0, cb);
    callAsync(METHOD_REQUEST_SERVER, tagParams(tag),
              boost::bind(&rpc_Daemon_client::on_requestServer, this, _1, _2, _3, cb), flag);
}

void rpc_Daemon_client::on_requestServer(const bson::BSONObj& result, const bson::BSONObj& error, int,
                                         const AddressCallback& cb) {
    bson::BSONObj err = error;
    std::string address = readResult(METHOD_REQUEST_SERVER, result, err, std::string(), readAddressField);
    if (cb) cb(address, err);
    countTraffic(std::string("on_") + METHOD_REQUEST_SERVER, result.objsize());
}

}  // namespace Daemon
