// The category engine's custom categories, factory codes and nested-category topology.
#include <boost/make_shared.hpp>

#include "Dealcore/base/plugin/CategoryTables.h"
#include "Dealcore/base/plugin/CppCategory.h"
#include "Dealcore/base/plugin/CppCategoryLua.h"

namespace zavodurez {

// Loads everything from the script first and touches the table only at the end, so no script call
// is made under the category lock, which ranks after the Lua lock.
void CppCategory::updateCustomCategory() {
    const char* function = "zavodurez::CppCategory::updateCustomCategory";
    YV_LOG(utils::LOGGER_STD, utils::LOG_LEVEL_INFO,
           boost::format("[CppCategory::updateCustomCategory] %1% init.") % function);
    std::string text;
    std::vector<int> ids;
    // A reload that cannot read the ids keeps the custom categories it has.
    if (!callLua(function, text, "queryCustomCategoryIds", connectionText()) || !readIdsText(text, ids)) {
        logReloadFailure(function);
        return;
    }
    std::vector<CCategoryInfoPtr> loaded;
    for (int id : ids) {
        std::string name;
        int tradeType = 0;
        // A skipped id also loses its old entry, since the removal below covers the whole custom
        // range.
        if (!queryNameAndType(function, id, name, tradeType)) continue;
        CCategoryInfoPtr info = boost::make_shared<CCategoryInfo>();
        info->m_nCategoryId = id;
        info->m_strName = name;
        info->m_eSysType = CATEGORY_SYS_CUSTOM;
        info->m_eTradeType = tradeType;
        loaded.push_back(info);
    }
    // One hold spans removal and refill, so other users of this lock never find the table half
    // loaded. The mutex is recursive, which lets the called methods lock it again.
    Lock lock(m_mutexCategory);
    removeCategories(&CppCategory::isCustomCategoryId);
    for (const CCategoryInfoPtr& info : loaded) updateCategory(info);
}

// The array alternates key and code. Without the field the old codes stay; a field that is not an
// array leaves the map empty.
void CppCategory::updateFactoryCode(const bson::BSONObj& config) {
    if (!config.hasField("factoryCodes")) return;
    Lock lock(m_mutexFactoryCode);
    m_mapFactoryCode.clear();
    try {
        bson::BSONElement codes = config["factoryCodes"];
        if (codes.type() != bson::Array) return;
        std::vector<bson::BSONElement> items = codes.Array();
        // An unpaired last item is ignored: [a, 1, b] stores only a with 1. For a repeated key the
        // first code wins, as emplace does not overwrite.
        for (size_t i = 0; i + 1 < items.size(); i += 2)
            m_mapFactoryCode.emplace(items[i].String(), items[i + 1].String());
    } catch (...) {
        ZW_CATEGORY_LOG(utils::LOG_LEVEL_ERROR, "zavodurez::CppCategory::updateFactoryCode",
                        boost::format("bson parse fail, config = %1%") % config.toString());
    }
}

// Returns an empty string for an unknown key; use the overload below to tell that from a stored
// empty code.
std::string CppCategory::getFactoryCode(const std::string& key) const {
    std::string code;
    getFactoryCode(key, code);
    return code;
}

bool CppCategory::getFactoryCode(const std::string& key, std::string& code) const {
    Lock lock(m_mutexFactoryCode);
    return assignIfFound(m_mapFactoryCode, key, code);
}

std::map<std::string, std::string> CppCategory::getFactoryCodes() const {
    Lock lock(m_mutexFactoryCode);
    return m_mapFactoryCode;
}

void CppCategory::addNestCategoryTopology(int id, const std::vector<int>& children) {
    Lock lock(m_mutexNestTopology);
    m_mapNestTopology[id] = children;
}

void CppCategory::removeNestCategoryTopology(int id) {
    Lock lock(m_mutexNestTopology);
    m_mapNestTopology.erase(id);
}

void CppCategory::removeNestCategoryTopology(const std::function<bool(int)>& test) {
    Lock lock(m_mutexNestTopology);
    for (std::map<int, std::vector<int> >::iterator it = m_mapNestTopology.begin(); it != m_mapNestTopology.end();)
        it = test(it->first) ? m_mapNestTopology.erase(it) : std::next(it);
}

// A dry run: the stored topology is not changed. The marks are scratch data of one search and must
// be cleared first, as a search that found a cycle leaves -1 behind.
bool CppCategory::testUpdateNestCategoryTopologyCircular(int startId, int updatedId, const std::vector<int>& newList) {
    Lock lock(m_mutexNestTopology);
    m_mapNestVisit.clear();
    return dfsDirectedTopology(startId, updatedId, newList);
}

// Depth-first search that returns false on meeting an id still on its own path. With 60001 holding
// 70001, testing the new list [60001] for 70001 from 70001 goes to 60001 and back to 70001, marked
// -1: a cycle.
bool CppCategory::dfsDirectedTopology(int id, int updatedId, const std::vector<int>& newList) {
    m_mutexNestTopology.assertHeld();
    int& mark = m_mapNestVisit[id];
    if (mark == -1) return false;
    // A child shared by two parents is no cycle, and its subtree need not be searched twice.
    if (mark == 1) return true;
    mark = -1;
    std::vector<int> children;
    if (id == updatedId) {
        children = newList;
    } else {
        std::map<int, std::vector<int> >::const_iterator it = m_mapNestTopology.find(id);
        if (it != m_mapNestTopology.end()) children = it->second;
    }
    for (int child : children)
        if (isNestCategoryId(child) && !dfsDirectedTopology(child, updatedId, newList)) return false;
    m_mapNestVisit[id] = 1;
    return true;
}

}  // namespace zavodurez
