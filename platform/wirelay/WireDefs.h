#pragma once
// Types and constants shared by every part of the networking layer: package kinds,
// answer status, error ids of the layer's own error documents, handler forms.
#include <cstddef>
#include <map>
#include <string>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>

#include "toolbox/Bson.h"

namespace net {

class NetConnection;
class RPCClient;
class RPCServer;
class NetPackage;
class NetPackageAlloc;
class IRPCParamBuilder;

typedef boost::shared_ptr<NetConnection> NetConnectionPtr;
typedef boost::shared_ptr<RPCClient> RPCClientPtr;
typedef boost::shared_ptr<RPCServer> RPCServerPtr;
typedef boost::shared_ptr<NetPackage> NetPackagePtr;
typedef boost::shared_ptr<IRPCParamBuilder> IRPCParamBuilderPtr;

// Kind of one package on the wire.
enum PackageKind {
    PACKAGE_REQUEST = 1,       // one answer expected
    PACKAGE_SUBSCRIBE = 2,     // any number of answers under the same sequence number
    PACKAGE_REPLY = 3,         // body {"status": AnswerStatus, "params": document}
    PACKAGE_NOTIFICATION = 4,  // named push outside any request
    PACKAGE_PING = 5,          // keep-alive check from a client
    PACKAGE_PONG = 6,          // answer to a keep-alive check
    PACKAGE_REFUSED = 7,       // server to client before it closes: body is the error document
    PACKAGE_HELLO = 8,         // client's first package where the server asks for a peer secret: {"secret": text}
};

enum AnswerStatus {
    ANSWER_OK = 0,
    ANSWER_ERROR = 1,
};

// Error ids of documents the layer itself makes (utils::YVError::makeErrorBson form).
enum WireErrorId {
    WIRE_ERR_NOT_CONNECTED = 100001,
    WIRE_ERR_CONNECTION_LOST = 100002,
    WIRE_ERR_TIMEOUT = 100003,
    WIRE_ERR_CONNECT_FAILED = 100004,
    WIRE_ERR_NO_FUNCTION = 100005,
    WIRE_ERR_HANDLER = 100006,
    WIRE_ERR_CLOSED = 100007,
    WIRE_ERR_BAD_REPLY = 100008,
    WIRE_ERR_NOT_SENT = 100009,  // the package could not be encoded or is above the frame limit
    WIRE_ERR_REFUSED = 100010,   // the server refused the connection (limit, peer secret)
};

// Field of the hello package that carries the peer secret.
extern const char* const HELLO_SECRET;  // "secret"
// Equal texts, in a time that does not depend on where they differ.
bool sameSecret(const std::string& a, const std::string& b);

// Engine-level names shared by both ends.
extern const char* const FUNC_CONNECT;        // "connect"  (client subscription)
extern const char* const FUNC_DISCONNECT;     // "disconnect" (client request)
extern const char* const FUNC_ON_CONNECTED;   // "onConnected" (server event)
extern const char* const FUNC_ON_ERROR;       // "onError" (server event)

// Largest frame the decoder takes whatever the settings say (bytes, the length prefix
// included): the record format's largest document. A larger one would make the BSON
// library itself refuse the document.
constexpr std::size_t MAX_FRAME_BYTES_LIMIT = static_cast<std::size_t>(bson::BSONObjMaxUserSize);
// Largest frame accepted by default.
constexpr std::size_t DEFAULT_MAX_FRAME_BYTES = MAX_FRAME_BYTES_LIMIT;
// Bytes that may wait to be sent on one connection by default (0: no bound); a peer that
// does not read past this is disconnected.
constexpr std::size_t DEFAULT_MAX_SEND_QUEUE_BYTES = 64u * 1024u * 1024u;
// Open connections a server takes by default (0: no bound); the next one is refused.
constexpr std::size_t DEFAULT_MAX_CONNECTIONS = 512;
// Bytes of memory that the send queues of all connections of one server may hold together by
// default (0: no bound); the connection whose frame would take them past it is cut.
constexpr std::size_t DEFAULT_MAX_TOTAL_SEND_QUEUE_BYTES = 512u * 1024u * 1024u;
// Connections that have not presented the peer secret yet, where one is asked, held at most
// by default (a newcomer past it takes the place of the one that has waited longest): they
// are counted apart from the admitted ones and never take their places.
constexpr std::size_t DEFAULT_MAX_UNADMITTED = 32;
// Seconds a connection has to present the peer secret, by default.
constexpr int DEFAULT_HELLO_SECONDS = 5;
// Largest frame read from a peer before it has presented the secret: a hello is a few bytes.
constexpr std::size_t HELLO_MAX_FRAME_BYTES = 1024;
// Seconds a server connection may hold a frame it has begun but not completed, or stay
// without any complete frame since it was accepted, by default (0: no limit).
constexpr int DEFAULT_PARTIAL_FRAME_SECONDS = 30;
// A configured bound above the limit (or 0) means the limit.
inline std::size_t effectiveFrameBound(std::size_t configured) {
    return configured == 0 || configured > MAX_FRAME_BYTES_LIMIT ? MAX_FRAME_BYTES_LIMIT : configured;
}

// Server handler: answer = handler(params, seq, connection); an empty answer sends nothing.
typedef boost::function<bson::BSONObj(const bson::BSONObj&, long long, const NetConnectionPtr&)> RPCFunc;
typedef std::map<std::string, RPCFunc> RPCFuncTable;

// Client result handler: (result, error, flag); an error of 5 bytes or less means success.
typedef boost::function<void(const bson::BSONObj&, const bson::BSONObj&, int)> RPCResultFunc;
// Client notification handler: (name, params).
typedef boost::function<void(const std::string&, const bson::BSONObj&)> RPCNotificationFunc;

// A document of 5 bytes or less holds no element.
inline bool isEmptyDoc(const bson::BSONObj& obj) { return obj.objsize() <= 5; }

}  // namespace net
