/*
 * Gives rule-check scripts their containers, helper functions and constants. init_yvRuleChecker
 * binds them into a Lua state, and scripts then reach the helpers through luabind.
 * getCodeOrderParms selects or merges the order parameters of one account and hands back copies,
 * getOneAccountInfo takes the account from such a list, and getPastDays turns a date into an age
 * in days. Nothing is kept between calls except what the registration puts into the Lua state.
 */
#include "Dealcore/base/scriptbridge/YvRuleChecker.h"

#include <algorithm>
#include <stdexcept>

#include <boost/make_shared.hpp>

#include <map>
#include <vector>

#include <luabind/detail/class_registry.hpp>

#include "Dealcore/base/data/helpers/DataHelper.h"
#include "Dealcore/base/data/rules/ZwAccountHelper.h"
#include "Dealcore/base/scriptbridge/TaskScriptbridge.h"
#include "toolbox/DateTime.h"
#include "Dealcore/base/scriptbridge/LuaHeaders.h"
#include "luakit/LuaBase.h"
#include "luakit/LuaRecordClass.h"
#include "recstore/RecordCodes.h"
#include "recstore/RecordEnums.h"
#include "recstore/records/CFtCombProductPair.h"
#include "recstore/records/CFtMarginRateLimit.h"
#include "recstore/records/CFtProductCompliance.h"
#include "toolbox/DecimalText.h"

