/*
 * Converts an error value to and from its BSON document; reading is more lenient than writing, and
 * an unusable id becomes -1.
 */
#include "toolbox/YVError.h"

namespace utils {

bson::BSONObj YVError::toBson() const {
    bson::BSONObjBuilder b;
    b.append("error_id", m_nErrorId);
    b.append("error_msg", m_strErrorMsg);
    return b.obj();
}

void YVError::bsonValueFromObj(const bson::BSONObj& obj) {
    bson::BSONElement id = obj["error_id"];
    if (id.eoo()) id = obj["id"];
    bson::BSONElement msg = obj["error_msg"];
    if (msg.eoo()) msg = obj["msg"];
    if (id.eoo() && msg.eoo()) {
        m_nErrorId = -1;
        m_strErrorMsg = obj.toString();
        return;
    }
    // A missing or non-numeric id must not read as 0, which means success: {"msg": "x"} gives id
    // -1 and message "x".
    m_nErrorId = id.isNumber() ? id.numberInt() : -1;
    m_strErrorMsg = msg.type() == bson::String ? msg.String() : std::string();
}

bson::BSONObj YVError::makeErrorBson(int id, const std::string& msg) {
    return YVError(id, msg).toBson();
}

std::string YVError::toString() const {
    return std::to_string(m_nErrorId) + ":" + m_strErrorMsg;
}

}  // namespace utils
