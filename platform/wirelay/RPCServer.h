#pragma once
// Listening RPC endpoint. Binds in the constructor (so the port is known at once), accepts
// after start(). Holds its open connections in shared pointers under one mutex; each
// connection's requests run on that connection's strand (one at a time per connection,
// several connections at once on the I/O threads). Handlers "onConnected"/"onError" are
// called with empty parameters when a connection is made / lost.
#include <string>
#include <vector>

#include <boost/asio/io_context.hpp>

#include "wirelay/NetConnection.h"
#include "wirelay/RPCRequestProcessor.h"

namespace net {

namespace detail {
class ServerCore;
}

class RPCServer : public RPCRequestProcessor {
public:
    // Binds listenIp:port ("" means 127.0.0.1; port 0 picks a free port). When the port is
    // taken and allowOtherPort is set, a free port is taken instead. The bound port is
    // written back into `port`. Throws utils::YVError when nothing can be bound.
    RPCServer(boost::asio::io_context& io, const std::string& listenIp, unsigned short& port,
              bool allowOtherPort = true, const RPCFuncTable& table = RPCFuncTable());
    // Stops; returns once no handler of this server runs any more. Not from a handler.
    ~RPCServer() override;

    // TLS for every connection accepted afterwards; call before start(). Throws
    // utils::YVError when the files cannot be loaded.
    void setSsl(const std::string& certFile, const std::string& keyFile);
    // Largest frame accepted from a peer; call before start().
    void setMaxFrameBytes(std::size_t bytes);
    // Bytes that may wait to be sent on one connection (0: no bound); a peer past it is
    // disconnected with a log line. For connections accepted afterwards.
    void setSendQueueBound(std::size_t bytes);
    // Bytes of memory the send queues of all connections may hold together (0: no bound); the
    // connection whose frame would take them past it is cut with a log line, and what it held
    // is given back. For connections accepted afterwards.
    void setTotalSendQueueBound(std::size_t bytes);
    // Memory the send queues of all connections hold now (frames and their bookkeeping).
    std::size_t queuedMemory() const;
    // Connections refused or cut before they were admitted, so far. Their log lines are
    // gathered: after a quiet while the first few have a line each, the rest one line a second
    // with the count of each reason.
    std::size_t refusedConnections() const;
    // Admitted connections taken at most (0: no bound); the next peer is told it is refused
    // (WIRE_ERR_REFUSED) and closed, with a log line. Where a peer secret is asked, peers
    // that have not presented it are counted apart (setMaxUnadmitted) and never take these.
    void setMaxConnections(std::size_t count);
    // Where a peer secret is asked: connections waiting to present it held at most (past it
    // the one that has waited longest is closed for the newcomer), and the seconds each has for
    // it (then closed); each with a log line. Before a peer has presented it, only a frame of
    // HELLO_MAX_FRAME_BYTES is read from it.
    void setMaxUnadmitted(std::size_t count);
    void setHelloTimeout(int seconds);
    // Seconds a connection may hold a frame begun but not complete, or stay without any
    // complete frame since it was made (0: no limit); it is then closed with a log line.
    void setPartialFrameTimeout(int seconds);
    // A secret every peer must present in its first package (RPCClientConfig::peerSecret)
    // before it is reported connected or may call; a peer without it, or with another, is
    // refused (WIRE_ERR_REFUSED) with a log line. Empty (the default): no check. Before start().
    void setPeerSecret(const std::string& secret);
    // I/O services the accepted connections are spread over, one after another; each best
    // run by a thread of its own, so that a connection's reads, handlers and answers stay on
    // one thread. Empty (the default): the server's own. Before start().
    void setConnectionServices(const std::vector<boost::asio::io_context*>& services);

    // Starts accepting; the flag is accepted for the callers' form. False when stopped.
    bool start(bool flag = true);
    // Stops accepting and closes every connection. Idempotent.
    void stop();

    const std::string& listenAddress() const { return m_strListenIp; }
    unsigned short port() const { return m_nPort; }

    // One more answer (status ANSWER_OK / ANSWER_ERROR) to the request `seq` of `conn`.
    // False (and nothing sent) when the connection is null or closed. Flag: no effect. The
    // same document sent again from the same thread (a push to each subscription in turn) is
    // not encoded again: the connections share its frame, each with its own sequence number.
    static bool sendData(const bson::BSONObj& doc, long long seq, const NetConnectionPtr& conn,
                         int status = ANSWER_OK, int flag = 0);
    // Named notification to one connection.
    static bool sendNotification(const bson::BSONObj& doc, const std::string& name,
                                 const NetConnectionPtr& conn, int flag);
    // Named notification to every open connection.
    void sendNotification(const bson::BSONObj& doc, const std::string& name);

    // While one lives on a thread, what the thread sends to connections (pushes, answers) is
    // gathered: each connection's frames are handed to it when the outermost ends and go out
    // in one write. A thread that pushes what a feed brings holds one over each burst (the
    // records it took at once); handlers' sends are gathered without one. Not to be held
    // across a wait: nothing gathered goes out before it ends.
    class PushBatch {
    public:
        PushBatch();
        ~PushBatch();
        PushBatch(const PushBatch&) = delete;
        PushBatch& operator=(const PushBatch&) = delete;
    };

    // The open connections that have been admitted (presented the secret, when one is asked).
    std::vector<NetConnectionPtr> connections() const;

private:
    boost::shared_ptr<detail::ServerCore> m_core;
    std::string m_strListenIp;
    unsigned short m_nPort = 0;
};

}  // namespace net
