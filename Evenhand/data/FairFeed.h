#pragma once
// Which instructions the fair-trade panel keeps and which task records move its rows: the
// decisions of the feed, apart from the widgets that act on them.
#include <functional>
#include <string>
#include <vector>

#include "Dealcore/base/data/store/AccountData.h"
#include "recstore/records/CAccountInfo.h"
#include "recstore/records/CInstrumentDetail.h"
#include "recstore/records/COrderCommand.h"
#include "recstore/records/CTaskDetail.h"

namespace KQ {
namespace fair {

// Trader type 1, or 8 with a credit subject, in status 0 or 2.
bool isEligible(const zavodurez::COrderCommand& command, bool creditSubject);
// The user who handles the instruction now: the last of its users (empty when none).
bool isHandledBy(const zavodurez::COrderCommand& command, const std::string& user);

struct CreditLookups {
    std::function<zavodurez::CInstrumentDetailPtr(const std::string&)> detail;  // market + code
    std::function<zavodurez::CAccountDataPtr(const std::string&)> store;        // by account key
};

// True for every instruction not of trader type 8; for type 8, when one parameter's instrument
// is a credit subject of one of the credit accounts. The subject is found by its key (the
// account's subject index), not by a walk over the account's records.
bool isStkSubjects(const zavodurez::COrderCommandPtr& command,
                   const std::vector<zavodurez::CAccountInfoPtr>& accounts, const CreditLookups& lookups);

// A task record the rows follow: a task of trader type 1 of the day, by the user, the system
// (SYSTEM_OPERATOR) or run on the fast flow.
bool isFollowedTask(const zavodurez::CTaskDetail& task, const std::string& tradeDay, const std::string& user,
                    const std::function<bool(const zavodurez::CZwOrderTag&)>& fastFlow);

}  // namespace fair
}  // namespace KQ
