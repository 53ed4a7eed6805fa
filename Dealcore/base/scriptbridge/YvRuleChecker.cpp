#include "Dealcore/base/scriptbridge/YvRuleChecker.h"

#include <algorithm>
#include <stdexcept>

#include <boost/make_shared.hpp>

#include "Dealcore/base/data/helpers/DataHelper.h"
#include "Dealcore/base/data/rules/ZwAccountHelper.h"
#include "Dealcore/base/scriptbridge/TaskScriptbridge.h"
#include "toolbox/DateTime.h"
#include "toolbox/DecimalText.h"

namespace zavodurez {

namespace {

bool sameGroup(const CCodeOrderParam& a, const CCodeOrderParam& b) {
    return a.exchangeId() == b.exchangeId() && a.instrumentId() == b.instrumentId() &&
           a.m_eOperationType == b.m_eOperationType;
}

}  // namespace

CCodeOrderParamVec getCodeOrderParms(const CCodeOrderParamVec& params, CAccountInfoPtr account) {
    CCodeOrderParamVec result;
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
    for (const CCodeOrderParamPtr& p : params) {
        if (!p || !p->m_account || genParentAccountKey(p->m_account) != parentKey) continue;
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
    if (params.empty() || !params.front()) return CAccountInfoPtr();
    return params.front()->m_account;
}

int getPastDays(std::string date) {
    date.erase(std::remove(date.begin(), date.end(), '-'), date.end());
    int day = 0;
    if (!utils::parseDecimalInt(date, day)) throw std::invalid_argument("getPastDays: not a date: " + date);
    const int64_t start = utils::d8_datetimeToSecond(day, 0);
    // The gateway's clock is kept as its low 32 bits, as the other script clocks are.
    const int64_t elapsed = static_cast<int64_t>(now()) - start;
    const int64_t days = elapsed / utils::kSecondsPerDay;
    return days < 0 ? 0 : static_cast<int>(days);
}

}  // namespace zavodurez
