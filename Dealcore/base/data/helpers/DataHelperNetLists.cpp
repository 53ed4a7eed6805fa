// Trading calendars and instrument lists fetched from the data server at start-up.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cmath>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/algorithm/string.hpp>
#include <boost/format.hpp>

#include "Dealcore/DebugCategories.h"
#include "Dealcore/base/data/center/CoreAccess.h"
#include "Dealcore/base/data/center/DataCenter.h"
#include "Dealcore/base/data/helpers/DataHelper.h"
#include "Dealcore/base/data/rules/DoubleCompare.h"
#include "Dealcore/base/data/rules/MarketPredicates.h"
#include "Dealcore/base/plugin/ConfigCollector.h"
#include "Dealcore/base/plugin/PriceTick.h"
#include "feedline/FutureList.h"
#include "feedline/PackDiff.h"
#include "recstore/records/CExchangeDetail.h"
#include "recstore/records/CInstrumentDetail.h"
#include "toolbox/Clock.h"
#include "toolbox/DateTime.h"
#include "toolbox/LogCenter.h"
#include "toolbox/TextCodec.h"

namespace zavodurez {

namespace {

// One day in milliseconds, sent as the period of both the calendar request and the instrument-list
// request.
constexpr int64_t kDayMs = utils::kSecondsPerDay * 1000;
constexpr int64_t kCalendarStartMs = 631123200000LL;  // 1990-01-01 00:00 at UTC+8
// Far end of the calendar query in milliseconds. Like the start, it does not fit in 32 bits, so
// both are 64-bit constants.
constexpr int64_t kCalendarEndMs = 2147483646000LL;
constexpr int kProgressCode = 10000;
// A marker rather than a real listing date: dayCountFromIpo answers -1 for it, and fillStockRow
// treats that -1 as a new issue.
constexpr int kIpoListingDate = 19700101;
constexpr char kNoExpiry[] = "99999999";
// Code of the row whose name field carries the market's price step table; fillOtherRow hands that
// text to ParseMinPriceDiff.
constexpr char kHgtPriceStepRow[] = "99999";
// Tries of one phase that throw, and replies without the awaited content, before the load
// gives up: a server still starting answers empty for a while, a broken one keeps throwing.
constexpr int kMaxPhaseFailures = 3;
// The last empty reply throws without waiting, so 60 replies mean 59 pauses: about a minute at the
// default delay, plus the time of the requests.
constexpr int kMaxEmptyReplies = 60;

// Pause between tries, in seconds. It is atomic because setNetRetryDelay may change it while a
// load is running on another thread.
std::atomic<double> g_retryDelay{1.0};

// One loadable exchange. A caller selects it by market or by alias, where an empty alias means
// there is none; id and name are copied into the resulting CExchangeDetail.
struct ExchangeRow {
    const char* market;
    const char* alias;
    const char* id;
    const char* name;
};
// The order of the rows is the order in which exchanges are returned and loaded, and so also the
// order of their blocks in the instrument list.
const ExchangeRow kExchanges[] = {
    {EXCHANGE_CFFEX, MARKET_CFFEX, EXCHANGE_CFFEX, "中国金融期货交易所"},
    {EXCHANGE_SHFE, MARKET_SHFE, EXCHANGE_SHFE, "上海期货交易所"},
    {EXCHANGE_DCE, MARKET_DCE, EXCHANGE_DCE, "大连商品交易所"},
    {EXCHANGE_CZCE, MARKET_CZCE, EXCHANGE_CZCE, "郑州商品交易所"},
    {MARKET_SH, "", MARKET_SH, "上海交易所"},
    {MARKET_SZ, "", MARKET_SZ, "深圳交易所"},
    {MARKET_SH_OPTION, "", MARKET_SH_OPTION, "上海交易所期权"},
    {MARKET_NEEQ, "", MARKET_NEEQ, "全国股转交易所"},
    {MARKET_HGT, "", MARKET_HGT, "沪港通"},
};

bson::BSONObj tradeDateRequest(const std::string& market, int count) {
    bson::BSONObjBuilder b;
    b.append("traderDate", 0);
    b.append("market", market);
    b.append("stock", "FFFFFF");
    b.append("metaId", 2);
    // The casts name the 64-bit BSON overload explicitly, since int64_t may be a plain long on
    // some platforms.
    b.append("period", static_cast<long long>(kDayMs));
    b.append("startTime", static_cast<long long>(kCalendarStartMs));
    b.append("timeTag", static_cast<long long>(kCalendarEndMs));
    b.append("count", count);
    return b.obj();
}

// The list is asked for as of one trading day, so the calendar phase must have supplied tradeDayMs
// first.
bson::BSONObj stockListRequest(const std::string& market, int64_t tradeDayMs) {
    bson::BSONObjBuilder b;
    b.append("market", market);
    b.append("stock", "XXXXXX");
    b.append("metaId", 2000);
    b.append("period", static_cast<long long>(kDayMs));
    b.append("timeTag", static_cast<long long>(tradeDayMs));
    b.append("compress", true);
    // Shanghai and Shenzhen requests name the wanted columns; requests for other markets carry no
    // "fields" entry. The numbers are the keys fillStockRow reads.
    if (isShOrSzMarket(market)) {
        bson::BSONArrayBuilder fields(b.subarrayStart("fields"));
        for (const char* f : {"0", "1", "2", "5", "6", "7", "8", "20", "21", "18"}) fields.append(f);
        fields.done();
    }
    return b.obj();
}

// A trading day of a calendar row: 64-bit, a double truncated, a 32-bit integer widened.
int64_t dayOf(const bson::BSONObj& row) {
    bson::BSONElement e = row.getField("0");
    // The typed accessors check the element's type, so the switch has to match before one is
    // called. A missing or non-numeric "0" yields 0, which loadTradeDays takes as no trading day.
    switch (e.type()) {
        case bson::NumberLong: return e.Long();
        case bson::NumberInt: return e.Int();
        case bson::NumberDouble: return static_cast<int64_t>(e.Double());
        default: return 0;
    }
}

std::string dateText(int64_t dayMs) { return std::to_string(utils::millisecondsToDate(dayMs)); }

// The rows of the reply's "C", or false when there is no such array.
bool calendarRows(const bson::BSONObj& reply, std::vector<bson::BSONObj>& rows) {
    bson::BSONElement c = reply.getField("C");
    // A missing "C" has the end-of-object type and fails here too. An empty array still returns
    // true, so callers test for empty rows themselves.
    if (c.type() != bson::Array) return false;
    for (bson::BSONObjIterator it(c.Obj()); it.more();) {
        bson::BSONElement e = it.next();
        // An element that is not an object becomes an empty row instead of being skipped, so the
        // row count and positions match the reply; dayOf reads such a row as 0.
        rows.push_back(e.type() == bson::Object ? e.Obj() : bson::BSONObj());
    }
    return true;
}

// Row readers; a value not taken leaves the target as it is.
void readText(const bson::BSONObj& row, const char* key, std::string& out) {
    bson::BSONElement e = row.getField(key);
    if (e.type() == bson::String) out = e.String();
}
// Takes 32-bit and 64-bit integers, the latter cut to int. Doubles and texts are ignored.
void readStrictInt(const bson::BSONObj& row, const char* key, int& out) {
    bson::BSONElement e = row.getField(key);
    if (e.type() == bson::NumberInt || e.type() == bson::NumberLong) out = static_cast<int>(e.numberLong());
}
// Takes a double and nothing else: an integer in the field leaves the target unchanged. Use
// readNumber where either may arrive.
void readStrictDouble(const bson::BSONObj& row, const char* key, double& out) {
    bson::BSONElement e = row.getField(key);
    if (e.type() == bson::NumberDouble) out = e.Double();
}
// Any element that is present is taken, doubles being converted. A present but non-numeric value
// therefore overwrites the target with 0, unlike in the strict readers.
void readInt(const bson::BSONObj& row, const char* key, int& out) {
    bson::BSONElement e = row.getField(key);
    if (!e.eoo()) out = e.numberInt();
}
void readNumber(const bson::BSONObj& row, const char* key, double& out) {
    bson::BSONElement e = row.getField(key);
    if (!e.eoo()) out = e.number();
}
int64_t readInt64(const bson::BSONObj& row, const char* key) {
    bson::BSONElement e = row.getField(key);
    return e.eoo() ? 0 : e.numberLong();
}

// Trading days (ascending) on or after the listing date; the list's length for date 0, -1
// for a new issue.
int dayCountFromIpo(int listingDate, const std::vector<int64_t>& days) {
    // With no known listing date the whole calendar counts as listed.
    if (listingDate == 0) return static_cast<int>(days.size());
    if (listingDate == kIpoListingDate) return -1;
    // The binary search needs days in ascending order, which loadTradeDays ensures by sorting.
    // With five days and a listing on the third, lower_bound stops at index 2 and the count is 5 -
    // 2 = 3; a listing after the last day gives 0.
    const int64_t t = utils::timeToMilliseconds(listingDate, 0);
    return static_cast<int>(days.end() - std::lower_bound(days.begin(), days.end(), t));
}

// Fills a Shanghai or Shenzhen row. The caller must have set the exchange ID, which selects the
// tick, the order limit and the new-issue rule. The order of steps matters: the code comes before
// the tick lookup, the tick before the prices, which are sent in ticks, and the listing day count
// before the order limit.
void fillStockRow(const bson::BSONObj& row, const std::vector<int64_t>& days, CInstrumentDetail& d) {
    const std::string& exchange = d.m_strExchangeID;
    int code = 0;
    readStrictInt(row, "0", code);
    char codeText[16];
    // The code arrives as a number without leading zeros and is padded back to six digits: 1
    // becomes 000001. Sixteen bytes hold the longest int, sign included.
    std::snprintf(codeText, sizeof(codeText), "%06d", code);
    d.m_strInstrumentID = codeText;
    readText(row, "1", d.m_strInstrumentName);
    utils::safeUtf82Gbk(d.m_strInstrumentName);
    d.m_strExchangeCode = d.m_strInstrumentID;
    d.m_bIsTrading = true;
    // The tick is sent in thousandths, so 10.0 means 0.01. Without the field it is looked up by
    // exchange and code.
    if (row.hasField("18")) {
        double tick = 0.0;
        readStrictDouble(row, "18", tick);
        d.m_dPriceTick = tick / 1000.0;
    } else {
        d.m_dPriceTick = getPriceTick(exchange, d.m_strInstrumentID);
    }

    // The listing date may come as text or as an integer. Text that is missing or has no leading
    // number parses to 0, and then the integer form is tried; if both fail the date stays 0.
    std::string listingText;
    readText(row, "20", listingText);
    int listingDate = static_cast<int>(std::strtol(listingText.c_str(), nullptr, 10));
    if (listingDate == 0) readStrictInt(row, "20", listingDate);
    d.m_nDayCountFromIPO = dayCountFromIpo(listingDate, days);
    if (d.m_nDayCountFromIPO == -1)
        YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_INFO, "IPO code: %s%s", exchange.c_str(),
                  d.m_strInstrumentID.c_str());

