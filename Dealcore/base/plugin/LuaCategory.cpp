#include "Dealcore/base/plugin/LuaCategory.h"

#include <stdexcept>

#include "Dealcore/base/scriptbridge/InitLua.h"
#include "Dealcore/base/scriptbridge/LuaCallGuard.h"
#include "Dealcore/base/data/rules/MarketPredicates.h"
#include "Dealcore/base/plugin/CategoryTables.h"
#include "Dealcore/base/plugin/CppCategory.h"
#include "toolbox/Clock.h"
#include "toolbox/DecimalText.h"
#include "toolbox/TextCodec.h"

namespace zavodurez {

namespace {

const char* const LUA_CATEGORY_SCRIPT = "../luaScripts/risk/luaCategoryID.lua";

bool hasValue(const std::string& text) { return !text.empty() && text != "null"; }

// The whole text as a decimal number; throws for anything else (a blank, a hexadecimal text,
// "inf", "nan", or a trailing exponent letter or sign included).
double wholeNumber(const std::string& text) {
    double value = 0.0;
    if (!utils::parseDecimalDouble(text, value)) throw std::invalid_argument(text);
    return value;
}

#define ZW_LUA_CATEGORY_LOG(level, function, fmtExpr)                                              \
    do {                                                                                           \
        if (::utils::logOn(::utils::LOGGER_STD, (level)))                                          \
            ::zavodurez::logCategoryLine((level), this, (function), ::utils::formatText(fmtExpr)); \
    } while (0)

}  // namespace

LuaCategory::~LuaCategory() {
    Lock lock(m_mutex);
    if (m_luaState) lua_close(m_luaState);
}

void LuaCategory::init(utils::CMySQLConf conf) {
    const char* function = "zavodurez::LuaCategory::init";
    Lock lock(m_mutex);
    m_mysqlConf = conf;
    if (m_luaState) lua_close(m_luaState);
    m_luaState = nullptr;
    lua_State* L = initLua();
    if (!L) return;
    std::string error;
    if (!runScriptFile(L, installationPath(LUA_CATEGORY_SCRIPT), error)) {
        // A state without the script's functions would fail every call: keep none.
        ZW_LUA_CATEGORY_LOG(utils::LOG_LEVEL_ERROR, function, boost::format("init lua state fail : %1%") % error);
        lua_close(L);
        return;
    }
    m_luaState = L;
    const std::string connection = connectionText();
    if (!guardedLuaCall(this, function, L, [&]() { luabind::call_function<void>(L, "initLuaCategory", connection); }))
        return;
    updateAHVersusStock();
    ZW_LUA_CATEGORY_LOG(utils::LOG_LEVEL_INFO, function, boost::format("init lua state success."));
}

bool LuaCategory::initSysType(int sysType, std::string& error) {
    const char* function = "zavodurez::LuaCategory::initSysType";
    Lock lock(m_mutex);
    lua_State* L = m_luaState;
    if (!L) return false;
    const std::string connection = connectionText();
    std::string message;
    ELuaCallResult result = runGuardedLuaCall(
        this, function, L, [&]() { luabind::call_function<void>(L, "initCategoryTable", connection, sysType); },
        message);
    if (result == ELuaCallResult::Done) return true;
    error = result == ELuaCallResult::ScriptError ? message : std::string("未知错误");
    return false;
}

void LuaCategory::writeSysCodeGroup() {
    const char* function = "zavodurez::LuaCategory::writeSysCodeGroup";
    const double start = utils::clockMSec();
    Lock lock(m_mutex);
    lua_State* L = m_luaState;
    if (!L) return;
    const std::string codeGroup = genSysCodeGroupJson();
    const std::string connection = connectionText();
    if (guardedLuaCall(this, function, L,
                       [&]() { luabind::call_function<void>(L, "updateLuaSysCodeGroup", codeGroup, connection); }))
        YV_LOG(utils::LOGGER_STD, utils::LOG_LEVEL_INFO, boost::format("done updateLuaSysCodeGroup"));
    ZW_LUA_CATEGORY_LOG(utils::LOG_LEVEL_ERROR, function,
                        boost::format("write lua category done use time=%1$.2f msec") % (utils::clockMSec() - start));
}

std::vector<int> LuaCategory::getLuaCategoryIDs() {
    const char* function = "zavodurez::LuaCategory::getLuaCategoryIDs";
    Lock lock(m_mutex);
    std::vector<int> ids;
    lua_State* L = m_luaState;
    if (!L) return ids;
    guardedLuaCall(this, function, L, [&]() {
        const std::string text = luabind::call_function<std::string>(L, "getLuaCategoryIds");
        bson::BSONObj doc = bson::fromjson(text);
        bsonArrayToIntList(doc["content"], ids);
    });
    return ids;
}

bool LuaCategory::isStockInLuaCategory(std::string market, std::string code, std::string name, int categoryId) {
    const char* function = "zavodurez::LuaCategory::isStockInLuaCategory";
    Lock lock(m_mutex);
    lua_State* L = m_luaState;
    if (!L) return false;
    bool member = false;
    guardedLuaCall(this, function, L, [&]() {
        member = luabind::call_function<bool>(L, "isStockInLuaCategory", market, code, name, categoryId);
    });
    return member;
}

bool LuaCategory::queryValue(const char* function, const char* luaName, const std::string& market,
                             const std::string& code, double& value) {
    Lock lock(m_mutex);
    lua_State* L = m_luaState;
    if (!L) return false;
    bool found = false;
    guardedLuaCall(this, function, L, [&]() {
        const std::string text = luabind::call_function<std::string>(L, luaName, market, code);
        if (!hasValue(text)) return;
        value = wholeNumber(text);
        found = true;
    });
    return found;
}

bool LuaCategory::getRemainYear(const std::string& market, const std::string& code, double& value) {
    return queryValue("zavodurez::LuaCategory::getRemainYear", "getBondRemainYear", market, code, value);
}

bool LuaCategory::getModifiedduration(const std::string& market, const std::string& code, double& value) {
    return queryValue("zavodurez::LuaCategory::getModifiedduration", "getBondModifiedduration", market, code, value);
}

bool LuaCategory::getPurchaseStartDate(const std::string& market, const std::string& code, double& value) {
    return queryValue("zavodurez::LuaCategory::getPurchaseStartDate", "getPurchaseStartDate", market, code, value);
}

bool LuaCategory::getIssueData(const std::string& market, const std::string& code, std::string& issuerId,
                               std::string& issuerName) {
    const char* function = "zavodurez::LuaCategory::getIssueData";
    Lock lock(m_mutex);
    lua_State* L = m_luaState;
    if (!L) return false;
    bool found = false;
    guardedLuaCall(this, function, L, [&]() {
        std::string id = luabind::call_function<std::string>(L, "getIssueId", market, code);
        std::string name = luabind::call_function<std::string>(L, "getIssueName", market, code);
        utils::safeUtf82Gbk(id);
        utils::safeUtf82Gbk(name);
        if (!hasValue(id) && !hasValue(name)) return;
        issuerId = id;
        issuerName = name;
        found = true;
    });
    return found;
}

bool LuaCategory::getIssueId2Name(const std::string& issuerId, std::string& name) {
    const char* function = "zavodurez::LuaCategory::getIssueId2Name";
    Lock lock(m_mutex);
    lua_State* L = m_luaState;
    if (!L) return false;
    bool found = false;
    guardedLuaCall(this, function, L, [&]() {
        const std::string text = luabind::call_function<std::string>(L, "getIssueId2Name", issuerId);
        if (!hasValue(text)) return;
        name = text;
        found = true;
    });
    return found;
}

bool LuaCategory::updateAHVersusStock() {
    const char* function = "zavodurez::LuaCategory::updateAHVersusStock";
    const double start = utils::clockMSec();
    bool updated = false;
    {
        Lock lock(m_mutex);
        lua_State* L = m_luaState;
        if (L) {
            const std::string connection = connectionText();
            updated = guardedLuaCall(this, function, L, [&]() {
                const std::string text = luabind::call_function<std::string>(L, "queryHGTVersusStock", connection);
                bson::BSONObj doc = utils::utf8StringToBson(text);
                std::map<std::string, std::string> aToH, hToA;
                bsonArrayToTextMap(doc["AtoH"], aToH);
                bsonArrayToTextMap(doc["HtoA"], hToA);
                m_mapAtoH.swap(aToH);
                m_mapHtoA.swap(hToA);
            });
        }
    }
    ZW_LUA_CATEGORY_LOG(utils::LOG_LEVEL_ERROR, function,
                        boost::format("update HGT done use time=%1$.2f msec") % (utils::clockMSec() - start));
    return updated;
}

bool LuaCategory::getAHVersusStock(const std::string& key, std::string& partner) {
    Lock lock(m_mutex);
    const std::string prefix = key.substr(0, 2);
    const std::map<std::string, std::string>& map = isShOrSzMarket(prefix) ? m_mapAtoH : m_mapHtoA;
    std::map<std::string, std::string>::const_iterator it = map.find(key);
    if (it == map.end()) return false;
    partner = it->second;
    return true;
}

}  // namespace zavodurez
