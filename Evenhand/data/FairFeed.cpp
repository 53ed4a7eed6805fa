/*
 * Decides which instructions the panel keeps and which task records may change its rows. The
 * checks hold no state of their own: what they need comes in as arguments or as lookup functions,
 * except that the credit check takes its calculator from the running core. For a credit
 * instruction, the result of the subject check is what the eligibility check expects as its second
 * argument.
 */
#include "Evenhand/data/FairFeed.h"

#include "Dealcore/Dealcore.h"
#include "Dealcore/ZwConstants.h"
#include "Dealcore/base/calculator/Calculator.h"
#include "Evenhand/data/FairRows.h"
#include "recstore/RecordEnums.h"

namespace KQ {
namespace fair {

bool isEligible(const zavodurez::COrderCommand& command, bool creditSubject) {
    // creditSubject counts only for credit instructions; a stock instruction passes this line with
    // either value.
    const bool trader = command.m_eTradeType == zavodurez::TRADER_TYPE_STOCK ||
                        (command.m_eTradeType == zavodurez::TRADER_TYPE_CREDIT && creditSubject);
    return trader && (command.m_eStatus == zavodurez::COMMAND_WAITING || command.m_eStatus == zavodurez::COMMAND_RUNNING);
}

bool isHandledBy(const zavodurez::COrderCommand& command, const std::string& user) {
    const std::string last = command.m_vUsers.empty() ? std::string() : command.m_vUsers.back();
    return last == user;
}

bool isStkSubjects(const zavodurez::COrderCommandPtr& command,
                   const std::vector<zavodurez::CAccountInfoPtr>& accounts, const CreditLookups& lookups) {
    if (!command) return false;
    if (command->m_eTradeType != zavodurez::TRADER_TYPE_CREDIT) return true;
    zavodurez::DealcorePtr core = zavodurez::Dealcore::instance();
    zavodurez::CalculatorPtr calculator = core ? core->getCalculator() : zavodurez::CalculatorPtr();
    // Without a calculator or either lookup a credit instruction can't be proven to qualify, so
    // the answer is false.
    if (!calculator || !lookups.detail || !lookups.store) return false;
    for (const zavodurez::CCodeOrderParamPtr& param : command->m_stockParams) {
        if (!param) continue;
        zavodurez::CInstrumentDetailPtr detail = lookups.detail(instrumentKey(*param));
        // An unknown instrument skips just its parameter; a later one can still qualify the
        // instruction.
        if (!detail) continue;
        for (const zavodurez::CAccountInfoPtr& account : accounts) {
            if (!account || account->m_nBrokerType != zavodurez::BROKER_TYPE_CREDIT) continue;
            zavodurez::CAccountDataPtr store = lookups.store(account->getKey());
            zavodurez::CAccountInfoPtr identity = store ? store->getAccountInfo() : zavodurez::CAccountInfoPtr();
            // With the account id the subject is read by its key.
            if (identity && !identity->m_strAccountId.empty() &&
                calculator->getSubject(store, detail->m_strExchangeID, detail->m_strInstrumentID,
                                       identity->m_strAccountId))
                return true;
        }
    }
    return false;
}

bool isFollowedTask(const zavodurez::CTaskDetail& task, const std::string& tradeDay, const std::string& user,
                    const std::function<bool(const zavodurez::CZwOrderTag&)>& fastFlow) {
    const zavodurez::CZwOrderTagPtr& tag = task.m_zwTag;
    if (!tag || tag->m_eTraderType != zavodurez::TRADER_TYPE_STOCK || tag->m_strDate != tradeDay) return false;
    // The cheap name checks come first, so fastFlow is asked only about other users' tasks, and an
    // empty function counts as no.
    if (tag->m_strUser == user || tag->m_strUser == zavodurez::SYSTEM_OPERATOR) return true;
    return fastFlow && fastFlow(*tag);
}

}  // namespace fair
}  // namespace KQ
