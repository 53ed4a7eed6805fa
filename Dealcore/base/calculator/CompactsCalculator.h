#pragma once
// CompactsCalculator: the credit-contract engine of the calculator (margin-financing and
// securities-lending contracts, record type 13902, kept in the account stores). Serves every
// account; holds only the contract-id sequence, shared by all accounts and persisted in
// Keepsake (table "ZwTradeData", key "compactCalculatorSeq", field "SeqNum", a 64-bit number).
//
// Threads: the caller's. getCompactID holds the engine's own lock; everything else runs under
// the account store's CAccountData::Lock (updatePrice takes it itself, the rest rely on the
// caller holding it).
#include <stdint.h>

#include <map>
#include <string>
#include <utility>

#include <boost/shared_ptr.hpp>
#include <boost/thread/shared_mutex.hpp>

#include "Dealcore/DealcoreExport.h"

namespace zavodurez {

class CAccountData;
class CDealDetail;
class CPriceData;
class CStkCompacts;

class DEALCORE_EXPORT CompactsCalculator {
public:
    typedef boost::shared_ptr<CAccountData> AccountPtr;
    typedef std::map<std::pair<std::string, std::string>, boost::shared_ptr<CPriceData> > PriceMap;

    // Reads the persisted sequence (0 when nothing is stored). A stored "SeqNum" that is not a
    // 64-bit number throws the BSON library's type error.
    CompactsCalculator();

    // "<gateway time in seconds>_<next sequence number>". The new number is queued for
    // Keepsake before the lock is released, so the writes land in drawing order.
    std::string getCompactID();
    int64_t lastSequence();

    // Last price of each open contract of a quoted instrument (last, else secondary, else
    // previous close); on a sub-account the contract's bail follows. Takes the store's lock.
    void updatePrice(AccountPtr account, const PriceMap& prices);
    // Adds `days` days of interest to every open contract (status '0', '1', '2'), in cents.
    void calcInterest(AccountPtr account, int days);
    // Credits and settles contracts from a deal of a credit account. Not built yet: changes nothing.
    void updateCompactsByDeal(AccountPtr account, boost::shared_ptr<CDealDetail> deal);

    // The contract price a quote gives: last, else secondary, else previous close (as it is).
    static double compactPrice(const CPriceData& price);
    // x in cents: the integer part of x * 100 + 0.5 + 1e-5, over 100, in 64 bits.
    static double roundToCents(double x);
    // One call's interest of a contract over `days` days, before rounding; 0.0 for a contract
    // of another type or a lending contract with nothing dealt.
    static double rawInterest(const CStkCompacts& compact, int days);

private:
    boost::shared_mutex m_mutex;
    int64_t m_nCompactSeq;
};

typedef boost::shared_ptr<CompactsCalculator> CompactsCalculatorPtr;

}  // namespace zavodurez
