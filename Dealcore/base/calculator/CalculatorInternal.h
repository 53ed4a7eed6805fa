#pragma once
// Pieces the calculator's source files share: broker kinds of records, the console debug
// line, and the margin and commission an order's volume freezes by the kind of its account.
// Everything runs inside the caller's CAccountData::Lock.
#include <string>

#include <boost/shared_ptr.hpp>

#include "recstore/RecordEnums.h"
#include "Dealcore/DebugCategories.h"
#include "Dealcore/base/data/rules/ZwAccountHelper.h"
#include "recstore/records/CAccountInfo.h"
#include "toolbox/LogCenter.h"

namespace zavodurez {

class CAccountData;
class CAccountDetail;
class CInstrumentFee;
class COrderDetail;

namespace calc {

// Stock, credit and NEEQ accounts share the stock rules of the funds record.
inline bool isStockFundsBroker(int brokerType) {
    return brokerType == BROKER_TYPE_STOCK || brokerType == BROKER_TYPE_CREDIT || brokerType == BROKER_TYPE_NEEQ;
}

inline bool consoleLogOn() {
    return utils::logCenter()->conLogEnabled(DBG_CONSOLE) &&
           utils::loggerEnabled(utils::LOGGER_CONSOLE, utils::LOG_LEVEL_DEBUG);
}

// A record of its own with the detail's present state (for the comparison log); empty for none.
boost::shared_ptr<CAccountDetail> copyOf(const boost::shared_ptr<CAccountDetail>& detail);

// The bond's accrued interest when the order's instrument is a bond with a known detail, else 0.0.
double bondInterest(const COrderDetail& order, const boost::shared_ptr<CInstrumentFee>& fee);

// Margin and commission that `volume` of the order freezes (or, dealt or finished, releases),
// by the kind of the order's account: the stock rows (2, 3, 10), the Stock Connect row (7) and
// the futures row (every kind but 6). With `fullPriceHgt` false a Stock Connect order is priced
// at its limit price, else (like the stock rows) at the full price where the account's flags
// ask for it. `futuresCode` and `futuresPrice` replace the order's instrument and limit price
// in the futures commission when given. Stock options (6) are left to the caller.
struct FrozenAmounts {
    double margin = 0.0;
    double commission = 0.0;
};
FrozenAmounts frozenOfVolume(const boost::shared_ptr<CAccountData>& account, const COrderDetail& order,
                             const boost::shared_ptr<CInstrumentFee>& fee, int volume, bool fullPriceHgt,
                             const char* function, const char* hgtMissingText,
                             const std::string* futuresCode = nullptr, const double* futuresPrice = nullptr);

}  // namespace calc
}  // namespace zavodurez

// Console debug line (printf-style), written when category 112 and the console logger are on.
#define CALC_CONLOG(...)                                                                           \
    do {                                                                                           \
        if (::zavodurez::calc::consoleLogOn())                                                     \
            ::utils::yvStdLogNew(::utils::LOGGER_CONSOLE, ::utils::LOG_LEVEL_DEBUG, __VA_ARGS__); \
    } while (0)