    double p2 = 0.0, p5 = 0.0, p6 = 0.0;
    readStrictDouble(row, "2", p2);
    readNumber(row, "5", p5);
    readNumber(row, "6", p6);
    // Fields 2, 5 and 6 count ticks: the previous close, then the distances up and down from it.
    // With a tick of 0.01, values 1000, 100 and 100 give a close of 10.00 and limits of 11.00 and
    // 9.00.
    d.m_dPreClose = d.m_dPriceTick * p2;
    d.m_dReferencePrice = d.m_dPreClose;
    // A zero upward distance means no price limit, whatever the downward one says. The band then
    // runs from 0 to 100000, so range checks against it still have two usable bounds.
    if (std::fabs(p5) <= PRICE_TOLERANCE) {
        d.m_dUpStopPrice = 100000.0;
        d.m_dDownStopPrice = 0.0;
    } else {
        d.m_dUpStopPrice = d.m_dPriceTick * p5 + d.m_dPreClose;
        d.m_dDownStopPrice = d.m_dPreClose - d.m_dPriceTick * p6;
    }

    // New Shenzhen stocks and bonds take their volume limit from the shared "IPO" entry; other
    // instruments are looked up by their own code.
    const bool newIssue = exchange == MARKET_SZ && d.m_nDayCountFromIPO == -1 &&
                          (isStockCode(MARKET_SZ, d.m_strInstrumentID) || isBondCode(MARKET_SZ, d.m_strInstrumentID));
    d.m_nMaxOrderVolume =
        ConfigCollector::instance()->getOrderLimit(exchange, newIssue ? std::string("IPO") : d.m_strInstrumentID).first;

