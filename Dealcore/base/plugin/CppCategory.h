#pragma once
// The instrument-category engine: the category table (built-in types, futures products,
// custom, conditional and logic-grouping categories), the grouping, conditional and
// logic-expression tables, factory codes, the nested-category topology, and one Lua state
// that talks to the risk-control database through the category script. Reached through
// utils::CSingletonT<CppCategory>::instance.
//
// Every operation runs on its caller's thread. Each table has its own recursive mutex, held for
// the whole of an operation on it; the Lua state is used only under m_mutexLua. Lock order
// (ranks of CategoryLockRanks.h, checked in debug builds): the logic-expression table, then the
// conditional records, then the Lua state, then the category table, then the nest topology;
// the grouping and factory-code tables come last. So the conditional records come before the
// Lua state, the Lua state before the category table, the logic-expression or conditional
// table before the nest topology, and the logic-expression table before the conditional table
// and the category table. The membership tests read published copies of the logic-expression
// and conditional tables and take neither lock, so a script running under the Lua state may
// ask any membership back ("isStockInCppCategory").
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "Dealcore/DealcoreExport.h"
#include "Dealcore/base/plugin/CategoryLockRanks.h"
#include "recstore/RecordCodes.h"
#include "recstore/records/CCategoryInfo.h"
#include "recstore/records/CConditionalCategory.h"
#include "recstore/records/CInstrumentDetail.h"
#include "recstore/records/CSysCategoryGroup.h"
#include "toolbox/Bson.h"
#include "toolbox/CMySQLConf.h"
#include "toolbox/RankedMutex.h"

struct lua_State;

namespace zavodurez {

// The all-securities-and-futures category.
const int CATEGORY_ID_ALL = 1;

class DEALCORE_EXPORT CppCategory {
public:
    typedef std::map<int, CCategoryInfoPtr> CategoryMap;

    // Futures-product category ids.
    static const int FT_PRODUCT_CATEGORY_MIN = 2101;
    static const int FT_PRODUCT_CATEGORY_MAX = 2300;

    CppCategory();
    virtual ~CppCategory();
    CppCategory(const CppCategory&) = delete;
    CppCategory& operator=(const CppCategory&) = delete;

    // --- kinds of category ids ---
    static bool isFtProductCategoryId(int id) { return id >= 2101 && id <= 2300; }
    static bool isGroupCategoryId(int id) { return id >= 40001 && id <= 50000; }
    static bool isConditionCategoryId(int id) { return id >= 50001 && id <= 70000; }
    static bool isLogicGroupCategoryId(int id) { return id >= 70001; }
    static bool isNestCategoryId(int id) { return id >= 50001; }
    static bool isCustomCategoryId(int id) { return id >= 10001 && id <= 20000; }
    static bool isLuaCategoryId(int id) { return id >= 10001 && id <= 40000; }

    // --- set-up ---
    // Keeps the settings, makes the Lua state from "../config/configForRiskControl.lua", reads
    // the stored futures-product categories, gives new futures products a category, adds the
    // system groups, builds the id list and reloads the custom categories, in that order.
    // Failures of the Lua steps are logged and the later steps still run.
    void init(utils::CMySQLConf conf);
    // The trading service's set-up: a state from "../config/config.lua" and its configured
    // futures products ("getFtProduct"), used by isStockInCategoryForTS.
    void initLuaStateForTS();

    // --- category table ---
    // Stores the record under its id, replacing one there; null does nothing.
    void updateCategory(CCategoryInfoPtr info);
    // Rebuilds the id list from the table.
    void genCategoryIdList();
    CategoryMap getCategories() const;
    // The id list as of the last genCategoryIdList.
    std::vector<int> getCategoryIds() const;
    CCategoryInfoPtr getCategory(int id) const;

    template <class Map>
    static typename Map::mapped_type findCategoryInfo(const Map& map, const typename Map::key_type& key,
                                                      const typename Map::mapped_type& def) {
        typename Map::const_iterator it = map.find(key);
        return it == map.end() ? def : it->second;
    }

