// The category engine's table, set-up, Lua state and system groups.
#include "Dealcore/base/plugin/CppCategory.h"

#include <boost/make_shared.hpp>

#include "Dealcore/base/data/center/CoreAccess.h"
#include "Dealcore/base/scriptbridge/InitLua.h"
#include "Dealcore/base/plugin/CategoryInstrumentRows.h"
#include "Dealcore/base/plugin/CategoryTables.h"
#include "Dealcore/base/plugin/CppCategoryLua.h"
#include "recstore/RecordEnums.h"
#include "recstore/TypeManager.h"
#include "toolbox/Clock.h"
#include "toolbox/DecimalText.h"
#include "toolbox/Singleton.h"
#include "toolbox/TextCodec.h"

namespace zavodurez {

namespace {

const char* const RISK_CONTROL_SCRIPT = "../config/configForRiskControl.lua";
const char* const RC_CATEGORY_ENUM = "zavodurez::EZWRcCategoryID";

// Trader type under which the registry names the stock-option type (EZwTraderType has no item).
const int TRADER_TYPE_STOCK_OPTION = 32;

// The script callbacks below are plain functions with no object of their own, so each one reaches
// the table through the process-wide instance.
CppCategory* engine() { return utils::CSingletonT<CppCategory>::instance(); }

// The functions the risk-control script may call back.
bool luaIsStockInCppCategory(const std::string& market, const std::string& code, const std::string& name, int id) {
    return engine()->isStockInCppCategory(market, code, name, id);
}
// This counts the ids in the list made by genCategoryIdList, not the table itself, so a category
// added after that run is not counted yet.
int luaGetCategoryIdNum() { return static_cast<int>(engine()->getCategoryIds().size()); }
// Indexes start at 0. An index outside the list gives 0 rather than an error; with 3 ids, index 3
// or -1 returns 0. Each call takes a fresh copy of the list, so a script loop stays in bounds even
// if the list shrinks between calls.
int luaGetCategoryIdAt(int index) {
    std::vector<int> ids = engine()->getCategoryIds();
    return index < 0 || index >= static_cast<int>(ids.size()) ? 0 : ids[index];
}
// The script receives the shared record itself, not a copy of its fields.
CCategoryInfoPtr luaGetCategory(int id) { return engine()->getCategory(id); }

}  // namespace

CppCategory::CppCategory() {
    // The bases lie 50 apart. Each base plus one (2101, 2151, 2201, 2251) is an id that
    // initSysGroups leaves out, so the two places must change together.
    m_mapExchangeBaseId["SHFE"] = 2100;
    m_mapExchangeBaseId["CFFEX"] = 2150;
    m_mapExchangeBaseId["DCE"] = 2200;
    m_mapExchangeBaseId["CZCE"] = 2250;
}

CppCategory::~CppCategory() {
    // Taking the script lock makes the close wait for a call that is still running under it.
    Lock lock(m_mutexLua);
    if (m_luaState) lua_close(m_luaState);
    m_luaState = nullptr;
}

// --- set-up ---

void CppCategory::init(utils::CMySQLConf conf) {
    // The order matters: the futures product steps come before initSysGroups, which leaves ids
    // they have already entered alone, and genCategoryIdList copies the table's keys, so it has to
    // follow the steps that fill the table.
    m_mysqlConf = conf;
    initLuaState();
    initOldFtProductCategories();
    adjustFtProductCategories();
    initSysGroups();
    genCategoryIdList();
    updateCustomCategory();
}

// Replaces the script state under the script lock. The old state is closed first, so a failed load
// leaves the engine with no state, not with the previous one. Returns true only when the new state
// is in place.
bool CppCategory::makeLuaState(const char* function, const std::string& script, bool registerFunctions) {
    Lock lock(m_mutexLua);
    if (m_luaState) lua_close(m_luaState);
    // Cleared at once, so that the early return below cannot leave a pointer to a closed state.
    m_luaState = nullptr;
    lua_State* L = initLua();
    if (!L) return false;
    std::string error;
    bool loaded = false;
    // Two results are kept apart: ok tells whether the guarded call itself completed, loaded
    // whether the script file ran. Both are needed before the state is published.
    bool ok = guardedLuaCall(this, function, L, [&]() {
        // The functions are registered before the file runs, so the script's top-level code can
        // already call them.
        if (registerFunctions) {
            luabind::module(L)[luabind::def("isStockInCppCategory", &luaIsStockInCppCategory),
                               luabind::def("getCategoryIdNum", &luaGetCategoryIdNum),
                               luabind::def("getCategoryIdAt", &luaGetCategoryIdAt),
                               luabind::def("getCategory", &luaGetCategory)];
        }
        loaded = runScriptFile(L, installationPath(script), error);
    });
    if (ok && loaded) {
        m_luaState = L;
        ZW_CATEGORY_LOG(utils::LOG_LEVEL_INFO, function, boost::format("init lua state success."));
        return true;
    }
    // A half-loaded script would answer some queries and not others: no state is kept.
    if (!loaded && ok) ZW_CATEGORY_LOG(utils::LOG_LEVEL_ERROR, function, boost::format("init lua state fail : %1%") % error);
    lua_close(L);
    return false;
}

void CppCategory::initLuaState() {
    makeLuaState("zavodurez::CppCategory::initLuaState", RISK_CONTROL_SCRIPT, true);
}

void CppCategory::initSysGroups() {
    TypeManager* types = TypeManager::instance();
    addCategory(CATEGORY_ID_ALL, "所有证券和期货", "", CATEGORY_SYS_ENGINE, CATEGORY_TRADE_ALL);
    // Both ends are included, which makes 107 ids. Unlike the futures loop below, an id is entered
    // whatever name the registry returns.
    for (int id = 1001; id <= 1107; ++id)
        addCategory(id, types->getEnumItemName(RC_CATEGORY_ENUM, id, TRADER_TYPE_STOCK), "", CATEGORY_SYS_ENGINE,
                    CATEGORY_TRADE_STOCK);
    addCategory(1501, types->getEnumItemName(RC_CATEGORY_ENUM, 1501, TRADER_TYPE_STOCK_OPTION), "",
                CATEGORY_SYS_ENGINE, CATEGORY_TRADE_STOCK_OPTION);
    addCategory(1601, types->getEnumItemName(RC_CATEGORY_ENUM, 1601, TRADER_TYPE_256), "", CATEGORY_SYS_ENGINE,
                CATEGORY_TRADE_NEEQ);
    addCategory(1701, types->getEnumItemName(RC_CATEGORY_ENUM, 1701, TRADER_TYPE_128), "", CATEGORY_SYS_ENGINE,
                CATEGORY_TRADE_HGT);
    // Held over the whole loop, so that the test for an existing product and the insertion are one
    // step. addCategory locks the same mutex again through updateCategory, so the mutex has to be
    // recursive.
    Lock lock(m_mutexCategory);
    for (int id = 2001; id <= 2303; ++id) {
        if (id == 2101 || id == 2151 || id == 2201 || id == 2251) continue;
        // A futures product already numbered here keeps its record.
        if (isFtProductCategoryId(id) && m_mapCategory.count(id)) continue;
        const std::string name = types->getEnumItemName(RC_CATEGORY_ENUM, id, TRADER_TYPE_FUTURE);
        // Ids in the range for which the registry has no name get no category.
        if (!name.empty()) addCategory(id, name, "", CATEGORY_SYS_ENGINE, CATEGORY_TRADE_FUTURE);
    }
}

// --- category table ---

void CppCategory::addCategory(int id, const std::string& name, const std::string& code, int sysType, int tradeType) {
    CCategoryInfoPtr info = boost::make_shared<CCategoryInfo>();
    info->m_nCategoryId = id;
    info->m_strName = name;
    info->m_strCode = code;
    info->m_eSysType = sysType;
    info->m_eTradeType = tradeType;
    updateCategory(info);
}

// An existing id gets the new record in place of the old one; whoever still holds the old pointer
// keeps the old record. The id list is not touched, so genCategoryIdList must run before a new id
// shows up there.
void CppCategory::updateCategory(CCategoryInfoPtr info) {
    if (!info) return;
    Lock lock(m_mutexCategory);
    m_mapCategory[info->m_nCategoryId] = info;
}

void CppCategory::removeCategory(int id) {
    Lock lock(m_mutexCategory);
    m_mapCategory.erase(id);
}

// The test runs with the table locked, so it should be quick and must not wait for a thread that
// needs the table.
void CppCategory::removeCategories(const std::function<bool(int)>& test) {
    Lock lock(m_mutexCategory);
    for (CategoryMap::iterator it = m_mapCategory.begin(); it != m_mapCategory.end();)
        it = test(it->first) ? m_mapCategory.erase(it) : std::next(it);
}

void CppCategory::genCategoryIdList() {
    Lock lock(m_mutexCategory);
    m_vecCategoryId = keysInOrder(m_mapCategory);
}

// The map is copied but its records are shared, so a change made to a record through the copy is
// seen by the engine too.
CppCategory::CategoryMap CppCategory::getCategories() const {
    Lock lock(m_mutexCategory);
    return m_mapCategory;
}

std::vector<int> CppCategory::getCategoryIds() const {
    Lock lock(m_mutexCategory);
    return m_vecCategoryId;
}

CCategoryInfoPtr CppCategory::getCategory(int id) const {
    Lock lock(m_mutexCategory);
    return findCategoryInfo(m_mapCategory, id, CCategoryInfoPtr());
}

// --- code groups ---

std::string genSysCodeGroupJson() {
    // Without a data center the result is an empty JSON array, so the caller still passes valid
    // text to the script.
    boost::shared_ptr<DataCenter> dc = coreDataCenter();
    if (!dc) return "[]";
    CInstrumentRowList rows(&sysGroupTypeCode);
    for (const DataCenter::InstrumentMap::value_type& entry : dc->getInstruments())
        if (entry.second) rows.add(*entry.second);
    return rows.text();
}

void CppCategory::writeSysCodeGroup() {
    const char* function = "zavodurez::CppCategory::writeSysCodeGroup";
    const double start = utils::clockMSec();
    // Built before the script lock is taken, so walking all instruments does not hold up other
    // script calls. The measured time covers this step as well.
    const std::string codeGroup = genSysCodeGroupJson();
    {
        Lock lock(m_mutexLua);
        if (callLuaVoid(function, "updateSysCodeGroup", codeGroup, connectionText()))
            YV_LOG(utils::LOGGER_STD, utils::LOG_LEVEL_INFO, boost::format("done updateSysCodeGroup"));
    }
    ZW_CATEGORY_LOG(utils::LOG_LEVEL_ERROR, function,
                    boost::format("write sys group done use time=%1$.2f msec") % (utils::clockMSec() - start));
}

void CppCategory::writeCategoryIndexTable() {
    callLuaVoid("zavodurez::CppCategory::writeCategoryIndexTable", "updateCategoryIndexTable", connectionText());
}

// --- shared pieces of the reloads ---

bool CppCategory::readIdsText(const std::string& text, std::vector<int>& ids) const {
    // Parsed into a local document first: on unreadable text the function returns false and the
    // caller's ids stay as they were. True means only that the text was parsed, not that it held
    // any ids.
    bson::BSONObj doc;
    try {
        doc = utils::utf8StringToBson(text);
    } catch (...) {
        return false;
    }
    ids.clear();
    readBsonArrayField(doc, "ids", ids);
    return true;
}

// Name and type come from two separate script queries. On false the name may already have been
// overwritten, so callers must use the outputs only after true.
bool CppCategory::queryNameAndType(const char* function, int id, std::string& name, int& tradeType) const {
    std::string typeText;
    const std::string idText = std::to_string(id);
    if (!callLua(function, name, "queryCategoryName", idText, connectionText())) return false;
    if (!callLua(function, typeText, "queryCategoryType", idText, connectionText())) return false;
    // The name is converted in place from UTF-8 to GBK, after both queries have succeeded.
    utils::safeUtf82Gbk(name);
    if (!utils::parseDecimalInt(typeText, tradeType)) {
        ZW_CATEGORY_LOG(utils::LOG_LEVEL_ERROR, function, boost::format("execute function run unknown error when luabind"));
        return false;
    }
    return true;
}

// The line names the operation itself, so it goes without the engine's usual beginning.
void CppCategory::logReloadFailure(const char* function) const {
    YV_LOG(utils::LOGGER_STD, utils::LOG_LEVEL_ERROR,
           boost::format("%1% fail: my_sql : ip = %2%, port = %3%, db = %4%") % function % m_mysqlConf.m_strHost %
               m_mysqlConf.m_nPort % m_mysqlConf.m_strDbName);
}

}  // namespace zavodurez
