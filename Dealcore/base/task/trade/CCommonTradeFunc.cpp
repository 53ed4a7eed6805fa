// The error tables of the trade logics and the quote-freshness line of a sent order.
#include "Dealcore/base/task/trade/CCommonTradeFunc.h"

#include <cctype>
#include <map>
#include <mutex>

#include <boost/format.hpp>

#include "Dealcore/base/data/rules/MarketPredicates.h"
#include "Dealcore/base/data/rules/ZwAccountHelper.h"
#include "Dealcore/base/plugin/PriceTick.h"
#include "Dealcore/base/scriptbridge/InitLua.h"
#include "Dealcore/base/scriptbridge/LuaHeaders.h"
#include "Dealcore/base/scriptbridge/LuaScripts.h"
#include "Dealcore/base/scriptbridge/TaskScriptbridge.h"
#include "Dealcore/base/task/BaseTask.h"
#include "Dealcore/base/task/TaskImp.h"
#include "recstore/RecordCodes.h"
#include "toolbox/DateTime.h"
#include "toolbox/LogCenter.h"

namespace zavodurez {

namespace {

const char* const kErrorScript = "../luaScripts/task/Error.lua";
// A quote older than this (seconds) is named in the order's message.
const int64_t kStaleQuoteSeconds = 30;
// A quote time further ahead of the exchange's clock than this belongs to the day before.
const int64_t kPreviousDayAhead = 43200;

typedef std::map<int, std::string> ErrorTexts;

// A load that fails still returns normally and uses up the flag, so it is not retried: the tables
// stay empty and both lookups answer false.
std::once_flag g_errorsOnce;
// Written once by the load, read by the handlers afterwards; the mutex makes the hand-over
// visible to every thread.
std::mutex g_errorsMutex;
// Platform id first, then error id.
std::map<int, ErrorTexts> g_tradeFatalErrors;
ErrorTexts g_notSentOrderErrors;

void initErrorsLog(int level, const std::string& text) {
    YV_LOG(utils::LOGGER_STD, level, boost::format("[%1%] %2%") % "zavodurez::CCommonTradeFunc::initErrors" % text);
}

// The table at `index` into `out`: keys as integers, values as texts; the first text of an id stays.
void luaTable2Map(lua_State* L, int index, ErrorTexts& out) {
    // The pushes below would shift a relative index, so it is made absolute first: with five
    // values on the stack, -1 becomes 5.
    if (index < 0) index = lua_gettop(L) + index + 1;
    if (!lua_istable(L, index)) return;
    lua_pushnil(L);
    while (lua_next(L, index) != 0) {
        // lua_tointeger leaves the key as it is, whereas lua_tolstring would turn a number key
        // into a string and confuse lua_next. A key that is not numeric reads as 0.
        const int key = static_cast<int>(lua_tointeger(L, -2));
        size_t length = 0;
        // A copy: converting a number value in place is harmless, the key is left alone.
        lua_pushvalue(L, -1);
        const char* text = lua_tolstring(L, -1, &length);
        // A value that is neither string nor number gives a null text; its id is still stored,
        // with an empty text, and so still counts in the lookups.
        out.insert(std::make_pair(key, text ? std::string(text, length) : std::string()));
        // Drops the copy and the value but keeps the key, which the next lua_next needs on top of
        // the stack.
        lua_pop(L, 2);
    }
}

// Fills local tables from a temporary Lua state and swaps them in at the end, so the mutex is not
// held while the script runs. An early return leaves the shared tables untouched.
void loadErrors() {
    lua_State* L = initLua();
    if (!L) {
        initErrorsLog(utils::LOG_LEVEL_ERROR,
                      (boost::format("initErrors, luaL_dofile error, errorMsg: %1%") % "no Lua state").str());
        return;
    }
    std::string error;
    if (!runScriptFile(L, installationPath(kErrorScript), error)) {
        initErrorsLog(utils::LOG_LEVEL_ERROR, (boost::format("initErrors, luaL_dofile error, errorMsg: %1%") % error).str());
        lua_close(L);
        return;
    }
    std::map<int, ErrorTexts> fatal;
    ErrorTexts notSent;
    try {
        lua_getglobal(L, "g_trade_fatal_errors");
        if (lua_istable(L, -1)) {
            const int table = lua_gettop(L);
            lua_pushnil(L);
            while (lua_next(L, table) != 0) {
                const int platform = static_cast<int>(lua_tointeger(L, -2));
                // The index operator creates the platform's entry even when the value is not a
                // table; the entry is then empty and matches no error.
                luaTable2Map(L, -1, fatal[platform]);
                lua_pop(L, 1);
            }
        }
        lua_pop(L, 1);
        lua_getglobal(L, "g_zw_not_sent_order_errors");
        luaTable2Map(L, -1, notSent);
        lua_pop(L, 1);
    } catch (...) {
        // The swap below still runs after an exception, publishing whatever was read up to then.
        initErrorsLog(utils::LOG_LEVEL_WARN, "exception");
    }
    {
        std::lock_guard<std::mutex> lock(g_errorsMutex);
        g_tradeFatalErrors.swap(fatal);
        g_notSentOrderErrors.swap(notSent);
    }
    lua_close(L);
}

void priceTimeLine(const boost::shared_ptr<TaskImp>& task, const std::string& line) {
    YV_LOG_INFO(boost::format("[%1%] %2% %3%") % "zavodurez::logAndDealWithPriceTime" %
                (task ? task->logTag() : std::string()) % line);
}

}  // namespace

// Concurrent callers block until the first one's load is done, so the tables are in place when
// this returns. Before that, both lookups answer false.
void CCommonTradeFunc::initErrors() { std::call_once(g_errorsOnce, loadErrors); }

bool CCommonTradeFunc::isFatalError(int platformId, int errorId) {
    std::lock_guard<std::mutex> lock(g_errorsMutex);
    // find rather than the index operator, so that asking about an unknown platform adds no entry.
    auto platform = g_tradeFatalErrors.find(platformId);
    return platform != g_tradeFatalErrors.end() && platform->second.count(errorId) != 0;
}

bool CCommonTradeFunc::isNotSentOrderError(int errorId) {
    std::lock_guard<std::mutex> lock(g_errorsMutex);
    return g_notSentOrderErrors.count(errorId) != 0;
}

// Packs an eight-character time into one integer: "09:31:05" gives 93105. A wrong length or a
// non-digit gives -1; the characters at positions 2 and 5 are not examined, nor are the ranges of
// hour, minute and second.
int timeTextToInt(const std::string& text) {
    if (text.size() != 8) return -1;
    const size_t digits[] = {0, 1, 3, 4, 6, 7};
    for (size_t at : digits)
        if (!std::isdigit(static_cast<unsigned char>(text[at]))) return -1;
    auto two = [&text](size_t at) { return (text[at] - '0') * 10 + (text[at + 1] - '0'); };
    return two(0) * 10000 + two(3) * 100 + two(6);
}

// Logs one line for the order and returns the message, extended by a warning only when the price
// came from a quote that is too old. Without a price or an order it logs nothing.
std::string logAndDealWithPriceTime(const CCodeOrderParam& param, const boost::shared_ptr<CPriceData>& price,
                                    const COrderInfoPtr& order, const boost::shared_ptr<TaskImp>& task,
                                    const std::string& message) {
    if (!price || !order) return message;
    const std::string head = (boost::format("%1% [order_async] : %2%, %3%, %4$.4f, %5%, %6%") % paramLogTag(param) %
                              accountDisplayID(order->m_accountInfo) % order->m_strInstrumentId % order->m_dPrice %
                              order->m_nOrderNum % (order->m_zwTag ? order->m_zwTag->m_strLocalInfo : std::string()))
                                 .str();
    const int type = param.m_ePriceType;
    // The range test relies on the enumerators from PRICE_TYPE_ASK5 to PRICE_TYPE_BID5 being
    // consecutive quote levels. Other price types do not depend on the quote's age, so they get
    // the short line.
    const bool fromQuote = (type >= PRICE_TYPE_ASK5 && type <= PRICE_TYPE_BID5) || type == PRICE_TYPE_OWN_BEST ||
                           type == PRICE_TYPE_OPPOSITE_BEST;
    if (!fromQuote) {
        priceTimeLine(task, head + ".");
        return message;
    }
    const int quoteTime = timeTextToInt(price->m_strUpdateTime);
    // Catches unreadable text (-1) and also "00:00:00", which packs to 0; no age is computed for
    // either.
    if (quoteTime <= 0) {
        priceTimeLine(task, head + (boost::format(". price update = %1%.") % price->m_strUpdateTime).str());
        return message;
    }
    const int delta = getAccountExchangeTimeDelta(param.m_account, param.exchangeId());
    // The gateway's clock through its low 32 bits, as every decision reads it.
    const int64_t exchangeSecond = static_cast<int64_t>(taskNowSeconds()) + delta;
    const int exchangeDate = utils::d8_secondToDate(exchangeSecond);
    const int exchangeTime = utils::d8_secondToTime(exchangeSecond);
    // The quote carries a time without a date, so it borrows the exchange's current date, which is
    // wrong just after midnight.
    int64_t updateSecond = utils::d8_datetimeToSecond(exchangeDate, quoteTime);
    // With the exchange at 00:00:10 and a quote of 23:59:50, the quote seems 86380 seconds ahead;
    // taking off a day makes the delay 20. A quote only slightly ahead keeps its date and gives a
    // negative delay, which never warns.
    const bool previousDay = updateSecond - exchangeSecond > kPreviousDayAhead;
    if (previousDay) updateSecond -= utils::kSecondsPerDay;
    const int64_t delay = exchangeSecond - updateSecond;
    priceTimeLine(task, head + (boost::format(". delay = %1% : exchange second = %2% (date_%3%, time_%4% + %5%), price "
                                              "update second = %6% (date_%7%, time_%8%%9%).") %
                                delay % exchangeSecond % exchangeDate % exchangeTime % delta % updateSecond %
                                exchangeDate % quoteTime % (previousDay ? " - 86400" : ""))
                                   .str());
    // Strictly greater: a delay of 30 returns the message unchanged, 31 adds the warning.
    if (delay > kStaleQuoteSeconds)
        return message + " 但报价所用行情已" + std::to_string(delay) + "秒未更新!";
    return message;
}

}  // namespace zavodurez

namespace zavodurez {

// Only the market name is translated, and only for futures exchanges; the code goes to the lookup
// unchanged.
double getPricePrecisionByExchange(const std::string& market, const std::string& code) {
    // Foreign exchanges keep their own names here: the step table knows them by name.
    const std::string tickMarket = isFutureExchangeName(market) ? exchangeToMarket(market) : market;
    return getPriceTick(tickMarket, code);
}

}  // namespace zavodurez
