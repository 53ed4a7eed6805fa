#include "Pricewell/LogText.h"

#include <cstring>

namespace pricewell {

namespace {
const char* const kMask = "***";
const char* const kSecretKeys[] = {"pass", "password"};

bool isSecretKey(const char* name) {
    for (const char* k : kSecretKeys)
        if (std::strcmp(name, k) == 0) return true;
    return false;
}

void copyMasked(const bson::BSONObj& in, bson::BSONObjBuilder& out);

void appendMasked(const bson::BSONElement& e, bson::BSONObjBuilder& out) {
    if (isSecretKey(e.fieldName())) {
        out.append(e.fieldName(), kMask);
    } else if (e.type() == bson::Object) {
        bson::BSONObjBuilder sub(out.subobjStart(e.fieldName()));
        copyMasked(e.embeddedObject(), sub);
        sub.done();
    } else if (e.type() == bson::Array) {
        bson::BSONObjBuilder sub(out.subarrayStart(e.fieldName()));
        copyMasked(e.embeddedObject(), sub);
        sub.done();
    } else {
        out.append(e);
    }
}

void copyMasked(const bson::BSONObj& in, bson::BSONObjBuilder& out) {
    for (bson::BSONObjIterator it(in); it.more();) appendMasked(it.next(), out);
}
}  // namespace

bson::BSONObj maskSecrets(const bson::BSONObj& params) {
    bson::BSONObjBuilder b;
    copyMasked(params, b);
    return b.obj();
}

std::string logText(const bson::BSONObj& params) { return maskSecrets(params).jsonString(); }

}  // namespace pricewell