    // Hands the code-group text to "updateSysCodeGroup"; logs how long it took.
    void writeSysCodeGroup();
    // Asks the script to rebuild its category index ("updateCategoryIndexTable").
    void writeCategoryIndexTable();

    // --- futures products ---
    // Gives every futures product of the list without a category a new one, numbered above
    // the exchange's highest id. Other exchanges than SHFE, CFFEX, DCE and CZCE are ignored.
    void updateInstrumentList(std::string exchange, std::vector<CInstrumentDetailPtr> instruments);
    bool isStockInCategory_ftProduct(const std::string& market, const std::string& code, const std::string& name,
                                     int categoryId) const;
    // The trading service's test: configured futures products, else the built-in types.
    bool isStockInCategoryForTS(const std::string& market, const std::string& code, const std::string& name,
                                int categoryId);

    // --- membership ---
    // By the id's range: 40001-50000 and 70001 up the logic expressions, 50001-70000 the
    // conditions, 2101-2300 the futures products, every other id the built-in types.
    bool isStockInCppCategory(const std::string& market, const std::string& code, const std::string& name,
                              int categoryId) const;

    // --- custom categories, factory codes, nesting ---
    // Reloads the custom categories (10001-20000). When the id query fails the previous
    // custom categories stay and an error is logged.
    void updateCustomCategory();
    void updateFactoryCode(const bson::BSONObj& config);
    std::string getFactoryCode(const std::string& key) const;
    // The code under the key into `code`; false, `code` untouched, when there is none.
    bool getFactoryCode(const std::string& key, std::string& code) const;
    std::map<std::string, std::string> getFactoryCodes() const;
    // True when the topology, with the updated category's list replaced, has no cycle
    // reachable from the start id.
    bool testUpdateNestCategoryTopologyCircular(int startId, int updatedId, const std::vector<int>& newList);

    // --- conditional categories ---
    // Reloads every conditional category; a failed id query keeps the previous ones.
    void readConditionalCategoryIds();
    void readConditionalCategory(int id);
    void updateConditionalCategory(int id, std::string conf);
    std::vector<int> getAllConditionalCategoryIds() const;
    bool isStockInConditionalCategory(const std::string& market, const std::string& code, const std::string& name,
                                      int id) const;
    void writeConditionalCategoryTable();
    void writeCategoryConditionIndexTable();

    // --- grouping categories ---
    // Reloads every grouping record; a failed id query keeps the previous ones.
    void readGroupingCategoryIds();
    void readGroupingCategory(int id);
    void updateGroupingCategory(int id, std::string conf);
    std::vector<int> getAllGroupingCategoryIds() const;
    void writeGroupingCategoryTable();

    // --- logic-grouping categories ---
    // Mode 0 removes the id; another mode reloads all (negative id) or the one id. A failed
    // id query of a full reload keeps the previous expressions.
    void readLogicGroupingCategoryIds(int id, int mode);
    void updateLogicGroupingCategory(int id, std::string conf);
    std::vector<int> getAllLogicGroupingCategoryIds() const;
    // Mode 0 writes "[]" for the id; another mode writes all (negative id) or the one id.
    void writeLogicGroupingCategoryTable(int id, int mode);

private:
    typedef utils::RankedMutex Mutex;
    typedef std::lock_guard<utils::RankedMutex> Lock;
    typedef std::map<int, CConditionalCategoryPtr> ConditionalMap;
    typedef std::map<int, std::vector<std::string> > LogicExpressionMap;

    void addCategory(int id, const std::string& name, const std::string& code, int sysType, int tradeType);
    void removeCategory(int id);
    // Removes every table id that passes the test.
    void removeCategories(const std::function<bool(int)>& test);

    void initLuaState();
    void initSysGroups();
    void initOldFtProductCategories();
    void adjustFtProductCategories();
    // Replaces the engine's state by a new one with the script run into it; a script that
    // fails leaves no state (logged). Under m_mutexLua.
    bool makeLuaState(const char* function, const std::string& script, bool registerFunctions);

