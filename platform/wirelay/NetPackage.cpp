/*
 * Builds reply bodies and turns a package into its wire frame through WireFrame.
 */
#include "wirelay/NetPackage.h"

#include "wirelay/WireFrame.h"

namespace net {

void NetPackage::setReply(int status, const bson::BSONObj& params) {
    bson::BSONObjBuilder b;
    b.append("status", status);
    b.append("params", params);
    m_body = b.obj();
}

std::string NetPackage::encode() const {
    std::string frame;
    WireFrame::encodeTo(frame, m_nSeq, m_nKind, m_strName, m_nMode, m_body);
    return frame;
}

// Encodes the whole frame to measure it; nothing is cached.
int NetPackage::size() const { return static_cast<int>(encode().size()); }

}  // namespace net
