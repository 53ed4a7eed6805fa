#pragma once
// The option quote gateway's protocol as its clients speak it: the "request" parameters for
// one contract, the reply's "error_no" and "records", and the gateway address of a
// connection entry. Pure functions; any thread.
#include <string>
#include <vector>

#include "toolbox/Bson.h"

namespace mdquoter {
namespace optionvss {

// The request record of one poll; the gateway knows its client by the tag.
struct OptionReq {
    std::string clientTag;  // the connection entry's investor id
};

extern const char* const kGatewayFunction;  // "request"

// {"func": "request", "func_no": "30003", "client_tag", "is_query": "1", "is_multi": "0",
//  "param": [{"name": "STKBD", "value": 15, "is_encrypt": false},
//            {"name": "OPT_NUM", "value": code, "is_encrypt": false}]}
bson::BSONObj buildQuoteRequest(const OptionReq& req, const std::string& code);

// The elements of the reply's "records"; false when it has none or they are not an array.
bool readRecords(const bson::BSONObj& reply, std::vector<bson::BSONElement>& out);

// A field as a 32-bit integer: an int; a long or a double (plus 0.00001, truncated) that fits;
// a bool; a text holding a decimal number. A field that does not convert throws a standard
// exception (std::invalid_argument "undef value type of field [name]" for other types); a
// missing field throws the text "value of field [name] not found" (a std::string).
int readIntField(const bson::BSONObj& doc, const std::string& name);

// Host and port of "scheme://host:port", "host:port" or "host" (port 0); a port that is not
// a decimal number in 0..65535 gives 0.
void splitGatewayAddress(const std::string& address, std::string& host, int& port);

}  // namespace optionvss
}  // namespace mdquoter
