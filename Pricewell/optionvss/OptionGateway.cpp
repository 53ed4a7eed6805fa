/*
 * Speaks the gateway's protocol for OptionClient: it builds the request for one contract, pulls
 * the record list and integer fields out of a reply, and splits an address entry. The functions
 * share no state. textNumber and fitInt keep number parsing strict, so text with trailing
 * characters or a value beyond 32 bits throws instead of being cut; a bad port is turned into 0
 * instead.
 */
#include "Pricewell/optionvss/OptionGateway.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include <boost/format.hpp>

namespace mdquoter {
namespace optionvss {

const char* const kGatewayFunction = "request";

namespace {
const char* const kQuoteFunctionNo = "30003";
constexpr int kBoardOfOptions = 15;  // "STKBD" of the option board
constexpr double kIntRounding = 0.00001;
constexpr int kLargestPort = 65535;

// The whole text as a decimal long, or throws.
long textNumber(const std::string& text, const std::string& name) {
    if (text.empty()) throw std::invalid_argument("empty value of field [" + name + "]");
    // strtol does not clear errno on success, so a leftover ERANGE would look like an overflow
    // here.
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (*end != '\0') throw std::invalid_argument("value of field [" + name + "] is not a number");
    if (errno == ERANGE) throw std::out_of_range("value of field [" + name + "] out of range");
    return v;
}

int fitInt(long long v, const std::string& name) {
    if (v < INT_MIN || v > INT_MAX) throw std::out_of_range("value of field [" + name + "] out of range");
    return static_cast<int>(v);
}
}  // namespace

bson::BSONObj buildQuoteRequest(const OptionReq& req, const std::string& code) {
    bson::BSONObjBuilder b;
    b.append("func", kGatewayFunction);
    b.append("func_no", kQuoteFunctionNo);
    b.append("client_tag", req.clientTag);
    b.append("is_query", "1");
    b.append("is_multi", "0");
    // The array is written into b's own buffer, so done() has to close it before b.obj().
    bson::BSONArrayBuilder param(b.subarrayStart("param"));
    param.append(BSON("name" << "STKBD" << "value" << kBoardOfOptions << "is_encrypt" << false));
    param.append(BSON("name" << "OPT_NUM" << "value" << code << "is_encrypt" << false));
    param.done();
    return b.obj();
}

bool readRecords(const bson::BSONObj& reply, std::vector<bson::BSONElement>& out) {
    const bson::BSONElement records = reply.getField("records");
    if (records.type() != bson::Array) return false;
    // The elements point into the reply's data: reply has to outlive out.
    out = records.Array();
    return true;
}

int readIntField(const bson::BSONObj& doc, const std::string& name) {
    const bson::BSONElement e = doc.getField(name);
    switch (e.type()) {
        case bson::EOO: throw (boost::format("value of field [%s] not found") % name).str();
        case bson::NumberInt: return e.numberInt();
        case bson::NumberLong: return fitInt(e.numberLong(), name);
        case bson::NumberDouble: {
            // Absorbs small binary errors below a whole number: 6.999995 gives 7.000005 and so 7,
            // while 6.5 gives 6.
            const double v = std::trunc(e.numberDouble() + kIntRounding);
            // Written as a negated range so that NaN, which fails both comparisons, is refused as
            // well.
            if (!(v >= INT_MIN && v <= INT_MAX)) throw std::out_of_range("value of field [" + name + "] out of range");
            return static_cast<int>(v);
        }
        case bson::Bool: return e.boolean() ? 1 : 0;
        case bson::String: return fitInt(textNumber(e.str(), name), name);
        default: throw std::invalid_argument((boost::format("undef value type of field [%s]") % name).str());
    }
}

void splitGatewayAddress(const std::string& address, std::string& host, int& port) {
    std::string rest = address;
    const std::size_t scheme = rest.find("://");
    if (scheme != std::string::npos) rest = rest.substr(scheme + 3);
    const std::size_t colon = rest.find(':');
    // Without a colon the count is npos and host takes the rest whole.
    host = rest.substr(0, colon);
    port = 0;
    if (colon == std::string::npos) return;
    try {
        const long v = textNumber(rest.substr(colon + 1), "port");
        // 70000 parses but is out of range, so port keeps the 0 set above.
        if (v >= 0 && v <= kLargestPort) port = static_cast<int>(v);
    } catch (const std::exception&) {
        port = 0;  // the entry names no usable port; connecting fails and says so
    }
}

}  // namespace optionvss
}  // namespace mdquoter