    d.m_dAccruedInterest = 0.0;
    if (row.hasField("35")) {
        int interest = 0;
        readStrictInt(row, "35", interest);
        // Interest is sent as whole thousandths: 1234 becomes 1.234.
        d.m_dAccruedInterest = interest / 1000.0;
        if (interest > 0)
            YV_DBGLOG(DBG_STOCK_LIST,
                      boost::format("META_FIELD_STOCK_LIST_AMOUNT_INTEREST : exchange = %1%, code %2% %3%") %
                          exchange % d.m_strInstrumentID % interest);
    }
    d.m_dFloatVolumn = static_cast<double>(readInt64(row, "8"));
    d.m_dTotalVolumn = static_cast<double>(readInt64(row, "7"));
    std::string expire;
    readText(row, "21", expire);
    // Trimming comes first so that blanks, or a "0" padded with blanks, also count as no expiry
    // date.
    boost::algorithm::trim(expire);
    d.m_strExpireDate = (expire.empty() || expire == "0") ? std::string(kNoExpiry) : expire;
    readText(row, "22", d.m_strExtText2);
    int suspended = 0;
    readStrictInt(row, "37", suspended);
    d.m_nSuspendedType = suspended;
}

// False when the row is dropped (its two code texts differ).
bool fillOtherRow(const bson::BSONObj& row, const std::string& market, CInstrumentDetail& d) {
    const std::string& exchange = d.m_strExchangeID;
    readText(row, "0", d.m_strInstrumentID);
    readText(row, "33", d.m_strExchangeCode);
    // The caller discards the record on false, so leaving it half filled here does no harm.
    if (d.m_strInstrumentID != d.m_strExchangeCode) return false;
    readText(row, "1", d.m_strInstrumentName);
    // The step table must be read before the name is re-encoded. A malformed table throws out of
    // this function, and loadInstruments then counts the whole try as failed. The row itself is
    // still kept as an instrument.
    if (isHgtMarket(exchange) && d.m_strInstrumentID == kHgtPriceStepRow)
        DataHelper::ParseMinPriceDiff(exchange, d.m_strInstrumentName);
    utils::safeUtf82Gbk(d.m_strInstrumentName);
    d.m_strExchangeCode = d.m_strInstrumentID;

    readText(row, "10", d.m_strProductID);
    // Position in the array decides the key: entry 0 reads "11" and entry 6 reads "17", so the
    // order volume limit comes from "16". Inserting or reordering entries shifts the keys.
    int* ints[] = {&d.m_nExtInt1, &d.m_nExtInt2, &d.m_nExtInt3, &d.m_nExtInt4,
                   &d.m_nExtInt5, &d.m_nMaxOrderVolume, &d.m_nExtInt7};
    for (int i = 0; i < 7; ++i) readInt(row, std::to_string(11 + i).c_str(), *ints[i]);
    readInt(row, "9", d.m_nVolumeMultiple);
    readNumber(row, "18", d.m_dPriceTick);
    readText(row, "19", d.m_strExtText1);
    readText(row, "20", d.m_strOpenDate);
    readText(row, "21", d.m_strExpireDate);
    readText(row, "22", d.m_strExtText2);
    readText(row, "23", d.m_strExtText3);
    readInt(row, "24", d.m_nExtInt8);
    readInt(row, "26", d.m_nExtInt9);
    readInt(row, "27", d.m_nExtInt10);
    readNumber(row, "28", d.m_dExtDouble1);
    readNumber(row, "29", d.m_dExtDouble2);
    readInt(row, "30", d.m_nMainContract);
    // These prices are taken as sent, not scaled by the tick as in fillStockRow.
    readStrictDouble(row, "2", d.m_dPreClose);
    readStrictDouble(row, "5", d.m_dUpStopPrice);
    readStrictDouble(row, "6", d.m_dDownStopPrice);
    readStrictDouble(row, "3", d.m_dReferencePrice);
    // Field "9" is read a second time with the strict reader: the double multiple becomes 0 when
    // the field is not an integer, whereas the integer multiple above accepts a converted value.
    int multiple = 0;
    readStrictInt(row, "9", multiple);
    d.m_dVolumeMultiple = multiple;
    readStrictDouble(row, "39", d.m_dExtDouble3);

    // Must follow the general reads, because "42" and "41" replace the expiry date and third extra
    // text taken from "21" and "23".
    if (market == MARKET_SH_OPTION) {
        readText(row, "42", d.m_strExpireDate);
        readStrictDouble(row, "40", d.m_dOptionDouble);
        readStrictInt(row, "43", d.m_nOptionInt);
        readText(row, "41", d.m_strExtText3);
        d.m_strOptionExchange = MARKET_SH;
        std::vector<std::string> pieces;
        // A product ID such as A(B) splits into A, B and an empty tail, so the first two pieces
        // are the parts. An ID without brackets gives one piece and leaves both parts unset.
        boost::algorithm::split(pieces, d.m_strProductID, boost::algorithm::is_any_of("()"),
                                boost::algorithm::token_compress_on);
        if (pieces.size() >= 2) {
            d.m_strProductPart1 = pieces[0];
            d.m_strProductPart2 = pieces[1];
        }
    }
    // Replaces the integer multiple read from "9"; the double multiple keeps the value from "9".
    if (isHgtMarket(market)) readStrictInt(row, "43", d.m_nVolumeMultiple);
    if (market == MARKET_NEEQ) {
        d.m_strExpireDate = kNoExpiry;
        readStrictInt(row, "38", d.m_nNeeqInt);
    }
    // A missing flag counts as 0, so such a row is marked as not trading, while fillStockRow marks
    // its rows as trading unconditionally.
    int trading = 0, recent = 0;
    readInt(row, "25", trading);
    readInt(row, "31", recent);
    d.m_bIsTrading = trading > 0;
    d.m_bIsRecent = recent > 0;
    return true;
}

// One failed try of a phase: gives up by throwing the plain text once the bound is reached,
// else waits before the next try.
void countFailure(int& count, int bound) {
    // The count rises before the test, so a bound of 3 allows two waits and throws on the third
    // failure. What is thrown is a plain const char*, which a handler for std::exception does not
    // catch.
    if (++count >= bound) throw DATA_SERVER_LIST_FAILED;
    utils::sleep(g_retryDelay.load());
}

// Trading-day phase of one exchange: fills its ascending day list and trading-day text and
// returns the current trading day.
int64_t loadTradeDays(CExchangeDetail& exchange, const std::string& market, const DataHelper::NetRequest& request,
                      std::vector<int64_t>& days) {
    // The two kinds of failure have separate counters that are not reset between tries. Two throws
    // and 59 empty replies in any order are survived; one more of either kind ends the load.
    int failures = 0, empties = 0;
    for (;;) {
        int64_t current = 0;
        bool thrown = false;
        try {
            bson::BSONObj reply = se::packdiffDecompress(request(tradeDateRequest(market, 1)));
            std::vector<bson::BSONObj> rows;
            if (calendarRows(reply, rows)) {
                // Each readable reply replaces the list, so repeated tries do not pile up days.
                days.clear();
                for (const auto& row : rows) days.push_back(dayOf(row));
                std::sort(days.begin(), days.end());
                // The current day is the last row as the server sent it, independent of the sort
                // above. If it is 0 the try counts as empty and the trading-day text stays as it
                // was.
                if (!rows.empty()) current = dayOf(rows.back());
                if (current > 0) exchange.m_strTradingDay = dateText(current);
            }
        } catch (...) {
            thrown = true;
            YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_INFO, "get trade date for market %s failed, unknown exception",
                      market.c_str());
        }
        // Counted outside the try block on purpose: inside it, the catch-all would swallow the
        // exception with which countFailure gives up.
        if (thrown) {
            countFailure(failures, kMaxPhaseFailures);
            continue;
        }
        if (current > 0) {
            YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_INFO,
                      "get trade date for market %s succeed, current trade date is %lld", market.c_str(),
                      static_cast<long long>(current));
            return current;
        }
        YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_WARN, "get trade date for market %s failed", market.c_str());
        countFailure(empties, kMaxEmptyReplies);
    }
}

