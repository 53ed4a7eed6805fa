#pragma once
// Frame codec of the wire. A frame is one BSON document (its own little-endian int32 length
// first) {"seq": int64, "kind": int32, "name": string, "mode": int32, "body": document}.
// Pure functions over bytes; no state, callable from any thread.
#include <cstddef>
#include <string>

#include "wirelay/NetPackage.h"

namespace net {

enum DecodeStatus {
    DECODE_OK = 0,         // one package decoded, `consumed` bytes used
    DECODE_NEED_MORE = 1,  // the bytes so far are a valid beginning; read more
    DECODE_MALFORMED = 2,  // not a frame of ours: close the connection
    DECODE_TOO_LARGE = 3,  // announced length above the bound: close the connection
};

struct DecodeResult {
    DecodeStatus status = DECODE_NEED_MORE;
    std::size_t consumed = 0;
    std::string error;  // reason, for the log line
};

class WireFrame {
public:
    // Decodes the first frame of data[0, len). The announced length is checked against
    // maxFrame (never above MAX_FRAME_BYTES_LIMIT) before anything is read; the document is
    // validated before use. Never throws: any failure of the BSON library is DECODE_MALFORMED.
    static DecodeResult decode(const char* data, std::size_t len, std::size_t maxFrame, NetPackage& out);
    static std::string encode(const NetPackage& pkg) { return pkg.encode(); }

private:
    static DecodeResult decodeChecked(const char* data, std::size_t len, std::size_t maxFrame, NetPackage& out);
};

}  // namespace net
