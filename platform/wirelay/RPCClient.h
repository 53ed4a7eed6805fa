#pragma once
// Client end of the RPC layer. Every handler runs on the client's strand over the I/O
// service it was built on (its "I/O thread"); public operations may be called from any
// thread: a request is written on the calling thread when the socket takes it at once (no
// hand-off), the rest of the work is posted to the strand. One timer per client serves
// every request's time-out. Once close() has run (pending calls are then told the
// closed error) or the I/O service has stopped, no handler is called again; destroying the
// client drops pending handlers without calling them.
//
// Connection: emitSubscribe("connect") or connect() starts connecting when idle. Every
// "connect" subscription is called with an empty error at each connection made while it
// lasts; a failure (attempt failed, connection lost, "disconnect", close) is told to it once
// with a non-empty error and ends it, so a subscriber that wants to hear of the next
// connection subscribes again. After a loss or failed attempt the client tries again every
// reconnectSecond (unless closed or disconnected on request).
//
// Requests get exactly one call: the answer, an error answer, the time-out error or the
// loss of the connection. Subscriptions get every answer until the connection is lost
// (then one error). A request made while not connected gets the not-connected error.
#include <string>

#include <boost/asio/io_context.hpp>

#include "wirelay/IRPCParamBuilder.h"
#include "wirelay/NetClient.h"
#include "wirelay/NetPackageAlloc.h"
#include "wirelay/RPCClientConfig.h"

namespace net {

namespace detail {
class ClientCore;
}

class RPCClient : public NetClient {
public:
    RPCClient(boost::asio::io_context& io, const std::string& host, unsigned short port);
    // Closes; must happen before the I/O service is destroyed.
    ~RPCClient() override;
    RPCClient(const RPCClient&) = delete;
    RPCClient& operator=(const RPCClient&) = delete;

    // Takes effect at the next connection attempt.
    void setConfig(const RPCClientConfig& config);
    RPCClientConfig config() const;
    void setNotificationFunc(const RPCNotificationFunc& func);

    // Returns the id of the call (its sequence number).
    long long emitSubscribe(const std::string& name, const bson::BSONObj& params, const RPCResultFunc& handler);
    // "disconnect" is handled here: the connection is closed (no new attempt until the next
    // "connect" subscription or connect()) and the handler, if any, gets {"success": true}.
    long long emitRequest(const std::string& name, const bson::BSONObj& params, const RPCResultFunc& handler,
                          int flag = 0);

    // Synchronous request: the answer, or throws the error document (bson::BSONObj).
    // Must not be called on the client's own I/O thread, nor on a thread that alone runs its
    // I/O service (throws at once there).
    bson::BSONObj requestByAlloc(const std::string& method, const bson::BSONObj& params,
                                 NetPackageAlloc* alloc = nullptr, int flag = 0);
    long long emitRequestByAlloc(const std::string& method, const bson::BSONObj& params, NetPackageAlloc* alloc,
                                 const RPCResultFunc& handler, int flag = 0);
    // Synchronous subscription: waits for the first answer (returned) or error (thrown);
    // later answers are dropped.
    bson::BSONObj subscribeByAlloc(const std::string& method, const bson::BSONObj& params,
                                   NetPackageAlloc* alloc = nullptr, int flag = 0);
    long long emitSubscribeByAlloc(const std::string& method, const bson::BSONObj& params, NetPackageAlloc* alloc,
                                   const RPCResultFunc& handler, int flag = 0);

    // "host:port" of the server as configured.
    std::string remoteAddress() const;
    // "host:port" of the local end of the current connection; "" when not connected.
    std::string localAddress() const;
    bool isConnected() const override;
    const std::string& host() const { return m_strHost; }
    unsigned short port() const { return m_nPort; }

    // Starts connecting when idle.
    void connect();
    // Closes for good: pending calls get the closed error, no further attempt.
    void close();

private:
    boost::shared_ptr<detail::ClientCore> m_core;
    std::string m_strHost;
    unsigned short m_nPort;
};

}  // namespace net
