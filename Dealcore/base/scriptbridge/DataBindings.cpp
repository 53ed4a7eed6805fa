/*
 * Exposes the account store, data centre, quotes and filters to Lua scripts. Each function called
 * straight from Lua passes a body to scriptstack::run; the body checks its arguments and reports
 * failure by returning false with a text, and the outer function raises the Lua error once the
 * body has returned. A script's handler is wrapped in a shared LuaCallback, which the gateway or
 * account store reaches through a closure when a record arrives. initData registers all of this in
 * a state and must run before scripts use it.
 */
#include "Dealcore/base/scriptbridge/DataBindings.h"

#include <cfloat>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <luabind/return_reference_to_policy.hpp>

#include "Dealcore/Dealcore.h"
#include "Dealcore/base/data/center/DataCenter.h"
#include "Dealcore/base/data/center/IPrimitive.h"
#include "Dealcore/base/data/filters/VectorFilter.h"
#include "Dealcore/base/data/helpers/instruments/CPriceDataHelper.h"
#include "Dealcore/base/data/store/AccountData.h"
#include "Dealcore/base/data/store/QuoteRequest.h"
#include "Dealcore/base/scriptbridge/ScriptStack.h"
#include "luakit/LuaCallback.h"
#include "luakit/LuaRecords.h"
#include "recstore/RecordCodes.h"
#include "recstore/RecordConstants.h"
#include "recstore/records/CExchangeDetail.h"
#include "recstore/records/CInstrumentDetail.h"
#include "recstore/records/CInstrumentFee.h"
#include "recstore/records/CPriceData.h"

