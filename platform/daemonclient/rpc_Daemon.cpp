#include "daemonclient/rpc_Daemon.h"

#include <climits>
#include <cmath>

#include "toolbox/SafeFile.h"

namespace Daemon {

const char* const METHOD_CONNECT = "connect";
const char* const METHOD_DISCONNECT = "disconnect";
const char* const METHOD_LOGIN_CLIENT = "loginClient";
const char* const METHOD_LOGOUT_CLIENT = "logoutClient";
const char* const METHOD_REGISTER_SERVER = "registerServer";
const char* const METHOD_REQUEST_SERVER = "requestServer";
const char* const METHOD_RESTART_SERVERS = "restartServers";

const char* const FIELD_CLIENT_ID = "client_id";
const char* const FIELD_TAG = "tag";
const char* const FIELD_ADDRESS = "address";
const char* const FIELD_SUCCESS = "success";

const char* const PEER_SECRET_FILE = "daemon.secret";

std::string readPeerSecret(const std::string& folder) {
    // A secret is a line of hex digits; never read through a link or from a FIFO.
    const std::size_t kMaxSecretBytes = 4096;
    std::string text;
    if (!utils::readRegularFile(folder + "/" + PEER_SECRET_FILE, text, kMaxSecretBytes)) return std::string();
    const std::size_t nul = text.find('\0');
    return nul == std::string::npos ? text : text.substr(0, nul);
}

bson::BSONObj notLoginedError() { return BSON("error" << "not logined"); }
bson::BSONObj fieldParseError() { return BSON("error" << "字段解析错误"); }

int readClientId(const bson::BSONObj& params) {
    bson::BSONElement e = params[FIELD_CLIENT_ID];
    switch (e.type()) {
        case bson::EOO:
            return ABSENT_CLIENT_ID;
        case bson::NumberInt:
            return e.Int();
        case bson::NumberLong:
            return static_cast<int>(static_cast<unsigned long long>(e.Long()) & 0xFFFFFFFFull);
        case bson::NumberDouble: {
            double d = e.Double();
            if (!std::isfinite(d) || d < static_cast<double>(INT_MIN) || d > static_cast<double>(INT_MAX)) return 0;
            return static_cast<int>(d);
        }
        default:
            return 0;
    }
}

std::string readString(const bson::BSONObj& obj, const char* field) {
    bson::BSONElement e = obj[field];
    return e.type() == bson::String ? e.String() : std::string();
}

bool readSuccess(const bson::BSONObj& obj) {
    bson::BSONElement e = obj[FIELD_SUCCESS];
    return e.type() == bson::Bool && e.Bool();
}

}  // namespace Daemon
