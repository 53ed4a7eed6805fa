#pragma once
// Hears of every connection an RPC client makes or fails to make: a failure ends a "connect"
// subscription, so the watch subscribes again, after the client's reconnect pause (so that a
// refused attempt does not spin), until the client is closed or the watch is gone.
#include <memory>

#include <boost/asio/io_context.hpp>
#include <boost/weak_ptr.hpp>

#include "wirelay/WireDefs.h"

namespace pricewell {

class ConnectWatch : public std::enable_shared_from_this<ConnectWatch> {
public:
    // `io` runs the pauses; `handler` gets every "connect" result.
    static std::shared_ptr<ConnectWatch> start(const net::RPCClientPtr& client, boost::asio::io_context& io,
                                               const net::RPCResultFunc& handler);
    // The id of the latest "connect" subscription.
    long long subscription() const { return m_nId; }

private:
    ConnectWatch(const net::RPCClientPtr& client, boost::asio::io_context& io, const net::RPCResultFunc& handler)
        : m_client(client), m_io(io), m_handler(handler) {}
    void subscribe();
    void onResult(const bson::BSONObj& result, const bson::BSONObj& error);

    boost::weak_ptr<net::RPCClient> m_client;
    boost::asio::io_context& m_io;
    net::RPCResultFunc m_handler;
    long long m_nId = 0;
};

}  // namespace pricewell
