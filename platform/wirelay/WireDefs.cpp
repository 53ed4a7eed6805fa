#include "wirelay/WireDefs.h"

namespace net {

const char* const FUNC_CONNECT = "connect";
const char* const FUNC_DISCONNECT = "disconnect";
const char* const FUNC_ON_CONNECTED = "onConnected";
const char* const FUNC_ON_ERROR = "onError";

}  // namespace net
