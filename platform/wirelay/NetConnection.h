#pragma once
// One accepted connection of an RPCServer. Lives in a shared pointer held by the server
// while open and by whoever keeps it; all socket work runs on the connection's own strand,
// so its operations may be called from any thread. A send after close is a no-op.
#include <atomic>
#include <string>

#include <boost/enable_shared_from_this.hpp>

#include "wirelay/NetPackage.h"

namespace net {

namespace detail {
class FramedChannel;
class ServerCore;
}

class NetConnection : public boost::enable_shared_from_this<NetConnection> {
public:
    explicit NetConnection(const boost::shared_ptr<detail::FramedChannel>& channel);
    ~NetConnection();
    NetConnection(const NetConnection&) = delete;
    NetConnection& operator=(const NetConnection&) = delete;

    // "host:port" of the peer, fixed at accept; unique among open connections.
    const std::string& peerAddress() const { return m_strPeer; }
    // Bare IP text of the peer.
    const std::string& remoteHost() const { return m_strRemoteHost; }
    const std::string& localAddress() const { return m_strLocal; }
    // Package mode of the connection: that of the last request or subscription read from
    // the peer (0 before the first). Answers and notifications are sent in it.
    int mode() const { return m_nMode.load(); }
    bool isOpen() const;
    // Reported connected to the server's handlers (after the peer secret, when one is asked).
    bool isAdmitted() const { return m_bAdmitted.load(); }

    // Queues the package for sending; false when the connection is closed. The flag is
    // accepted for the callers' form and has no effect.
    bool sendPackage(const NetPackagePtr& pkg, bool flag = true);
    // Queues a frame already encoded (shared, not copied); false when closed.
    bool sendFrame(const detail::SharedFrame& frame);
    // Closes the socket; the server then reports "onError" once.
    void close();

    detail::FramedChannel& channel() { return *m_channel; }

private:
    friend class detail::ServerCore;  // sets the mode and admission on the strand

    boost::shared_ptr<detail::FramedChannel> m_channel;
    std::atomic<int> m_nMode{0};
    std::atomic<bool> m_bAdmitted{false};  // reported connected; may call and get pushes
    bool m_bWaiting = false;  // holds a place among those waiting for the secret (server's m_connMutex)
    std::string m_strPeer, m_strRemoteHost, m_strLocal;
};

}  // namespace net