// Instrument-list phase of one exchange. A repeated try first takes back what the failed
// one appended.
void loadInstruments(const CExchangeDetail& exchange, const std::string& market, int64_t tradeDay,
                     const std::vector<int64_t>& days, const DataHelper::NetRequest& request,
                     std::vector<CInstrumentDetailPtr>& instruments) {
    // Entries before this mark belong to exchanges loaded earlier and must survive a repeated try.
    const size_t mark = instruments.size();
    const bool stockMarket = isShOrSzMarket(market);
    int failures = 0, empties = 0;
    for (;;) {
        instruments.resize(mark);
        bool thrown = false, empty = false;
        try {
            bson::BSONObj reply = request(stockListRequest(market, tradeDay));
            // For markets other than Shanghai and Shenzhen, a reply without "Z" or with no rows
            // means the server is not ready and is asked again. For those two an empty list is
            // accepted as the result.
            if (!stockMarket && !reply.hasField("Z")) {
                YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_WARN, "getStockListFromNet rawObj error market is %s",
                          market.c_str());
                empty = true;
            } else {
                std::vector<bson::BSONObj> rows = se::packdiffDailyDecompress(market, reply);
                if (!stockMarket && rows.empty()) {
                    empty = true;
                } else {
                    for (const auto& row : rows) {
                        CInstrumentDetailPtr d(new CInstrumentDetail());
                        // Set before either filler runs, since both read the exchange from the
                        // record.
                        d->m_strExchangeID = exchange.m_strExchangeID;
                        if (isShOrSzMarket(d->m_strExchangeID))
                            fillStockRow(row, days, *d);
                        else if (!fillOtherRow(row, market, *d))
                            continue;
                        instruments.push_back(d);
                    }
                }
            }
        } catch (...) {
            thrown = true;
            YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_INFO,
                      "getStockListFromNet : exchange = %s, get stock list unknown error.",
                      exchange.m_strExchangeID.c_str());
        }
        // As in loadTradeDays, giving up must happen outside the try block to reach the caller.
        if (thrown) {
            countFailure(failures, kMaxPhaseFailures);
        } else if (empty) {
            countFailure(empties, kMaxEmptyReplies);
        } else {
            return;
        }
    }
}

