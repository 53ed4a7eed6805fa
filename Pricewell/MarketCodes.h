#pragma once
// The two market vocabularies of the quote server (internal market codes and the exchange
// names of the futures interfaces and the pushes) and the reading of request fields: a
// text field is taken only when it is a BSON string, an integer field only when it is a
// 32- or 64-bit integer; numbers are never read as text, nor texts as numbers.
#include <string>

#include "toolbox/Bson.h"

namespace pricewell {

// "SHFE" -> "SF", "DCE" -> "DF", "CZCE" -> "ZF", "CFFEX" -> "IF", the foreign futures
// exchanges -> "WP"; any other text unchanged.
std::string exchangeToMarket(const std::string& exchange);
// "SF" -> "SHFE", "DF" -> "DCE", "ZF" -> "CZCE", "IF" -> "CFFEX"; any other text unchanged.
std::string marketToExchange(const std::string& market);

// Whether `market` trades at `secondsOfDay` (seconds since midnight, exchange time): stocks
// ("SH", "SZ") 09:15-11:30 and 13:00-15:00, "IF" 09:15-11:30 and 13:00-15:15, the commodity
// futures ("SF", "DF", "ZF", "INE") 09:00-11:30, 13:30-15:00 and the night 21:00-02:30; a
// market of unknown hours counts as trading.
bool isInTradingTime(const std::string& market, int secondsOfDay);
// The same now (the process's clock in exchange time).
bool isInTradingTime(const std::string& market);

// Assigns the element's text to `out` when it is a string; otherwise leaves `out` alone.
bool readStringElement(const bson::BSONElement& e, std::string& out);
// The same by name; false when the field is missing or not a string.
bool readStringField(std::string& out, const bson::BSONObj& params, const std::string& key);
// A text field, "" when it is missing or not a string.
std::string stringField(const bson::BSONObj& params, const std::string& key);
// A 32- or 64-bit integer field; `def` for anything else.
long long intField(const bson::BSONObj& params, const std::string& key, long long def);
// Only a 64-bit integer field; false otherwise (`out` unchanged).
bool int64Field(const bson::BSONObj& params, const std::string& key, long long& out);
// "platform_id" of a request: -1 unless a 32- or 64-bit integer.
int platformIdOf(const bson::BSONObj& params);

}  // namespace pricewell
