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

    // Writes the frame {seq, kind, name, mode, body} into `out`, replacing what it held (its
    // capacity is kept). Throws std::length_error when it would not fit the length prefix.
    static void encodeTo(std::string& out, long long seq, int kind, const std::string& name, int mode,
                         const bson::BSONObj& body);
    // The same for a reply, body {"status": status, "params": params}, copying params once.
    static void encodeReplyTo(std::string& out, long long seq, int mode, int status, const bson::BSONObj& params);
    // Rewrites the sequence number of a frame written above; "seq" is its first field, so
    // one encoded push can go to many subscriptions, each under its own number.
    static void setSeq(std::string& frame, long long seq);
    // Whether data[0, len) begins with a valid BSON document, of at most len bytes, as the
    // BSON library's own check has it; documents of the usual element types are checked here
    // (the library's check allocates for every document), others by it.
    static bool documentValid(const char* data, std::size_t len);
    // The "status" (a number) and "params" (a document) of a reply's body, where it has both;
    // params points into the body.
    static bool replyParts(const bson::BSONObj& body, int& status, bson::BSONObj& params);
    // Bytes of such a frame up to the end of its sequence number (length, "seq" element).
    static constexpr std::size_t SEQ_END_BYTES = 4 + 1 + 4 + 8;

private:
    static DecodeResult decodeChecked(const char* data, std::size_t len, std::size_t maxFrame, NetPackage& out);
};

}  // namespace net