namespace zavodurez {

namespace {

// The fixed arguments fill positions 1 to 3, so an optional handler stands at 4 and its extra
// values from 5 on.
const int kSubscribeArgs = 3;
const int kHandlerPosition = 4;

// The handler and extra values of a subscription, when the script gave a handler.
luakit::LuaCallbackPtr scriptCallback(lua_State* L, std::string& error, bool& refused) {
    // A null result has two meanings, and refused tells them apart: false when no handler was
    // given, true when the fourth argument is not a function. Callers must test refused, not the
    // pointer. An explicit nil still counts as an argument and goes to the type check.
    refused = false;
    if (lua_gettop(L) < kHandlerPosition) return luakit::LuaCallbackPtr();
    if (!scriptstack::checkType(L, kHandlerPosition, LUA_TFUNCTION, error)) {
        refused = true;
        return luakit::LuaCallbackPtr();
    }
    luakit::LuaCallbackPtr callback = boost::make_shared<luakit::LuaCallback>(L, kHandlerPosition);
    // For subQuote(p, m, c, fn, a, b) the top is 6, so a and b are appended in that order.
    for (int i = kHandlerPosition + 1; i <= lua_gettop(L); ++i) callback->appendParam(L, i);
    return callback;
}

bool subQuoteBody(lua_State* L, std::string& error) {
    if (!scriptstack::checkCount(L, kSubscribeArgs, error)) return false;
    int platform = 0;
    std::string market, code;
    if (!scriptstack::readQuoteKey(L, platform, market, code, error)) return false;
    bool refused = false;
    luakit::LuaCallbackPtr callback = scriptCallback(L, error, refused);
    if (refused) return false;
    IPrimitivePtr gateway = Dealcore::instance()->getPrimitive();
    if (!gateway) {
        error = "no broker gateway is installed";
        return false;
    }
    // Without a script handler this stays empty and the quote is still subscribed, unlike
    // subIData, which then subscribes nothing. The closure holds the callback by shared pointer,
    // so it lives as long as the handler does.
    QuoteCallback handler;
    if (callback)
        handler = [callback](boost::shared_ptr<CPriceData> quote) {
            callback->deliver([quote = std::move(quote)](lua_State* S) { return luakit::pushShared(S, quote); });
        };
    boost::shared_ptr<CQuoteRequest> request = gateway->subQuote(platform, market, code, handler);
    // The arguments are cleared so that the request is the only value left, matching the single
    // result subQuote reports.
    lua_settop(L, 0);
    luabind::object(L, request).push(L);
    return true;
}

bool subIDataBody(lua_State* L, std::string& error) {
    if (!scriptstack::checkCount(L, kSubscribeArgs, error)) return false;
    if (!scriptstack::checkType(L, 1, LUA_TUSERDATA, error)) return false;
    // The check above proves only that the value is a userdata; the cast tests that it really
    // holds an account store.
    CAccountDataPtr store = luabind::object_cast<CAccountDataPtr>(luabind::object(luabind::from_stack(L, 1)));
    if (!scriptstack::checkType(L, 2, LUA_TNUMBER, error)) return false;
    const int typeId = scriptstack::toInt(L, 2);
    if (!scriptstack::checkType(L, 3, LUA_TSTRING, error)) return false;
    const std::string key = scriptstack::toText(L, 3);
    bool refused = false;
    luakit::LuaCallbackPtr callback = scriptCallback(L, error, refused);
    if (refused) return false;
    SubRequestPtr request;
    // With no handler or an empty store, request stays null and is pushed as it is, without an
    // error.
    if (callback && store)
        request = store->subscribe(typeId, key, [callback](const IDataPtr& record) {
            // The record is captured by value, because the reference handed to the outer closure
            // may end before delivery. The push uses the state given by deliver, not the L of the
            // subscribing call.
            callback->deliver([record](lua_State* S) { return luakit::pushShared(S, record); });
        });
    lua_settop(L, 0);
    luakit::pushShared(L, request);
    return true;
}

int subQuote(lua_State* L) {
    // lua_error does not return. By now the body has ended and its C++ objects are destroyed, so
    // the jump skips none of their destructors.
    if (!scriptstack::run(L, &subQuoteBody)) return lua_error(L);
    return 1;
}

int subIData(lua_State* L) {
    if (!scriptstack::run(L, &subIDataBody)) return lua_error(L);
    return 1;
}

// CAccountData_Lock(store, fn, ...): fn(...) under the store's lock; its results are returned
// and its error raised after the lock is given back.
bool lockScopeBody(lua_State* L, std::string& error) {
    if (!scriptstack::checkCount(L, 2, error)) return false;
    if (!scriptstack::checkType(L, 1, LUA_TUSERDATA, error)) return false;
    CAccountDataPtr store = luabind::object_cast<CAccountDataPtr>(luabind::object(luabind::from_stack(L, 1)));
    if (!scriptstack::checkType(L, 2, LUA_TFUNCTION, error)) return false;
    // A userdata can hold an empty pointer, so this is refused before the lock is built on it.
    if (!store) {
        error = "CAccountData_Lock: no account store";
        return false;
    }
    // Declared outside the block because it is read after the lock's scope has ended.
    int status = LUA_OK;
    {
        CAccountData::Lock lock(store);
        // The protected call keeps a script error from jumping past the lock's destructor. The
        // store and the function are not arguments, hence the 2: with (store, fn, a, b) the top is
        // 4 and two are passed.
        status = lua_pcall(L, lua_gettop(L) - 2, LUA_MULTRET, 0);
    }
    if (status == LUA_OK) return true;
    // The function's own error goes on unchanged (no position of ours in front).
    error = luaL_tolstring(L, -1, nullptr);
    // luaL_tolstring pushed a text form of the error; it has been copied into error, so it can be
    // popped.
    lua_pop(L, 1);
    return false;
}

int lockScope(lua_State* L) {
    const int before = lua_gettop(L);
    if (!scriptstack::run(L, &lockScopeBody)) return lua_error(L);
    (void)before;
    // Three results above the store give a top of 4 and a return of 3; a function without results
    // gives 0.
    return lua_gettop(L) - 1;  // the results, above the store
}

// A nil quote is not cast but becomes an empty pointer, which getPrice receives.
double getPriceOf(const luabind::object& quote, int priceType, int operation) {
    boost::shared_ptr<CPriceData> price;
    if (luabind::type(quote) != LUA_TNIL) price = luabind::object_cast<boost::shared_ptr<CPriceData> >(quote);
    return CPriceDataHelper::getPrice(price, priceType, operation);
}

const luaL_Reg kDataTable[] = {{"subQuote", &subQuote}, {"subIData", &subIData}, {nullptr, nullptr}};

}  // namespace

bool initData(lua_State* L) {
    using namespace luabind;
    luakit::init_RecordBase(L);
    // Apart from VectorFilter no class has a constructor here, so scripts receive these objects
    // from C++. Those bound with a shared pointer share ownership with the script. The filter
    // methods return the same filter, so calls can be chained. SubRequest and CQuoteRequest have
    // no methods; a script can only hold them or let them go.
    module(L)[class_<SubRequest, SubRequestPtr>("SubRequest"),
              class_<CAccountData, CAccountDataPtr>("CAccountData")
                  .def("updateData", &CAccountData::updateData)
                  .def("removeData", &CAccountData::removeData)
                  .def("subscribe", &CAccountData::subscribe)
                  .def("getData", &CAccountData::getData)
                  .def("getVector", &CAccountData::getVector)
                  .def("getInstrumentFee", &CAccountData::getInstrumentFee)
                  .def("getAccountInfo", &CAccountData::getAccountInfo)
                  .def("setAccountInfo", &CAccountData::setAccountInfo)
                  .def("isInitialized", &CAccountData::initialized)
                  .def("setInitialized", &CAccountData::setInitialized)
                  .def("getCanOrderVolume", &CAccountData::getCanOrderVolume)
                  .def("getSingleOpVolume", &CAccountData::getSingleOpVolume)
                  .def("getInstrumentDetail", &CAccountData::getInstrumentDetail),
              class_<DataCenter, DataCenterPtr>("DataCenter")
                  .def("addAccount", &DataCenter::addAccount)
                  .def("getAccount", &DataCenter::getAccount)
                  .def("removeAccount", &DataCenter::removeAccount)
                  .def("updateData", (void (DataCenter::*)(std::string, IDataPtr)) & DataCenter::updateData)
                  .def("subscribe", &DataCenter::subscribe)
                  .def("getPrice", &DataCenter::getPrice)
                  .def("getInstrument", &DataCenter::getInstrument)
                  .def("getExchange", &DataCenter::getExchange),
              class_<VectorFilter>("VectorFilter")
                  .def(constructor<IDataVec&>())
                  .def("filterBool", &VectorFilter::filterBool, return_reference_to(_1))
                  .def("filterInt", &VectorFilter::filterInt, return_reference_to(_1))
                  .def("filterDouble", &VectorFilter::filterDouble, return_reference_to(_1))
                  .def("filterString", &VectorFilter::filterString, return_reference_to(_1)),
              class_<CQuoteRequest, boost::shared_ptr<CQuoteRequest> >("CQuoteRequest"),
              def("getPrice", &getPriceOf)];
    // Registered as a raw C function, since its number of results varies with the function it
    // runs.
    lua_pushcfunction(L, &lockScope);
    lua_setglobal(L, "CAccountData_Lock");
    luaL_register(L, "data", kDataTable);
    // luaL_register leaves the "data" table on the stack; the pop restores the balance.
    lua_pop(L, 1);
    const std::pair<const char*, int> flags[] = {
        {"MARKET_TRADE_STATUS_FLAG_NONE", MARKET_TRADE_STATUS_FLAG_NONE},
        {"MARKET_TRADE_STATUS_FLAG_ORDER", MARKET_TRADE_STATUS_FLAG_ORDER},
        {"MARKET_TRADE_STATUS_FLAG_CANCEL", MARKET_TRADE_STATUS_FLAG_CANCEL},
        {"MARKET_TRADE_STATUS_FLAG_TRADE", MARKET_TRADE_STATUS_FLAG_TRADE},
    };
    // The flags become globals of their own, outside the "data" table.
    for (const auto& flag : flags) {
        lua_pushinteger(L, flag.second);
        lua_setglobal(L, flag.first);
    }
    return true;
}

}  // namespace zavodurez
