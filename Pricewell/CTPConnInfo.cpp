#include "Pricewell/CTPConnInfo.h"

#include "Pricewell/MarketCodes.h"

namespace mdquoter {

CTPConnInfo CTPConnInfo::fromBson(const bson::BSONObj& o) {
    CTPConnInfo info;
    pricewell::readStringField(info.name, o, "name");
    pricewell::readStringField(info.name_zh, o, "name_zh");
    pricewell::readStringField(info.brokerId, o, "brokerId");
    pricewell::readStringField(info.investorId, o, "investorId");
    pricewell::readStringField(info.password, o, "password");
    bson::BSONElement addrs = o["addrs"];
    if (addrs.type() == bson::Array) {
        for (bson::BSONObjIterator it(addrs.embeddedObject()); it.more();) {
            std::string a;
            if (pricewell::readStringElement(it.next(), a)) info.addrs.push_back(a);
        }
    }
    return info;
}

bool isPlainName(const std::string& text) {
    return text.find_first_of("/\\") == std::string::npos && text.find("..") == std::string::npos;
}

}  // namespace mdquoter
