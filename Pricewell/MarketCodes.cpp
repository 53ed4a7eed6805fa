#include "Pricewell/MarketCodes.h"

#include <utility>

namespace pricewell {

namespace {
const std::pair<const char*, const char*> kDomestic[] = {
    {"SHFE", "SF"}, {"DCE", "DF"}, {"CZCE", "ZF"}, {"CFFEX", "IF"}};
const char* const kForeignMarket = "WP";
const char* const kForeign[] = {"NYBOT", "CBOT", "CME", "SGX", "NYMEX", "IPE", "MYX", "TOCOM", "LME", "HKIF"};
const int kNoPlatform = -1;

bool isInteger(const bson::BSONElement& e) { return e.type() == bson::NumberInt || e.type() == bson::NumberLong; }
}  // namespace

std::string exchangeToMarket(const std::string& exchange) {
    for (const auto& row : kDomestic)
        if (exchange == row.first) return row.second;
    for (const char* name : kForeign)
        if (exchange == name) return kForeignMarket;
    return exchange;
}

std::string marketToExchange(const std::string& market) {
    for (const auto& row : kDomestic)
        if (market == row.second) return row.first;
    return market;
}

bool readStringElement(const bson::BSONElement& e, std::string& out) {
    if (e.type() != bson::String) return false;
    out = e.str();
    return true;
}

bool readStringField(std::string& out, const bson::BSONObj& params, const std::string& key) {
    return readStringElement(params[key], out);
}

std::string stringField(const bson::BSONObj& params, const std::string& key) {
    std::string out;
    readStringField(out, params, key);
    return out;
}

long long intField(const bson::BSONObj& params, const std::string& key, long long def) {
    bson::BSONElement e = params[key];
    return isInteger(e) ? e.numberLong() : def;
}

bool int64Field(const bson::BSONObj& params, const std::string& key, long long& out) {
    bson::BSONElement e = params[key];
    if (e.type() != bson::NumberLong) return false;
    out = e.numberLong();
    return true;
}

int platformIdOf(const bson::BSONObj& params) {
    bson::BSONElement e = params["platform_id"];
    if (!isInteger(e)) return kNoPlatform;
    long long v = e.numberLong();
    // A 64-bit id outside the 32-bit range names no platform.
    return v < INT32_MIN || v > INT32_MAX ? kNoPlatform : static_cast<int>(v);
}

}  // namespace pricewell
