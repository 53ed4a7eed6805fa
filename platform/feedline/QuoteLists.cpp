/*
 * Builds the two list documents of the quote service, trading days and instruments, and reads them
 * back. The make functions and the read functions share the LIST_ names, but the member names of
 * an instrument row are spelled out on both sides, so a change to one needs the same change in the
 * other. Reading is lenient: rows of the wrong type are passed over and the rest is still
 * returned.
 */
#include "feedline/QuoteLists.h"

namespace se {

const char* const LIST_MARKET = "market";
const char* const LIST_DATES = "dates";
const char* const LIST_STOCKS = "stocks";

namespace {
// Leaves out untouched when the member is missing or not a number, which is how a field of a fresh
// RPCStockCodeInfo keeps its default.
void readNumber(const bson::BSONObj& row, const char* name, double& out) {
    bson::BSONElement e = row[name];
    if (e.isNumber()) out = e.numberDouble();
}
}  // namespace

bson::BSONObj makeTradeDateList(const std::string& market, const std::vector<int64_t>& dates) {
    bson::BSONObjBuilder b;
    b.append(LIST_MARKET, market);
    bson::BSONArrayBuilder a(b.subarrayStart(LIST_DATES));
    // The cast gives each element the 64-bit integer type, the one type readTradeDateList accepts.
    for (int64_t d : dates) a.append(static_cast<long long>(d));
    // The array has to be ended before b.obj() closes the document around it.
    a.done();
    return b.obj();
}

bson::BSONObj makeStockList(const std::string& market, const std::vector<RPCStockCodeInfo>& stocks) {
    bson::BSONObjBuilder b;
    b.append(LIST_MARKET, market);
    bson::BSONArrayBuilder a(b.subarrayStart(LIST_STOCKS));
    for (const RPCStockCodeInfo& s : stocks) {
        bson::BSONObjBuilder r(a.subobjStart());
        r.append("code", s.code);
        r.append("exchangeCode", s.exchangeCode.empty() ? s.code : s.exchangeCode);
        r.append("name", s.name);
        r.append("preClose", s.preClose);
        r.append("preSettlement", s.preSettlement);
        r.append("preOpenInterest", s.preOpenInterest);
        r.append("upperLimit", s.upperLimit);
        r.append("lowerLimit", s.lowerLimit);
        r.append("priceTick", s.priceTick);
        r.append("multiple", s.volumeMultiple);
        r.done();
    }
    a.done();
    return b.obj();
}

std::vector<int64_t> readTradeDateList(const bson::BSONObj& doc) {
    std::vector<int64_t> dates;
    bson::BSONElement list = doc[LIST_DATES];
    // A document without the list reads like one with an empty list; the caller gets no sign of
    // the difference.
    if (list.type() != bson::Array) return dates;
    for (bson::BSONObjIterator it(list.embeddedObject()); it.more();) {
        bson::BSONElement e = it.next();
        if (e.type() == bson::NumberLong) dates.push_back(e.numberLong());
    }
    return dates;
}

std::map<std::string, RPCStockCodeInfo> readStockList(const bson::BSONObj& doc) {
    std::map<std::string, RPCStockCodeInfo> stocks;
    bson::BSONElement list = doc[LIST_STOCKS];
    if (list.type() != bson::Array) return stocks;
    for (bson::BSONObjIterator it(list.embeddedObject()); it.more();) {
        bson::BSONElement e = it.next();
        if (e.type() != bson::Object) continue;
        bson::BSONObj row = e.embeddedObject();
        if (row["code"].type() != bson::String) continue;
        RPCStockCodeInfo info;
        info.code = row["code"].str();
        info.exchangeCode = row["exchangeCode"].type() == bson::String ? row["exchangeCode"].str() : info.code;
        if (row["name"].type() == bson::String) info.name = row["name"].str();
        readNumber(row, "preClose", info.preClose);
        readNumber(row, "preSettlement", info.preSettlement);
        readNumber(row, "preOpenInterest", info.preOpenInterest);
        readNumber(row, "upperLimit", info.upperLimit);
        readNumber(row, "lowerLimit", info.lowerLimit);
        readNumber(row, "priceTick", info.priceTick);
        // A multiple sent as 10.0 becomes 10; without a number the default of 1 stays.
        if (row["multiple"].isNumber()) info.volumeMultiple = row["multiple"].numberInt();
        // When a code occurs twice, the later row replaces the earlier one.
        stocks[info.code] = info;
    }
    return stocks;
}

}  // namespace se