// A whole, finite decimal number, or std::invalid_argument.
double wholeNumber(const std::string& text) {
    size_t used = 0;
    const double v = std::stod(text, &used);
    // stod stops at the first character it cannot use, so "0.01x" would pass as 0.01 without the
    // length test. It also accepts "inf" and "nan", which the second test rejects.
    if (used != text.size() || !std::isfinite(v)) throw std::invalid_argument("not a number: " + text);
    return v;
}

}  // namespace

const char* const DATA_SERVER_LIST_FAILED = "fatal error";

void DataHelper::setNetRetryDelay(double seconds) { g_retryDelay.store(seconds); }

// A single pass without retries: the first market that answers with rows supplies the list, in the
// server's order. If none does, days is left untouched and nothing is thrown.
void DataHelper::getTradeDateListFromNet(std::vector<int64_t>& days, const NetRequest& request) {
    for (const char* market : {EXCHANGE_SHFE, EXCHANGE_CFFEX, EXCHANGE_DCE, EXCHANGE_CZCE, MARKET_SH, MARKET_SZ}) {
        try {
            bson::BSONObj reply = se::packdiffDecompress(request(tradeDateRequest(market, 1)));
            std::vector<bson::BSONObj> rows;
            if (!calendarRows(reply, rows) || rows.empty()) continue;
            days.resize(rows.size(), 0);
            for (size_t j = 0; j < rows.size(); ++j)
                if (rows[j].hasField("0")) days[j] = dayOf(rows[j]);
            return;
        } catch (...) {
            // the next market may answer
        }
    }
}

