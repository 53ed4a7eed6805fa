#pragma once
// Connection state of a client end, as seen by its users.
namespace net {

class NetClient {
public:
    virtual ~NetClient() = default;
    virtual bool isConnected() const = 0;
};

}  // namespace net
