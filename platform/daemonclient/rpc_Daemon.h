#pragma once
// Names, fields and fixed values of the daemon protocol, shared by the daemon's skeleton
// and the clients' stubs, and the parameter and reply readers both ends use. Pure
// functions, callable from any thread.
#include <string>

#include "toolbox/Bson.h"

namespace Daemon {

extern const char* const METHOD_CONNECT;          // "connect"
extern const char* const METHOD_DISCONNECT;       // "disconnect"
extern const char* const METHOD_LOGIN_CLIENT;     // "loginClient"
extern const char* const METHOD_LOGOUT_CLIENT;    // "logoutClient"
extern const char* const METHOD_REGISTER_SERVER;  // "registerServer"
extern const char* const METHOD_REQUEST_SERVER;   // "requestServer"
extern const char* const METHOD_RESTART_SERVERS;  // "restartServers"

extern const char* const FIELD_CLIENT_ID;  // "client_id"
extern const char* const FIELD_TAG;        // "tag"
extern const char* const FIELD_ADDRESS;    // "address"
extern const char* const FIELD_SUCCESS;    // "success"

// Error id of every client form called before the stub has an RPC client.
const int ERROR_NO_DAEMON_CLIENT = 200000;
// Client id a request without "client_id" is read as.
const int ABSENT_CLIENT_ID = 2147483647;

// File beside the address file in which the daemon keeps the installation's peer secret
// (readable by the daemon's user only); every connection to the daemon presents it first.
extern const char* const PEER_SECRET_FILE;  // "daemon.secret"
// The secret kept in `folder`; empty when the file cannot be read.
std::string readPeerSecret(const std::string& folder);

// {"error": "not logined"}: a connection that has not logged in called another method.
bson::BSONObj notLoginedError();
// {"error": "字段解析错误"}: a reply could not be read.
bson::BSONObj fieldParseError();

// "client_id" from any BSON number (a double is cut towards zero, a 64-bit integer keeps its
// low 32 bits; a double outside the int range and any other type give 0), ABSENT_CLIENT_ID
// when the field is absent.
int readClientId(const bson::BSONObj& params);
// The field when it is a BSON string, else an empty text.
std::string readString(const bson::BSONObj& obj, const char* field);
// True only for a BSON boolean true.
bool readSuccess(const bson::BSONObj& obj);

}  // namespace Daemon
