// The category engine's membership tests, chosen by the category id's range.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "Dealcore/base/plugin/CppCategory.h"
#include "Dealcore/base/plugin/LuaCategory.h"
#include "Dealcore/base/plugin/TypedStock.h"
#include "toolbox/ExpressionHandler.h"
#include "toolbox/Singleton.h"

namespace zavodurez {

namespace {

// Logic groups being evaluated on this thread: a definition that names itself, directly or
// through others, counts that operand as false instead of recursing without end.
thread_local std::vector<int> t_logicGroupsInEvaluation;

struct LogicGroupEvaluation {
    explicit LogicGroupEvaluation(int id) { t_logicGroupsInEvaluation.push_back(id); }
    ~LogicGroupEvaluation() { t_logicGroupsInEvaluation.pop_back(); }
    static bool running(int id) {
        for (int running : t_logicGroupsInEvaluation)
            if (running == id) return true;
        return false;
    }
};

}  // namespace

bool CppCategory::isStockInCppCategory(const std::string& market, const std::string& code, const std::string& name,
                                       int categoryId) const {
    if (isGroupCategoryId(categoryId) || isLogicGroupCategoryId(categoryId))
        return isStockInCategory_logicGroup(market, code, name, categoryId);
    if (isConditionCategoryId(categoryId)) return isStockInConditionalCategory(market, code, name, categoryId);
    if (isFtProductCategoryId(categoryId)) return isStockInCategory_ftProduct(market, code, name, categoryId);
    // The Lua-defined range 10001-40000 is answered by the built-in rule here; only the base
    // test of composite categories asks the Lua categories.
    return isTypedStock(categoryId, market, code, name);
}

bool CppCategory::isStockInCategory_base(const std::string& market, const std::string& code, const std::string& name,
                                         int categoryId) const {
    if (categoryId >= 40001) return false;
    if (isLuaCategoryId(categoryId))
        return utils::CSingletonT<LuaCategory>::instance()->isStockInLuaCategory(market, code, name, categoryId);
    if (isFtProductCategoryId(categoryId)) return isStockInCategory_ftProduct(market, code, name, categoryId);
    return isTypedStock(categoryId, market, code, name);
}

bool CppCategory::isStockInCategory_normal(const std::string& market, const std::string& code,
                                           const std::string& name, int categoryId) const {
    return isTypedStock(categoryId, market, code, name);
}

bool CppCategory::isStockInCategory_group(const std::string& market, const std::string& code, const std::string& name,
                                          int categoryId) const {
    CSysCategoryGroupPtr group;
    {
        Lock lock(m_mutexGrouping);
        group = findCategoryInfo(m_mapGroupingCategory, categoryId, CSysCategoryGroupPtr());
    }
    if (!group) return false;
    for (int member : group->m_vecCategoryIds)
        if (isStockInCategory_base(market, code, name, member)) return true;
    return false;
}

bool CppCategory::isStockInCategory_logicGroup(const std::string& market, const std::string& code,
                                               const std::string& name, int categoryId) const {
    if (LogicGroupEvaluation::running(categoryId)) return false;
    LogicGroupEvaluation evaluation(categoryId);
    // The published copy, not the table's lock: a script running under the Lua state asks this.
    const std::vector<std::string> tokens =
        findCategoryInfo(*std::atomic_load(&m_logicGroupView), categoryId, std::vector<std::string>());
    return utils::ExpressionHandler::handle(tokens, [&](const std::string& token) {
        return handleCallBack_logicGroupCategory(token, market, code, name);
    });
}

bool CppCategory::handleCallBack_logicGroupCategory(const std::string& token, const std::string& market,
                                                    const std::string& code, const std::string& name) const {
    const long value = std::strtol(token.c_str(), nullptr, 10);
    const int id = value > INT32_MAX ? INT32_MAX : value < INT32_MIN ? INT32_MIN : static_cast<int>(value);
    if (isConditionCategoryId(id)) return isStockInConditionalCategory(market, code, name, id);
    if (isLogicGroupCategoryId(id)) return isStockInCategory_logicGroup(market, code, name, id);
    return isStockInCategory_base(market, code, name, id);
}

}  // namespace zavodurez