    bool isStockInCategory_ftProductFromConfig(const std::string& market, const std::string& code,
                                               const std::string& name, int categoryId) const;
    bool isStockInCategory_base(const std::string& market, const std::string& code, const std::string& name,
                                int categoryId) const;
    bool isStockInCategory_normal(const std::string& market, const std::string& code, const std::string& name,
                                  int categoryId) const;
    bool isStockInCategory_group(const std::string& market, const std::string& code, const std::string& name,
                                 int categoryId) const;
    bool isStockInCategory_logicGroup(const std::string& market, const std::string& code, const std::string& name,
                                      int categoryId) const;
    bool handleCallBack_logicGroupCategory(const std::string& token, const std::string& market,
                                           const std::string& code, const std::string& name) const;

    void addNestCategoryTopology(int id, const std::vector<int>& children);
    void removeNestCategoryTopology(int id);
    void removeNestCategoryTopology(const std::function<bool(int)>& test);
    bool dfsDirectedTopology(int id, int updatedId, const std::vector<int>& newList);

    // Calls a global of the state under m_mutexLua; false (logged) on any failure, false
    // without a log when there is no state.
    template <class Result, class... Args>
    bool callLua(const char* function, Result& result, const char* name, const Args&... args) const;
    template <class... Args>
    bool callLuaVoid(const char* function, const char* name, const Args&... args) const;
    // The integer array "ids" of a query's JSON text; false when the text is not a document.
    bool readIdsText(const std::string& text, std::vector<int>& ids) const;
    // Name and trade type of a category from the script; false when either fails.
    bool queryNameAndType(const char* function, int id, std::string& name, int& tradeType) const;
    void logReloadFailure(const char* function) const;
    // Publish the tables' copies for the membership tests; under the table's lock.
    void publishConditional();
    void publishLogicGroups();
    std::string connectionText() const { return m_mysqlConf.toParam(); }

    utils::CMySQLConf m_mysqlConf;

    // Category table and the futures-product maps.
    std::map<std::string, int> m_mapExchangeBaseId;
    mutable Mutex m_mutexCategory{CATEGORY_LOCK_CATEGORY, "category table"};
    CategoryMap m_mapCategory;
    std::vector<int> m_vecCategoryId;
    std::map<std::string, int> m_mapProductCategoryId;
    std::map<std::string, int> m_mapExchangeMaxId;

    mutable Mutex m_mutexGrouping{CATEGORY_LOCK_GROUPING, "grouping table"};
    std::map<int, CSysCategoryGroupPtr> m_mapGroupingCategory;

    mutable Mutex m_mutexConditional{CATEGORY_LOCK_CONDITIONAL, "conditional records"};
    ConditionalMap m_mapConditionalCategory;
    // The copy the membership tests read, published under m_mutexConditional at every change.
    std::shared_ptr<const ConditionalMap> m_conditionalView = std::make_shared<const ConditionalMap>();

    mutable Mutex m_mutexLogicGroup{CATEGORY_LOCK_LOGIC_GROUP, "logic-expression table"};
    LogicExpressionMap m_mapLogicGroupExpression;
    // The copy the membership tests read, published under m_mutexLogicGroup at every change.
    std::shared_ptr<const LogicExpressionMap> m_logicGroupView = std::make_shared<const LogicExpressionMap>();

    mutable Mutex m_mutexLua{CATEGORY_LOCK_LUA, "Lua state"};
    lua_State* m_luaState = nullptr;

    // Configured futures products by category id (guarded by m_mutexCategory).
    std::map<int, std::string> m_mapFtProductConfig;

    mutable Mutex m_mutexFactoryCode{CATEGORY_LOCK_FACTORY_CODE, "factory codes"};
    std::map<std::string, std::string> m_mapFactoryCode;

    Mutex m_mutexNestTopology{CATEGORY_LOCK_NEST_TOPOLOGY, "nest topology"};
    std::map<int, std::vector<int> > m_mapNestTopology;
    std::map<int, int> m_mapNestVisit;  // 0 unseen, -1 on the search path, 1 done
};

// The code-group text: one row per known instrument of the data centre, in its key order.
DEALCORE_EXPORT std::string genSysCodeGroupJson();

}  // namespace zavodurez
