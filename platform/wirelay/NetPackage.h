#pragma once
// One message of the wire: sequence number, kind, function name, connection mode and the
// body document. Plain value; not shared between threads while being filled.
#include <memory>
#include <string>

#include "wirelay/WireDefs.h"

namespace net {

namespace detail {
// An encoded frame; one buffer may be queued on many connections (a push to many peers).
typedef std::shared_ptr<const std::string> SharedFrame;
}  // namespace detail

class NetPackage {
public:
    NetPackage() = default;
    NetPackage(long long seq, int kind, int mode = 0) : m_nSeq(seq), m_nKind(kind), m_nMode(mode) {}

    long long seq() const { return m_nSeq; }
    int kind() const { return m_nKind; }
    int mode() const { return m_nMode; }
    const std::string& name() const { return m_strName; }
    const bson::BSONObj& body() const { return m_body; }

    void setSeq(long long seq) { m_nSeq = seq; }
    void setKind(int kind) { m_nKind = kind; }
    void setMode(int mode) { m_nMode = mode; }
    void setName(const std::string& name) { m_strName = name; }
    void setName(const char* name, std::size_t len) {
        if (len == 0)
            m_strName.clear();  // a reply's: no call into the string's replace
        else
            m_strName.assign(name, len);
    }
    // Takes an owned copy of the document.
    void setBody(const bson::BSONObj& body) { m_body = body.getOwned(); }

    // Reply body {"status": status, "params": params}.
    void setReply(int status, const bson::BSONObj& params);

    // The encoded frame (one BSON document, its own int32 length first).
    std::string encode() const;
    // Size in bytes of the encoded frame.
    int size() const;

private:
    long long m_nSeq = 0;
    int m_nKind = PACKAGE_REQUEST;
    int m_nMode = 0;
    std::string m_strName;
    bson::BSONObj m_body;
};

}  // namespace net
