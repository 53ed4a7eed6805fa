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
#include <vector>

#include <boost/shared_ptr.hpp>
#include <boost/thread/shared_mutex.hpp>

#include "Dealcore/DealcoreExport.h"

namespace zavodurez {

class CAccountData;
class CDealDetail;
class COrderDetail;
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

    // ===== Contracts by order, by deal and their settlement =====
    // The contract an opening credit order (financing buy '6'/'0', short sell '7'/'1') opens.
    // A contract already stored under the order's key is returned as it stands; only a new
    // one draws an id. Empty for other orders, rejected orders ('9') and the transfer orders
    // named "还券划转" on the platforms that book them apart. Stores nothing.
    boost::shared_ptr<CStkCompacts> getCompactByOrder(AccountPtr account, boost::shared_ptr<COrderDetail> order);
    // For an order that ended cancelled or rejected ('5', '6', '9'): writes its cancelled
    // volume into its stored contract and recomputes the bail. Not stored again here.
    boost::shared_ptr<CStkCompacts> editCompactByCancelOrder(AccountPtr account, boost::shared_ptr<COrderDetail> order);
    // An opening credit order's contract is stored through Calculator::updateCompact; a
    // repaying order changes no contract.
    void updateCompactsByOrder(AccountPtr account, boost::shared_ptr<COrderDetail> order);
    void updateCompactsByOrderOpen(AccountPtr account, boost::shared_ptr<COrderDetail> order);
    void updateCompactsByOrderClose(AccountPtr account, boost::shared_ptr<COrderDetail> order);

    // Credits the opening deals and settles the repaying deals of a credit account. Sub-accounts
    // keep their own contracts; a broker account's contracts follow its deals only on the
    // platforms isUpdataCompactByDeal lists (HelperCompactsCalculator's rules).
    void updateCompactsByDeal(AccountPtr account, boost::shared_ptr<CDealDetail> deal);
    static bool isUpdataCompactByDeal(int platformId);
    // The stored contract of the deal's order (key by the deal's trade date), or empty.
    static boost::shared_ptr<CStkCompacts> getCStkCompactByDeal(AccountPtr account,
                                                                boost::shared_ptr<CDealDetail> deal);

    // Returns the deal's volume to the open lending contracts of its security, oldest first;
    // the volume returned. `contracts` is sorted in place.
    int updateCompactsByVolume(const boost::shared_ptr<CDealDetail>& deal,
                               std::vector<boost::shared_ptr<CStkCompacts> >& contracts, AccountPtr account);
    // Repays financing contracts (money, then fees on 10068/11068, then interest) and the
    // interest of returned lending contracts, oldest first; the money used.
    double updateCompactsByMoney(double money, AccountPtr account);
    // Financed volume of a security over every financing contract.
    int getComVolume(AccountPtr account, std::string market, std::string code);
    double getRealFare(AccountPtr account, boost::shared_ptr<CDealDetail> deal);

private:
    void updateCompactsByDealFinancOpen(AccountPtr account, boost::shared_ptr<CDealDetail> deal);
    void updateCompactsByDealSecuriClose(AccountPtr account, boost::shared_ptr<CDealDetail> deal);
    void updateCompactsByDealNormalClose(AccountPtr account, boost::shared_ptr<CDealDetail> deal);
    void updateCompactsByDealRefundClose(AccountPtr account, boost::shared_ptr<CDealDetail> deal);
    void updateCompactsByDealTicketOpen(AccountPtr account, boost::shared_ptr<CDealDetail> deal);

public:
    // ===== end of contracts by order and deal =====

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
