#pragma once
// The list documents the upstream quote service answers with, both sides of them:
//   trading days  {"market": m, "dates": [int64 ms of 00:00 of each day, oldest first]}
//   instruments   {"market": m, "stocks": [{"code", "exchangeCode", "name", "preClose",
//                  "preSettlement", "preOpenInterest", "upperLimit", "lowerLimit", "priceTick",
//                  "multiple"}, ...]}
// A missing member of an instrument row keeps the default of RPCStockCodeInfo.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "feedline/Tickbook.h"
#include "toolbox/Bson.h"

namespace se {

// What the data centre knows of one instrument.
struct RPCStockCodeInfo {
    std::string code;          // in-house code
    std::string exchangeCode;  // the exchange's code; the in-house code when they agree
    std::string name;
    double preClose = quoter::kUnsetPrice;
    double preSettlement = quoter::kUnsetPrice;
    double preOpenInterest = quoter::kUnsetPrice;
    double upperLimit = quoter::kUnsetPrice;
    double lowerLimit = quoter::kUnsetPrice;
    double priceTick = quoter::kUnsetPrice;
    int volumeMultiple = 1;
};

extern const char* const LIST_MARKET;  // "market"
extern const char* const LIST_DATES;   // "dates"
extern const char* const LIST_STOCKS;  // "stocks"

bson::BSONObj makeTradeDateList(const std::string& market, const std::vector<int64_t>& dates);
bson::BSONObj makeStockList(const std::string& market, const std::vector<RPCStockCodeInfo>& stocks);
// The dates of a list document; rows that are not 64-bit integers are skipped.
std::vector<int64_t> readTradeDateList(const bson::BSONObj& doc);
// The instruments of a list document by in-house code; rows without a text "code" are skipped.
std::map<std::string, RPCStockCodeInfo> readStockList(const bson::BSONObj& doc);

}  // namespace se
