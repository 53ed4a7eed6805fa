// Credit subjects: whether a security may be bought on financing or sold on borrowed shares.
#include <string>

#include "Dealcore/base/calculator/Calculator.h"
#include "Dealcore/base/calculator/CalculatorInternal.h"
#include "Dealcore/base/data/rules/MarketPredicates.h"
#include "Dealcore/base/data/store/AccountData.h"
#include "recstore/RecordEnums.h"
#include "recstore/records/CAccountInfo.h"
#include "recstore/records/CStkSubjects.h"

namespace zavodurez {

namespace calc {

namespace {

// Without an account id the first subject of the market and code in key order answers (the
// caller holds the store lock, so the map's entry stays).
const IDataPtr* firstSubjectOf(CAccountData& account, const std::string& market, const std::string& code) {
    for (const auto& entry : account.viewMapData(CStkSubjects::TYPE_ID)) {
        const CStkSubjects* s = dynamic_cast<const CStkSubjects*>(entry.second.get());
        if (s && s->m_strExchangeID == market && s->m_strInstrumentID == code) return &entry.second;
    }
    return nullptr;
}

bool hasAccountId(const CAccountInfoPtr& info) { return info && !info->m_strAccountId.empty(); }

}  // namespace

const CStkSubjects* readingSubjectOf(CAccountData& account, const CAccountInfoPtr& info, const std::string& market,
                                     const std::string& code) {
    if (hasAccountId(info))
        return account.findSubject(info->m_nPlatformId, info->m_strBrokerId, market, code, info->m_strAccountId).get();
    const IDataPtr* first = firstSubjectOf(account, market, code);
    return first ? static_cast<const CStkSubjects*>(first->get()) : nullptr;
}

}  // namespace calc

CStkSubjectsPtr Calculator::getSubject(AccountPtr account, std::string market, std::string code,
                                       std::string accountId) {
    if (!account) return CStkSubjectsPtr();
    if (!accountId.empty()) {
        CAccountInfoPtr info = account->getAccountInfo();
        if (!info) return CStkSubjectsPtr();
        CAccountData::Lock lock(account);
        return account->findSubject(info->m_nPlatformId, info->m_strBrokerId, market, code, accountId);
    }
    // Without an account id the first subject of the market and code in key order answers.
    CAccountData::Lock lock(account);
    for (const auto& entry : account->viewMapData(CStkSubjects::TYPE_ID)) {
        CStkSubjectsPtr subject = boost::dynamic_pointer_cast<CStkSubjects>(entry.second);
        if (subject && isSameMarket(subject->m_strExchangeID, market) && subject->m_strInstrumentID == code)
            return subject;
    }
    return CStkSubjectsPtr();
}

bool Calculator::isSubject(AccountPtr account, std::string market, std::string code, int creditKind) {
    CAccountInfoPtr info = account ? account->getAccountInfo() : CAccountInfoPtr();
    CStkSubjectsPtr subject = getSubject(account, market, code, info ? info->m_strAccountId : std::string());
    if (!subject) return false;
    if (creditKind == ENTRUST_FINANCING) return subject->m_eFinStatus == '0';
    if (creditKind == ENTRUST_SLO) return subject->m_eSloStatus == '0';
    return false;
}

}  // namespace zavodurez