namespace zavodurez {

namespace {

typedef std::vector<CFtCombProductPair> CFtCombProductPairVec;
typedef std::vector<CFtMarginRateLimit> CFtMarginRateLimitVec;
typedef std::map<std::string, CFtProductCompliance> CFtProductComplianceMap;

// The element itself: a property changed on it changes the list.
template <class V>
typename V::value_type& elementAt(V& v, int index) {
    // Indexes count from 0, unlike Lua's own tables: a list of 3 accepts 0, 1 and 2, and index 3
    // or -1 throws.
    if (index < 0 || static_cast<size_t>(index) >= v.size()) throw std::out_of_range(luakit::kSubscriptError);
    return v[static_cast<size_t>(index)];
}

// Asks the class registry of this one Lua state, so the answer for another state can differ.
template <class T>
bool isRegistered(lua_State* L) {
    return luabind::detail::class_registry::get_registry(L)->find_class(typeid(T)) != nullptr;
}

// Leaves the account out of the comparison, because getCodeOrderParms has already limited the
// parameters to one parent account.
bool sameGroup(const CCodeOrderParam& a, const CCodeOrderParam& b) {
    return a.exchangeId() == b.exchangeId() && a.instrumentId() == b.instrumentId() &&
           a.m_eOperationType == b.m_eOperationType;
}

}  // namespace

CCodeOrderParamVec getCodeOrderParms(const CCodeOrderParamVec& params, CAccountInfoPtr account) {
    CCodeOrderParamVec result;
    // Without an account nothing can match, so the result is an empty list and not the whole
    // input.
    if (!account) return result;
    if (!DataHelper::isSuperAccount(account)) {
        const std::string key = account->getKey();
        for (const CCodeOrderParamPtr& p : params)
            if (p && p->m_account && p->m_account->getKey() == key)
                result.push_back(boost::make_shared<CCodeOrderParam>(*p));
        return result;
    }
    // An account key carries no separator after its last part, a parent key does: both sides
    // are compared in the parent form.
    const std::string parentKey = genParentAccountKey(account);
    // Example: two sub-accounts of the parent buy the same code with 300 and 200. The first is
    // copied into the result, the second finds it and raises its volume to 500. The other fields,
    // the account among them, stay those of the first.
    for (const CCodeOrderParamPtr& p : params) {
        if (!p || !p->m_account || genParentAccountKey(p->m_account) != parentKey) continue;
        // A linear search keeps the groups in the order of their first parameter. The sum goes
        // into the copy in the result, never into the caller's parameter.
        auto same = std::find_if(result.begin(), result.end(),
                                 [&](const CCodeOrderParamPtr& r) { return sameGroup(*r, *p); });
        if (same != result.end())
            (*same)->m_nNum += p->m_nNum;
        else
            result.push_back(boost::make_shared<CCodeOrderParam>(*p));
    }
    return result;
}

CAccountInfoPtr getOneAccountInfo(const CCodeOrderParamVec& params) {
    // Only the first entry is looked at; when it is null the answer is an empty pointer, even if
    // later entries have an account.
    if (params.empty() || !params.front()) return CAccountInfoPtr();
    return params.front()->m_account;
}

int getPastDays(std::string date) {
    // Both "2024-01-03" and "20240103" become the number 20240103.
    date.erase(std::remove(date.begin(), date.end(), '-'), date.end());
    int day = 0;
    if (!utils::parseDecimalInt(date, day)) throw std::invalid_argument("getPastDays: not a date: " + date);
    const int64_t start = utils::d8_datetimeToSecond(day, 0);
    // The gateway's clock is kept as its low 32 bits, as the other script clocks are.
    const int64_t elapsed = static_cast<int64_t>(now()) - start;
    // Integer division drops the day that has only begun: 216000 seconds, two and a half days,
    // give 2. A date in the future gives 0.
    const int64_t days = elapsed / utils::kSecondsPerDay;
    return days < 0 ? 0 : static_cast<int>(days);
}

bool init_yvRuleChecker(lua_State* L) {
    using namespace luabind;
    module(L)[class_<CFtCombProductPairVec>("CFtCombProductPairVec")
                  .def(constructor<>())
                  .def("at", &elementAt<CFtCombProductPairVec>)
                  .def("push_back", &luakit::vecPushBack<CFtCombProductPairVec>)
                  .def("size", &luakit::vecSize<CFtCombProductPairVec>)];
    // The record registrations usually have the pair already, with these properties.
    if (!isRegistered<CFtCombProductPair>(L))
        module(L)[class_<CFtCombProductPair>("CFtCombProductPair")
                      .def(constructor<>())
                      .def_readwrite("m_strCode1", &CFtCombProductPair::m_strCode1)
                      .def_readwrite("m_strCode2", &CFtCombProductPair::m_strCode2)
                      .def_readwrite("m_eRestriction", &CFtCombProductPair::m_eRestriction)];
    // The compliance map gets a constructor only: a script can create one and pass it on, but this
    // registration offers no access to its entries.
    module(L)[class_<CFtMarginRateLimitVec>("CFtMarginRateLimitVec")
                  .def(constructor<>())
                  .def("at", &elementAt<CFtMarginRateLimitVec>)
                  .def("push_back", &luakit::vecPushBack<CFtMarginRateLimitVec>),
              class_<CFtProductComplianceMap>("CFtProductComplianceMap").def(constructor<>()),
              def("getCodeOrderParms", &getCodeOrderParms),
              def("getOneAccountInfo", &getOneAccountInfo),
              def("getPastDays", &getPastDays)];
    const std::pair<const char*, int> constants[] = {
        {"ZW_CPositionDetail", ZW_CPositionDetail},
        {"ZW_CDealDetail", ZW_CDealDetail},
        {"ZW_COrderDetail", ZW_COrderDetail},
        {"ZW_CAccountDetail", ZW_CAccountDetail},
        {"CBD_POSITIVE", CBD_POSITIVE},
        {"CBD_NEGATIVE", CBD_NEGATIVE},
        {"LLV_DEBUG", luakit::LLV_DEBUG},
        {"LLV_INFO", luakit::LLV_INFO},
        {"LLV_WARN", luakit::LLV_WARN},
        {"LLV_ERROR", luakit::LLV_ERROR},
        {"LLV_FATAL", luakit::LLV_FATAL},
    };
    // Each value becomes a plain global integer that replaces a global of the same name.
    // lua_setglobal pops what was pushed, so the Lua stack ends as it began.
    for (const auto& c : constants) {
        lua_pushinteger(L, c.second);
        lua_setglobal(L, c.first);
    }
    return true;
}

}  // namespace zavodurez
