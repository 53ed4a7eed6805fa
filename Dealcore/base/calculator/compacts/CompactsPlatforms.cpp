// Contract routines of broker accounts on the listed platforms (the broker's own contracts).
#include "Dealcore/base/calculator/compacts/HelperCompactsCalculator.h"

#include "Dealcore/base/calculator/compacts/CompactsCalculator.h"
#include "Dealcore/base/calculator/compacts/CompactsRules.h"
#include "Dealcore/base/data/store/AccountData.h"

namespace zavodurez {

void HelperCompactsCalculator::updateCompactsByDealFinancOpen(AccountPtr account,
                                                              boost::shared_ptr<CDealDetail> deal) {
    compacts::financingBuy(account, deal, compacts::BROKER_RULES);
}

// The handler is the shared one; only the rule set passed in tells a broker account from a
// sub-account. A change to the handler itself therefore reaches both.
void HelperCompactsCalculator::updateCompactsByDealSecuriClose(AccountPtr account,
                                                               boost::shared_ptr<CDealDetail> deal) {
    compacts::shortSell(account, deal, compacts::BROKER_RULES);
}

void HelperCompactsCalculator::updateCompactsByDealRefundClose(AccountPtr account,
                                                               boost::shared_ptr<CDealDetail> deal) {
    compacts::sellToRepay(account, deal, compacts::BROKER_RULES);
}

void HelperCompactsCalculator::updateCompactsByDealTicketOpen(AccountPtr account,
                                                              boost::shared_ptr<CDealDetail> deal) {
    // An empty account or deal ends here, before the shared handler is entered.
    if (!account || !deal) return;
    compacts::buyToReturn(account, deal, compacts::BROKER_RULES);
}

void HelperCompactsCalculator::updateCompactsByDealNormalClose(AccountPtr, boost::shared_ptr<CDealDetail>) {}

// Forwards to the calculator's static lookup, so both sides find a deal's contract by the same
// key.
boost::shared_ptr<CStkCompacts> HelperCompactsCalculator::getCStkCompactByDeal(AccountPtr account,
                                                                               boost::shared_ptr<CDealDetail> deal) {
    return CompactsCalculator::getCStkCompactByDeal(account, deal);
}

// Gives 0.0 whatever the account or deal; neither argument is read.
double HelperCompactsCalculator::getRealFare(AccountPtr, boost::shared_ptr<CDealDetail>) { return 0.0; }

// These rules skip owed fees on all platforms. With 100 of balance, 5 of fees and 10 of interest
// owed, a payment of 110 clears balance and interest and closes the contract, with the 5 still
// recorded as owed.
double HelperCompactsCalculator::updateCompactsByMoney(double money, AccountPtr account) {
    if (account) account->assertHeld();
    return compacts::repayMoney(money, account, compacts::BROKER_RULES);
}

int HelperCompactsCalculator::updateCompactsByVolume(const boost::shared_ptr<CDealDetail>& deal,
                                                     std::vector<boost::shared_ptr<CStkCompacts> >& contracts,
                                                     AccountPtr account) {
    // An empty account skips the lock check, and the walk then returns 0 without touching the
    // contracts.
    if (account) account->assertHeld();
    return compacts::returnVolume(deal, contracts, account, compacts::BROKER_RULES);
}

}  // namespace zavodurez
