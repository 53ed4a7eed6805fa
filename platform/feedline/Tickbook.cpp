/*
 * Fills the identity of a series from a document, one member at a time; a member that is absent or
 * of another type leaves the old value.
 */
#include "feedline/Tickbook.h"

namespace quoter {

void TSMetaInfo::bsonValueFromObj(const bson::BSONObj& obj) {
    bson::BSONElement e = obj["market"];
    if (e.type() == bson::String) market = e.str();
    e = obj["stock"];
    if (e.type() == bson::String) stock = e.str();
    e = obj["metaId"];
    if (e.type() == bson::NumberInt || e.type() == bson::NumberLong) metaId = static_cast<int>(e.numberLong());
    e = obj["period"];
    if (e.type() == bson::NumberInt || e.type() == bson::NumberLong) period = e.numberLong();
}

}  // namespace quoter
