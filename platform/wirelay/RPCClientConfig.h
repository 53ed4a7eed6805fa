#pragma once
// Settings of one RPC client. Plain value, copied into the client by setConfig.
// Times are whole seconds; 0 switches the check off.
#include <cstddef>
#include <string>

#include "wirelay/WireDefs.h"

namespace net {

struct RPCClientConfig {
    std::string address;                       // "host:port"; when set, replaces the constructor's endpoint
    std::string tagTemplate;                   // kept for the callers; not used by the layer
    bool isGetdAddressFromNameServer = false;  // kept for the callers; not used by the layer
    bool isUsedAloneIO = false;                // engine-made clients get an I/O thread of their own
    int timeoutSecond = 5;                     // connect (and TLS handshake) time-out
    int keepAliveCheckSecond = 10;             // idle period after which a ping is sent; silence for two periods drops the connection
    int reconnectSecond = 3;                   // wait before a new attempt after a loss or a failed attempt
    int requestTimeoutSecond = 30;             // time a request may wait for its answer
    bool isUseSSL = false;                     // TLS; the server is verified against sslCaPath
    std::string sslCaPath;                     // CA certificate file (PEM)
    std::size_t maxFrameBytes = DEFAULT_MAX_FRAME_BYTES;
    std::string peerSecret;                    // presented first on every connection when set (RPCServer::setPeerSecret)
    std::size_t maxSendQueueBytes = DEFAULT_MAX_SEND_QUEUE_BYTES;  // 0: no bound; past it the connection is closed
};

}  // namespace net
