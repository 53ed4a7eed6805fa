#include "Pricewell/ConnectWatch.h"

#include <algorithm>

#include <boost/asio/steady_timer.hpp>

#include "wirelay/RPCClient.h"

namespace pricewell {

namespace {
const int kLeastPauseSeconds = 1;
}

std::shared_ptr<ConnectWatch> ConnectWatch::start(const net::RPCClientPtr& client, boost::asio::io_context& io,
                                                   const net::RPCResultFunc& handler) {
    std::shared_ptr<ConnectWatch> w(new ConnectWatch(client, io, handler));
    w->subscribe();
    return w;
}

void ConnectWatch::subscribe() {
    net::RPCClientPtr client = m_client.lock();
    if (!client) return;
    std::weak_ptr<ConnectWatch> weak = shared_from_this();
    m_nId = client->emitSubscribe(net::FUNC_CONNECT, bson::BSONObj(), [weak](const bson::BSONObj& r, const bson::BSONObj& e, int) {
        if (auto self = weak.lock()) self->onResult(r, e);
    });
}

void ConnectWatch::onResult(const bson::BSONObj& result, const bson::BSONObj& error) {
    if (m_handler) m_handler(result, error, 0);
    if (net::isEmptyDoc(error)) return;
    // A closed client makes no more connections.
    if (error["error_id"].isNumber() && error["error_id"].numberInt() == net::WIRE_ERR_CLOSED) return;
    net::RPCClientPtr client = m_client.lock();
    if (!client) return;
    auto timer = std::make_shared<boost::asio::steady_timer>(m_io);
    timer->expires_after(std::chrono::seconds(std::max(kLeastPauseSeconds, client->config().reconnectSecond)));
    std::weak_ptr<ConnectWatch> weak = shared_from_this();
    timer->async_wait([weak, timer](const boost::system::error_code& ec) {
        if (auto self = weak.lock())
            if (!ec) self->subscribe();
    });
}

}  // namespace pricewell
