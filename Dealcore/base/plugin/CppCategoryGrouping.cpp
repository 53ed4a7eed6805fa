// The category engine's grouping categories and logic-grouping categories.
#include <boost/make_shared.hpp>

#include "Dealcore/base/data/center/CoreAccess.h"
#include "Dealcore/base/plugin/CategoryInstrumentRows.h"
#include "Dealcore/base/plugin/CategoryTables.h"
#include "Dealcore/base/plugin/CppCategory.h"
#include "Dealcore/base/plugin/CppCategoryLua.h"
#include "recstore/records/CSysCategoryLogicGroup.h"
#include "toolbox/Clock.h"
#include "toolbox/ExpressionHandler.h"
#include "toolbox/Singleton.h"
#include "toolbox/TextCodec.h"

namespace zavodurez {

namespace {

DataCenter::InstrumentMap allInstruments() {
    boost::shared_ptr<DataCenter> dc = coreDataCenter();
    return dc ? dc->getInstruments() : DataCenter::InstrumentMap();
}

}  // namespace

// --- grouping ---

void CppCategory::readGroupingCategoryIds() {
    const char* function = "zavodurez::CppCategory::readGroupingCategoryIds";
    ZW_CATEGORY_LOG(utils::LOG_LEVEL_INFO, function,
                    boost::format("[CppCategory::reloadGroupingCategorys] %1% init.") % function);
    std::string text;
    std::vector<int> ids;
    // A reload that cannot read the ids keeps the grouping records it has.
    if (!callLua(function, text, "queryGroupingCategoryIds", connectionText()) || !readIdsText(text, ids)) {
        ZW_CATEGORY_LOG(utils::LOG_LEVEL_ERROR, function,
                        boost::format("[CppCategory::reloadSysGroups] %1% fail: my_sql : ip = %2%, port = %3%, db = %4%") %
                            function % m_mysqlConf.m_strHost % m_mysqlConf.m_nPort % m_mysqlConf.m_strDbName);
        return;
    }
    {
        Lock lock(m_mutexGrouping);
        m_mapGroupingCategory.clear();
    }
    for (int id : ids) readGroupingCategory(id);
}

void CppCategory::readGroupingCategory(int id) {
    std::string conf;
    if (!callLua("zavodurez::CppCategory::readGroupingCategory", conf, "queryGroupingCategory", std::to_string(id),
                 connectionText()))
        return;
    updateGroupingCategory(id, conf);
}

void CppCategory::updateGroupingCategory(int id, std::string conf) {
    try {
        bson::BSONObj doc = utils::utf8StringToBson(conf);
        if (doc.isEmpty() || !doc.hasField("description")) return;
        CSysCategoryGroupPtr record = boost::make_shared<CSysCategoryGroup>();
        bson::BSONElement description = doc["description"];
        if (description.type() != bson::Object || !record->bsonValueFromObj(description.embeddedObject()))
            throw std::invalid_argument("description");
        Lock lock(m_mutexGrouping);
        m_mapGroupingCategory[id] = record;
    } catch (...) {
        ZW_CATEGORY_LOG(utils::LOG_LEVEL_ERROR, "zavodurez::CppCategory::updateGroupingCategory",
                        boost::format("failed to update user conditional category to risk control, parse error: %1%") %
                            conf);
    }
}

std::vector<int> CppCategory::getAllGroupingCategoryIds() const {
    Lock lock(m_mutexGrouping);
    return keysInOrder(m_mapGroupingCategory);
}

void CppCategory::writeGroupingCategoryTable() {
    const char* function = "zavodurez::CppCategory::writeGroupingCategoryTable";
    const double start = utils::clockMSec();
    const DataCenter::InstrumentMap instruments = allInstruments();
    for (int id : getAllGroupingCategoryIds()) {
        CInstrumentRowList rows(&groupingTypeCode);
        for (const DataCenter::InstrumentMap::value_type& entry : instruments) {
            const CInstrumentDetailPtr& i = entry.second;
            if (i && isStockInCategory_group(i->m_strExchangeID, i->m_strInstrumentID, i->m_strInstrumentName, id))
                rows.add(*i);
        }
        callLuaVoid(function, "updateGroupingCategoryTable", std::to_string(id), rows.text(), connectionText());
    }
    ZW_CATEGORY_LOG(utils::LOG_LEVEL_ERROR, function,
                    boost::format("write grouping category done use time=%1$.2f msec") % (utils::clockMSec() - start));
}

// --- logic grouping ---

void CppCategory::readLogicGroupingCategoryIds(int id, int mode) {
    const char* function = "zavodurez::CppCategory::readLogicGroupingCategoryIds";
    const double start = utils::clockMSec();
    ZW_CATEGORY_LOG(utils::LOG_LEVEL_INFO, function,
                    boost::format("[CppCategory::reloadLogicGroupingCategorys] %1% init.") % function);
    std::vector<int> ids;
    if (mode == 0) {
        removeCategory(id);
        removeNestCategoryTopology(id);
        Lock lock(m_mutexLogicGroup);
        m_mapLogicGroupExpression.erase(id);
        publishLogicGroups();
    } else if (id < 0) {
        std::string text;
        // A reload that cannot read the ids keeps the expressions it has.
        if (!callLua(function, text, "queryLogicGroupingCategoryIds", connectionText()) || !readIdsText(text, ids)) {
            ZW_CATEGORY_LOG(
                utils::LOG_LEVEL_ERROR, function,
                boost::format("[CppCategory::reloadLogicGroupingCategoryIds] %1% fail: my_sql : ip = %2%, port = %3%, db = %4%") %
                    function % m_mysqlConf.m_strHost % m_mysqlConf.m_nPort % m_mysqlConf.m_strDbName);
            ids.clear();
        } else {
            {
                Lock lock(m_mutexLogicGroup);
                m_mapLogicGroupExpression.clear();
                publishLogicGroups();
            }
            removeNestCategoryTopology(&CppCategory::isLogicGroupCategoryId);
        }
    } else {
        ids.push_back(id);
    }
    for (int each : ids) {
        std::string conf;
        {
            Lock lock(m_mutexLua);
            std::string name;
            int tradeType = 0;
            if (!queryNameAndType(function, each, name, tradeType)) continue;
            addCategory(each, name, "", CATEGORY_SYS_LOGIC_GROUP, tradeType);
            if (!callLua(function, conf, "queryGroupingCategory", std::to_string(each), connectionText())) continue;
        }
        updateLogicGroupingCategory(each, conf);
    }
    ZW_CATEGORY_LOG(utils::LOG_LEVEL_ERROR, function,
                    boost::format("update HGT done use time=%1$.2f msec") % (utils::clockMSec() - start));
}

void CppCategory::updateLogicGroupingCategory(int id, std::string conf) {
    try {
        bson::BSONObj doc = utils::utf8StringToBson(conf);
        if (doc.isEmpty() || !doc.hasField("m_logicCategory")) return;
        CSysCategoryLogicGroupPtr record = boost::make_shared<CSysCategoryLogicGroup>();
        if (!record->bsonValueFromObj(doc)) throw std::invalid_argument("m_logicCategory");
        std::vector<bson::BSONElement> elements;
        bson::BSONElement logic = doc["m_logicCategory"];
        if (logic.type() == bson::Array) elements = logic.Array();
        std::vector<int> nested;
        const std::string expression =
            utils::ExpressionHandler::bson2LogicExpression(elements, nested, &CppCategory::isNestCategoryId);
        std::vector<std::string> tokens = utils::ExpressionHandler::preHandle(expression);
        Lock lock(m_mutexLogicGroup);
        m_mapLogicGroupExpression[id] = tokens;
        publishLogicGroups();
        addNestCategoryTopology(id, nested);
    } catch (...) {
        ZW_CATEGORY_LOG(utils::LOG_LEVEL_ERROR, "zavodurez::CppCategory::updateLogicGroupingCategory",
                        boost::format("failed to update user logic grouping category to risk control, parse error: %1%") %
                            conf);
    }
}

void CppCategory::publishLogicGroups() {
    m_mutexLogicGroup.assertHeld();
    std::atomic_store(&m_logicGroupView, std::make_shared<const LogicExpressionMap>(m_mapLogicGroupExpression));
}

std::vector<int> CppCategory::getAllLogicGroupingCategoryIds() const {
    Lock lock(m_mutexLogicGroup);
    return keysInOrder(m_mapLogicGroupExpression);
}

void CppCategory::writeLogicGroupingCategoryTable(int id, int mode) {
    const char* function = "zavodurez::CppCategory::writeLogicGroupingCategoryTable";
    const double start = utils::clockMSec();
    if (mode == 0) {
        callLuaVoid(function, "updateGroupingCategoryTable", std::to_string(id), std::string("[]"), connectionText());
    } else {
        const DataCenter::InstrumentMap instruments = allInstruments();
        const std::vector<int> ids = id < 0 ? getAllLogicGroupingCategoryIds() : std::vector<int>(1, id);
        for (int each : ids) {
            CInstrumentRowList rows(&logicGroupingTypeCode);
            for (const DataCenter::InstrumentMap::value_type& entry : instruments) {
                const CInstrumentDetailPtr& i = entry.second;
                if (i &&
                    isStockInCategory_logicGroup(i->m_strExchangeID, i->m_strInstrumentID, i->m_strInstrumentName, each))
                    rows.add(*i);
            }
            callLuaVoid(function, "updateGroupingCategoryTable", std::to_string(each), rows.text(), connectionText());
        }
    }
    ZW_CATEGORY_LOG(utils::LOG_LEVEL_ERROR, function,
                    boost::format("end time=%1$.2f msec") % (utils::clockMSec() - start));
}

}  // namespace zavodurez
