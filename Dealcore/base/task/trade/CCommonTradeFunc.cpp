#include "Dealcore/base/task/trade/CCommonTradeFunc.h"

#include <mutex>
#include <set>

#include <boost/format.hpp>

#include "Dealcore/base/scriptbridge/InitLua.h"
#include "Dealcore/base/scriptbridge/LuaScripts.h"
#include "Dealcore/base/data/rules/MarketPredicates.h"
#include "Dealcore/base/plugin/PriceTick.h"
#include "toolbox/LogCenter.h"

namespace zavodurez {

namespace {

const char* const kErrorScript = "../luaScripts/task/Error.lua";

std::once_flag g_errorsOnce;
std::mutex g_errorsMutex;
std::set<int> g_fatalErrors;
std::set<int> g_notSentErrors;

// The integer values of the global table `name`; other entries are skipped.
std::set<int> readIntTable(lua_State* L, const char* name) {
    std::set<int> values;
    lua_getglobal(L, name);
    if (lua_istable(L, -1)) {
        lua_pushnil(L);
        while (lua_next(L, -2) != 0) {
            if (lua_isnumber(L, -1)) values.insert(static_cast<int>(lua_tointeger(L, -1)));
            lua_pop(L, 1);
        }
    }
    lua_pop(L, 1);
    return values;
}

void loadErrors() {
    lua_State* L = initLua();
    if (!L) {
        YV_LOG_ERROR(boost::format("initErrors, luaL_dofile error, errorMsg: %1%") % "no Lua state");
        return;
    }
    std::string error;
    if (!runScriptFile(L, installationPath(kErrorScript), error)) {
        YV_LOG_ERROR(boost::format("initErrors, luaL_dofile error, errorMsg: %1%") % error);
    } else {
        std::set<int> fatal = readIntTable(L, "g_trade_fatal_errors");
        std::set<int> notSent = readIntTable(L, "g_zw_not_sent_order_errors");
        std::lock_guard<std::mutex> lock(g_errorsMutex);
        g_fatalErrors.swap(fatal);
        g_notSentErrors.swap(notSent);
    }
    lua_close(L);
}

}  // namespace

void CCommonTradeFunc::initErrors() { std::call_once(g_errorsOnce, loadErrors); }

bool CCommonTradeFunc::isFatalError(int errorId) {
    std::lock_guard<std::mutex> lock(g_errorsMutex);
    return g_fatalErrors.count(errorId) != 0;
}

bool CCommonTradeFunc::isNotSentOrderError(int errorId) {
    std::lock_guard<std::mutex> lock(g_errorsMutex);
    return g_notSentErrors.count(errorId) != 0;
}

}  // namespace zavodurez

namespace zavodurez {

double getPricePrecisionByExchange(const std::string& market, const std::string& code) {
    // Foreign exchanges keep their own names here: the step table knows them by name.
    const std::string tickMarket = isFutureExchangeName(market) ? exchangeToMarket(market) : market;
    return getPriceTick(tickMarket, code);
}

}  // namespace zavodurez
