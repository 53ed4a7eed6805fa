#pragma once
// What the contract routines of sub-accounts (CompactsCalculator) and of broker accounts on the
// listed platforms (HelperCompactsCalculator) share: the deal kinds, the settlement walks and
// the deal handlers, with the few rules in which the two differ as switches. Everything runs
// inside the caller's CAccountData::Lock.
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "recstore/RecordEnums.h"

namespace zavodurez {

class CAccountData;
class CDealDetail;
class CStkCompacts;

namespace compacts {

typedef boost::shared_ptr<CAccountData> AccountPtr;
typedef boost::shared_ptr<CStkCompacts> CompactPtr;
typedef boost::shared_ptr<CDealDetail> DealPtr;

// Where the two rule sets part.
struct Rules {
    // Securities of the day go back only to older contracts on the "ist0forreturnstock" platforms.
    bool sameDayReturns;
    // Money repays owed fees on 10068 and 11068 before the interest.
    bool feesByPlatform;
    // The opening deal's commission is kept in m_dBusinessFare.
    bool keepsFare;
    // The account detail moves only once the store's initial load is complete.
    bool detailOnceInitialised;
    // A short sale's money is no deposit on 10102 and 11102.
    bool shortSaleDepositByPlatform;
};

// Sub-accounts keep every contract themselves.
extern const Rules SUB_ACCOUNT_RULES;
// Broker accounts of the listed platforms: their contracts come from the broker.
extern const Rules BROKER_RULES;

// Entrust type and offset flag of the five deal and order kinds.
inline bool isFinancingBuy(int entrustType, int offset) { return entrustType == ENTRUST_FINANCING && offset == OFFSET_OPEN; }
inline bool isShortSell(int entrustType, int offset) { return entrustType == ENTRUST_SLO && offset == OFFSET_CLOSE; }
inline bool isSellToRepay(int entrustType, int offset) { return entrustType == ENTRUST_FINANCING && offset == OFFSET_CLOSE; }
inline bool isBuyToReturn(int entrustType, int offset) { return entrustType == ENTRUST_SLO && offset == OFFSET_OPEN; }
inline bool isOrdinarySell(int entrustType, int offset) {
    return entrustType == ENTRUST_CREDIT_NORMAL && offset == OFFSET_CLOSE;
}

// The integer of the text's leading decimal digits; 0 when there are none, saturated at the
// int range.
int leadingInt(const std::string& text);
// The store's account key, for log lines; "" without an account info.
std::string accountKeyText(const AccountPtr& account);
int platformOf(const AccountPtr& account);

// By open time; equal times keep their order (the store's key order).
void sortForSettlement(std::vector<CompactPtr>& contracts);

// Recomputes the bail and stores the contract.
void storeChanged(const AccountPtr& account, const CompactPtr& contract);

// The settlement walks; each returns what of the repayment was used.
int returnVolume(const DealPtr& deal, std::vector<CompactPtr>& contracts, const AccountPtr& account,
                 const Rules& rules);
double repayMoney(double money, const AccountPtr& account, const Rules& rules);

// The deal handlers.
void financingBuy(const AccountPtr& account, const DealPtr& deal, const Rules& rules);
void shortSell(const AccountPtr& account, const DealPtr& deal, const Rules& rules);
void sellToRepay(const AccountPtr& account, const DealPtr& deal, const Rules& rules);
void buyToReturn(const AccountPtr& account, const DealPtr& deal, const Rules& rules);

}  // namespace compacts
}  // namespace zavodurez
