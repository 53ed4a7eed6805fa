#pragma once
// Pieces the calculator's source files share: broker kinds of records, the console debug
// line, and the margin and commission an order's volume freezes by the kind of its account.
// Everything runs inside the caller's CAccountData::Lock.
#include <set>
#include <stdint.h>
#include <string>

#include <boost/shared_ptr.hpp>

#include "recstore/RecordEnums.h"
#include "Dealcore/DebugCategories.h"
#include "Dealcore/base/data/store/FundsSums.h"
#include "Dealcore/base/data/rules/ZwAccountHelper.h"
#include "recstore/records/CAccountInfo.h"
#include "toolbox/LogCenter.h"

namespace zavodurez {

class CAccountData;
class CAccountDetail;
class CInstrumentFee;
class COrderDetail;
class CStkSubjects;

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

// What one position adds to the funds record, as the store's FundsSums keep it (positionReading):
// the sums of the rebuild by position, the futures losses of single holdings (combination legs
// with volume are set apart: they pair with their other leg), the credit subjects' values.
enum PositionFigure {
    P_PROFIT,
    P_VALUE,
    P_STOCK,
    P_BOND,
    P_FUND,
    P_REPO,
    P_LONG,
    P_SHORT,
    P_MARGIN,
    P_CLOSE,
    P_LOSS,
    P_FIN_SUBJECT,
    P_COLLATERAL
};
// What one open credit contract adds (contractReading): the totals by side, then the working
// sums of the limits.
enum ContractFigure {
    C_FIN_BAIL,
    C_FIN_BALANCE,
    C_FIN_INTEREST,
    C_FIN_FARE,
    C_FIN_MARKET_VALUE,
    C_SLO_BAIL,
    C_SLO_BALANCE,
    C_SLO_INTEREST,
    C_SLO_FARE,
    C_SLO_MARKET_VALUE,
    C_PENDING_QUOTA,
    C_PENDING_FIN,
    C_PENDING_SLO,
    C_FIN_PROFIT_CREDIT,
    C_SLO_PROFIT_CREDIT,
    C_FIN_COLLATERAL_DEDUCTION
};
void positionReading(CAccountData& account, const IData& record, FundsSums::Reading& out);
void contractReading(CAccountData& account, const IData& record, FundsSums::Reading& out);
// The credit subject a reading counts a security with: the one filed for the account of `info`
// (the store's), or without an account id the first of the market and code in key order; a
// pointer valid while the store lock is held and the subjects stay as they are.
const CStkSubjects* readingSubjectOf(CAccountData& account, const boost::shared_ptr<CAccountInfo>& info,
                                     const std::string& market, const std::string& code);
// What the readings depend on beyond the records: the account's kind and identity.
uint64_t readingContext(CAccountData& account);
// The totals of the store's positions or contracts (caller holds the store lock).
void positionTotals(CAccountData& account, double (&out)[FundsSums::WIDTH],
                    const std::set<std::string>** apart = nullptr);
void contractTotals(CAccountData& account, double (&out)[FundsSums::WIDTH]);

}  // namespace calc
}  // namespace zavodurez

// Console debug line (printf-style) on a gate the caller read once, for a road that writes
// several lines.
#define CALC_CONLOG_IF(on, ...)                                                                    \
    do {                                                                                           \
        if (on) ::utils::yvStdLogNew(::utils::LOGGER_CONSOLE, ::utils::LOG_LEVEL_DEBUG, __VA_ARGS__); \
    } while (0)
// The same, written when category 112 and the console logger are on.
#define CALC_CONLOG(...) CALC_CONLOG_IF(::zavodurez::calc::consoleLogOn(), __VA_ARGS__)
