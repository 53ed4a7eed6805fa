#pragma once
// HelperCompactsCalculator: the contract routines of a broker's own margin account on the
// platforms CompactsCalculator::isUpdataCompactByDeal lists. Their contracts come from the
// broker; the routines work step for step like CompactsCalculator's and differ only where the
// broker's figures ask for it: the opening deal's commission is kept, the account detail moves
// only once the store has loaded (and a short sale is no deposit on 10102/11102), securities
// return to contracts of the same day, and money never repays owed fees. Static, stateless;
// run inside the caller's CAccountData::Lock.
#include <vector>

#include <boost/shared_ptr.hpp>

#include "Dealcore/DealcoreExport.h"

namespace zavodurez {

class CAccountData;
class CDealDetail;
class CStkCompacts;

class DEALCORE_EXPORT HelperCompactsCalculator {
public:
    typedef boost::shared_ptr<CAccountData> AccountPtr;

    static void updateCompactsByDealFinancOpen(AccountPtr account, boost::shared_ptr<CDealDetail> deal);
    static void updateCompactsByDealSecuriClose(AccountPtr account, boost::shared_ptr<CDealDetail> deal);
    static void updateCompactsByDealRefundClose(AccountPtr account, boost::shared_ptr<CDealDetail> deal);
    static void updateCompactsByDealTicketOpen(AccountPtr account, boost::shared_ptr<CDealDetail> deal);
    // An ordinary sale of a broker account changes no contract.
    static void updateCompactsByDealNormalClose(AccountPtr account, boost::shared_ptr<CDealDetail> deal);

protected:
    static boost::shared_ptr<CStkCompacts> getCStkCompactByDeal(AccountPtr account,
                                                                boost::shared_ptr<CDealDetail> deal);
    static double getRealFare(AccountPtr account, boost::shared_ptr<CDealDetail> deal);
    static double updateCompactsByMoney(double money, AccountPtr account);
    static int updateCompactsByVolume(const boost::shared_ptr<CDealDetail>& deal,
                                      std::vector<boost::shared_ptr<CStkCompacts> >& contracts, AccountPtr account);
};

}  // namespace zavodurez
