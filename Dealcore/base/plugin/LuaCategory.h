#pragma once
// The Lua-defined categories (ids 10001-40000) and the bond, issuer and A/H-share data of the
// category script "../luaScripts/risk/luaCategoryID.lua", behind one Lua state of its own.
// Reached through utils::CSingletonT<LuaCategory>::instance. One recursive mutex guards the
// state and the two maps and is held for the whole of every public operation, script calls
// included; any thread. It ranks after every lock of the category engine, which asks it
// under its own locks. Before init (or after a script that failed to load) there is no
// state and every script operation returns its failure value without touching Lua.
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "Dealcore/DealcoreExport.h"
#include "Dealcore/base/plugin/CategoryLockRanks.h"
#include "toolbox/CMySQLConf.h"
#include "toolbox/RankedMutex.h"

struct lua_State;

namespace zavodurez {

class DEALCORE_EXPORT LuaCategory {
public:
    LuaCategory() = default;
    virtual ~LuaCategory();
    LuaCategory(const LuaCategory&) = delete;
    LuaCategory& operator=(const LuaCategory&) = delete;

    // Loads the script into a new state, calls "initLuaCategory" and reads the A/H pairs.
    void init(utils::CMySQLConf conf);
    // "initCategoryTable"; on failure false with the Lua message (or "未知错误") in `error`.
    bool initSysType(int sysType, std::string& error);
    void writeSysCodeGroup();
    // The ids of "getLuaCategoryIds"'s "content" array; empty on any failure.
    std::vector<int> getLuaCategoryIDs();
    bool isStockInLuaCategory(std::string market, std::string code, std::string name, int categoryId);
    // Value queries: false for an answer "" or "null", or one that is not wholly a decimal number.
    bool getRemainYear(const std::string& market, const std::string& code, double& value);
    bool getModifiedduration(const std::string& market, const std::string& code, double& value);
    bool getPurchaseStartDate(const std::string& market, const std::string& code, double& value);
    bool getIssueData(const std::string& market, const std::string& code, std::string& issuerId,
                      std::string& issuerName);
    bool getIssueId2Name(const std::string& issuerId, std::string& name);
    // Refills the A/H maps from "queryHGTVersusStock"; a failed query keeps the previous maps.
    bool updateAHVersusStock();
    // The partner of an A-share key (beginning "SH" or "SZ") or of an H-share key.
    bool getAHVersusStock(const std::string& key, std::string& partner);

private:
    typedef std::lock_guard<utils::RankedMutex> Lock;

    bool queryValue(const char* function, const char* luaName, const std::string& market, const std::string& code,
                    double& value);
    std::string connectionText() const { return m_mysqlConf.toParam(); }

    utils::CMySQLConf m_mysqlConf;
    utils::RankedMutex m_mutex{CATEGORY_LOCK_LUA_CATEGORY, "Lua-category state"};
    lua_State* m_luaState = nullptr;
    std::map<std::string, std::string> m_mapAtoH;
    std::map<std::string, std::string> m_mapHtoA;
};

}  // namespace zavodurez