void DataHelper::getTradeDateListBymarketFromNet(std::map<std::string, std::vector<int64_t> >& out,
                                                 const NetRequest& request, std::vector<std::string> markets) {
    const size_t kNewest = 5;
    try {
        for (const auto& market : markets) {
            if (market.empty()) continue;
            // The map entry is created before the request, so a market that answers without rows
            // still appears in the result.
            std::vector<int64_t>& days = out[market];
            bson::BSONObj reply = se::packdiffDecompress(request(tradeDateRequest(market, kNewest)));
            std::vector<bson::BSONObj> rows;
            if (!calendarRows(reply, rows) || rows.empty()) continue;
            // The list has five slots, newest day first. Starting from an empty list, three rows
            // d1, d2, d3 become d3, d2, d1, 0, 0, so readers must expect trailing zeros.
            days.resize(kNewest, 0);
            const size_t n = rows.size();
            for (size_t i = 0; i < std::min(n, kNewest); ++i) days[i] = dayOf(rows[n - 1 - i]);
        }
    } catch (...) {
        // stops at the first failure; the markets done so far stay
    }
}

// First picks the exchanges, then loads them one by one. For each, the calendar phase comes first
// because the list request needs its trading day and the stock rows need its day list. When a
// phase gives up, its exception leaves this method; exchanges is then already filled and
// instruments holds those of the exchanges finished before.
void DataHelper::getStockListFromNet(std::set<std::string> markets, std::vector<CExchangeDetailPtr>& exchanges,
                                     std::vector<CInstrumentDetailPtr>& instruments, const NetRequest& dateRequest,
                                     const NetRequest& listRequest, NetProgress& callback) {
    exchanges.clear();
    for (const auto& row : kExchanges) {
        // The check of the first character keeps an empty name in the requested set from selecting
        // the rows without an alias. Requested names that match no row are ignored.
        if (!markets.count(row.market) && !(row.alias[0] != '\0' && markets.count(row.alias))) continue;
        CExchangeDetailPtr e(new CExchangeDetail());
        e->m_strExchangeID = row.id;
        e->m_strExchangeName = row.name;
        e->m_nExtInt = 0;
        exchanges.push_back(e);
    }
    instruments.clear();
    for (const auto& exchange : exchanges) {
        const std::string market = se::FutureList::getMarketNameByTraderName(exchange->m_strExchangeID);
        YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_INFO, ">>> loading stock list of market %s", market.c_str());
        std::vector<int64_t> days;
        const int64_t tradeDay = loadTradeDays(*exchange, market, dateRequest, days);
        // Reported once the trading day is known and before the instrument list is fetched; an
        // empty callback is allowed.
        if (callback) callback(kProgressCode, market, dateText(tradeDay));
        loadInstruments(*exchange, market, tradeDay, days, listRequest, instruments);
    }
    YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_INFO, "size of stock list for all market is %d",
              static_cast<int>(instruments.size()));
}

void DataHelper::ParseMinPriceDiff(std::string market, std::string table) {
    std::vector<std::string> pieces;
    // Adjacent bars are merged, so an empty field inside the table disappears and shifts the ones
    // after it.
    boost::algorithm::split(pieces, table, boost::algorithm::is_any_of("|"), boost::algorithm::token_compress_on);
    // All numbers are parsed before the data center is touched, so a malformed table throws
    // without storing part of its steps.
    std::map<double, double> steps;
    // Six leading pieces are skipped, then groups of three follow: a price bound, its step and a
    // piece not used here. Twelve pieces give two steps, from 6 and 7 and from 9 and 10; an
    // incomplete last group is dropped. When a bound repeats, emplace keeps the first.
    for (size_t i = 6; i + 2 < pieces.size(); i += 3) steps.emplace(wholeNumber(pieces[i]), wholeNumber(pieces[i + 1]));
    boost::shared_ptr<DataCenter> center = coreDataCenter();
    if (!center) return;
    for (const auto& s : steps) center->setPriceDiff(market, s.first, s.second);
}

}  // namespace zavodurez
