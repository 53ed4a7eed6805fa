#include "Pricewell/MarketCodes.h"

#include <cstdint>
#include <utility>

#include "toolbox/Clock.h"
#include "toolbox/DateTime.h"

namespace pricewell {

namespace {
const std::pair<const char*, const char*> kDomestic[] = {
    {"SHFE", "SF"}, {"DCE", "DF"}, {"CZCE", "ZF"}, {"CFFEX", "IF"}};
const char* const kForeignMarket = "WP";
const char* const kForeign[] = {"NYBOT", "CBOT", "CME", "SGX", "NYMEX", "IPE", "MYX", "TOCOM", "LME", "HKIF"};
const int kNoPlatform = -1;

constexpr int hms(int h, int m) { return h * 3600 + m * 60; }
struct Session {
    int from, to;  // seconds of the day, `to` included
};
const Session kStockSessions[] = {{hms(9, 15), hms(11, 30)}, {hms(13, 0), hms(15, 0)}};
const Session kIndexSessions[] = {{hms(9, 15), hms(11, 30)}, {hms(13, 0), hms(15, 15)}};
const Session kCommoditySessions[] = {{hms(0, 0), hms(2, 30)}, {hms(9, 0), hms(11, 30)},
                                      {hms(13, 30), hms(15, 0)}, {hms(21, 0), hms(24, 0)}};
const char* const kStockMarkets[] = {"SH", "SZ"};
const char* const kIndexMarket = "IF";
const char* const kCommodityMarkets[] = {"SF", "DF", "ZF", "INE"};

template <std::size_t N>
bool within(const Session (&sessions)[N], int t) {
    for (const Session& s : sessions)
        if (t >= s.from && t <= s.to) return true;
    return false;
}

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

bool isInTradingTime(const std::string& market, int secondsOfDay) {
    for (const char* m : kStockMarkets)
        if (market == m) return within(kStockSessions, secondsOfDay);
    if (market == kIndexMarket) return within(kIndexSessions, secondsOfDay);
    for (const char* m : kCommodityMarkets)
        if (market == m) return within(kCommoditySessions, secondsOfDay);
    return true;
}

bool isInTradingTime(const std::string& market) {
    const int64_t local = utils::currentSeconds() + utils::kExchangeZoneSeconds;
    return isInTradingTime(market, static_cast<int>(((local % utils::kSecondsPerDay) + utils::kSecondsPerDay) %
                                                    utils::kSecondsPerDay));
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
