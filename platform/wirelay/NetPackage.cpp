#include "wirelay/NetPackage.h"

namespace net {

void NetPackage::setReply(int status, const bson::BSONObj& params) {
    bson::BSONObjBuilder b;
    b.append("status", status);
    b.append("params", params);
    m_body = b.obj();
}

std::string NetPackage::encode() const {
    bson::BSONObjBuilder b;
    b.append("seq", static_cast<long long>(m_nSeq));
    b.append("kind", m_nKind);
    b.append("name", m_strName);
    b.append("mode", m_nMode);
    b.append("body", m_body);
    bson::BSONObj obj = b.done();
    return std::string(obj.objdata(), static_cast<std::size_t>(obj.objsize()));
}

int NetPackage::size() const { return static_cast<int>(encode().size()); }

}  // namespace net
