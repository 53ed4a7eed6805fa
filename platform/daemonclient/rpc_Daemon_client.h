#pragma once
// Client stubs of the daemon protocol over one Wirelay RPC client (`m_client`, set by the
// owner). Synchronous forms block the calling thread and must not be called on the
// client's I/O thread; the on_ handlers and the callbacks of the emit_ forms run on that
// I/O thread, except when there is no client yet: then the callback runs at once on the
// caller's thread with the error of id ERROR_NO_DAEMON_CLIENT and no request is sent.
#include <string>

#include <boost/function.hpp>

#include "wirelay/IRPCParamBuilder.h"
#include "wirelay/RPCClient.h"

namespace Daemon {

typedef boost::function<void(const bson::BSONObj& error)> ConnectCallback;
typedef boost::function<void(bool success, const bson::BSONObj& error)> SuccessCallback;
typedef boost::function<void(const std::string& address, const bson::BSONObj& error)> AddressCallback;

class rpc_Daemon_client {
public:
    virtual ~rpc_Daemon_client();
    // Name hook: the method name as sent.
    virtual std::string methodName(const std::string& name) const;
    virtual net::IRPCParamBuilderPtr createParamBuilder();

    // Generic calls; they need `m_client`. The builder's package maker is used when one is
    // given. Synchronous ones throw the error document.
    virtual bson::BSONObj request(const std::string& method, const net::IRPCParamBuilderPtr& builder, int flag);
    virtual long long emitRequest(const std::string& method, const net::IRPCParamBuilderPtr& builder,
                                  const net::RPCResultFunc& handler, int flag);
    virtual bson::BSONObj subscribe(const std::string& method, const net::IRPCParamBuilderPtr& builder, int flag);
    virtual long long emitSubscribe(const std::string& method, const net::IRPCParamBuilderPtr& builder,
                                    const net::RPCResultFunc& handler, int flag);

    // Each method in three forms. The synchronous one fills its output, and `error` (when
    // given) with the failure; the emit_ form returns at once and calls back once; the on_
    // form is the result handler bound into emit_.
    virtual void connect(bson::BSONObj& result, bson::BSONObj* error, int flag = 0);
    virtual void emit_connect(const ConnectCallback& cb, int flag = 0);
    virtual void on_connect(const bson::BSONObj& result, const bson::BSONObj& error, int rpcFlag,
                            const ConnectCallback& cb);

    virtual void disconnect(bool& success, bson::BSONObj* error, int flag = 0);
    virtual void emit_disconnect(const SuccessCallback& cb, int flag = 0);
    virtual void on_disconnect(const bson::BSONObj& result, const bson::BSONObj& error, int rpcFlag,
                               const SuccessCallback& cb);

    virtual void loginClient(int clientId, bool& success, bson::BSONObj* error, int flag = 0);
    virtual void emit_loginClient(int clientId, const SuccessCallback& cb, int flag = 0);
    virtual void on_loginClient(const bson::BSONObj& result, const bson::BSONObj& error, int rpcFlag,
                                const SuccessCallback& cb);

    virtual void logoutClient(int clientId, bool& success, bson::BSONObj* error, int flag = 0);
    virtual void emit_logoutClient(int clientId, const SuccessCallback& cb, int flag = 0);
    virtual void on_logoutClient(const bson::BSONObj& result, const bson::BSONObj& error, int rpcFlag,
                                 const SuccessCallback& cb);

    virtual void registerServer(const std::string& tag, const std::string& address, bool& success,
                                bson::BSONObj* error, int flag = 0);
    virtual void emit_registerServer(const std::string& tag, const std::string& address, const SuccessCallback& cb,
                                     int flag = 0);
    virtual void on_registerServer(const bson::BSONObj& result, const bson::BSONObj& error, int rpcFlag,
                                   const SuccessCallback& cb);

    virtual void requestServer(const std::string& tag, std::string& address, bson::BSONObj* error, int flag = 0);
    virtual void emit_requestServer(const std::string& tag, const AddressCallback& cb, int flag = 0);
    virtual void on_requestServer(const bson::BSONObj& result, const bson::BSONObj& error, int rpcFlag,
                                  const AddressCallback& cb);

    net::RPCClientPtr m_client;

private:
    typedef boost::function<void(bson::BSONObjBuilder&)> ParamFill;
    net::IRPCParamBuilderPtr buildParams(const char* method, const ParamFill& fill);
    // Synchronous call: the result, or an empty document with `error` filled.
    bson::BSONObj callSync(const char* method, const ParamFill& fill, bson::BSONObj* error, int flag);
    // Counts and emits a request whose result goes to `handler`.
    void callAsync(const char* method, const ParamFill& fill, const net::RPCResultFunc& handler, int flag);
    // Result handling of the methods that answer `success`.
    void deliverSuccess(const char* method, const bson::BSONObj& result, const bson::BSONObj& error,
                        const SuccessCallback& cb);
    // Reads the reply field, turning a failure into the parse error; counts the result.
    template <class T, class Read>
    T readResult(const char* method, const bson::BSONObj& result, bson::BSONObj& error, T fallback, Read read);
};

}  // namespace Daemon
