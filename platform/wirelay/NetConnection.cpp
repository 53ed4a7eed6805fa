#include "wirelay/NetConnection.h"

#include "wirelay/FramedChannel.h"

namespace net {

NetConnection::NetConnection(const boost::shared_ptr<detail::FramedChannel>& channel)
    : m_channel(channel),
      m_strPeer(channel->peerAddress()),
      m_strRemoteHost(channel->remoteHost()),
      m_strLocal(channel->localAddress()) {}

// No close here: the last owner may be a handler being destroyed with its I/O service, where
// posting is no longer possible. The server closes its connections when it stops.
NetConnection::~NetConnection() = default;

bool NetConnection::isOpen() const { return m_channel->isOpen(); }

bool NetConnection::sendPackage(const NetPackagePtr& pkg, bool) { return m_channel->send(pkg); }

bool NetConnection::sendFrame(const detail::SharedFrame& frame) { return m_channel->sendFrame(frame); }

void NetConnection::close() { m_channel->close("closed by the server"); }

}  // namespace net
