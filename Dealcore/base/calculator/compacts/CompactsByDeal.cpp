// Contracts by deal: an opening deal credits the contract its order opened, a repaying deal
// settles the account's contracts, and the money that credit brings in or takes out moves into
// the account detail's deposit and withdrawal of the day.
#include <algorithm>
#include <string>
#include <vector>

#include "Dealcore/base/calculator/compacts/CompactsCalculator.h"
#include "Dealcore/base/calculator/compacts/CompactsRules.h"
#include "Dealcore/base/calculator/compacts/HelperCompactsCalculator.h"
#include "Dealcore/base/data/store/AccountData.h"
#include "Dealcore/base/data/helpers/DataHelper.h"
#include "Dealcore/base/data/rules/DoubleCompare.h"
#include "Dealcore/base/data/store/TypedRecords.h"
#include "recstore/RecordCodes.h"
#include "recstore/records/CAccountDetail.h"
#include "recstore/records/CAccountInfo.h"
#include "recstore/records/CDealDetail.h"
#include "recstore/records/CStkCompacts.h"
#include "toolbox/LogCenter.h"

namespace zavodurez {
namespace compacts {

namespace {

void logDispatch(const char* handler, const AccountPtr& account) {
    YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_INFO, "%s, AccountKey:(%s).", handler,
              accountKeyText(account).c_str());
}

// The account detail, when the rule set lets the deal move it now.
CAccountDetailPtr detailToMove(const AccountPtr& account, const Rules& rules) {
    // An account still initialising yields an empty pointer under this rule. Callers have already
    // changed the contracts by then, so those changes stay and only the day's money is left alone.
    if (rules.detailOnceInitialised && !account->initialized()) return CAccountDetailPtr();
    return account->getAccountDetail();
}

// The opening deal's contract with its dealt volume and amount added and status '0'; empty
// (and the error line) when its order opened none.
CompactPtr creditOpening(const AccountPtr& account, const DealPtr& deal) {
    // The contract is looked up, never made here: it has to exist from the order before its first
    // deal arrives.
    CompactPtr c = CompactsCalculator::getCStkCompactByDeal(account, deal);
    if (!c) {
        YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_ERROR, "getCStkCompactByDeal can not compact. newDealKey: %s.",
                  deal->getKey().c_str());
        return c;
    }
    // These additions accumulate, so a deal must come through once only; passed twice it would
    // count twice. The caller reports the change with storeChanged after setting its own fields.
    c->m_nBusinessVol += deal->m_nVolume;
    c->m_dBusinessBalance += deal->m_dTradeAmount;
    c->m_eCompactStatus = COMPACT_STATUS_OPEN;
    return c;
}

}  // namespace

// The debt of a financing contract is money, so the deal amount is added to the real balance as
// well as to the dealt one: deals of 1000 and 500 raise both by 1500. Without a contract the
// deposit does not move either.
void financingBuy(const AccountPtr& account, const DealPtr& deal, const Rules& rules) {
    CompactPtr c = creditOpening(account, deal);
    if (!c) return;
    c->m_dRealCompactBalance += deal->m_dTradeAmount;
    // A commission not yet known is added once it is.
    if (rules.keepsFare) c->m_dBusinessFare = addValidValues(c->m_dBusinessFare, deal->m_dComssion);
    storeChanged(account, c);
    if (CAccountDetailPtr detail = detailToMove(account, rules)) detail->m_dDeposit += deal->m_dTradeAmount;
}

// The debt of a lending contract is counted in shares, so the real volume grows here where
// financingBuy raises the real balance.
void shortSell(const AccountPtr& account, const DealPtr& deal, const Rules& rules) {
    CompactPtr c = creditOpening(account, deal);
    if (!c) return;
    c->m_nRealCompactVol += deal->m_nVolume;
    storeChanged(account, c);
    const int platform = platformOf(account);
    // On these two platforms the rule leaves the sale's money out of the deposit. The test comes
    // after storeChanged, so the contract is credited all the same.
    if (rules.shortSaleDepositByPlatform && (platform == 10102 || platform == 11102)) return;
    if (CAccountDetailPtr detail = detailToMove(account, rules)) detail->m_dDeposit += deal->m_dTradeAmount;
}

void sellToRepay(const AccountPtr& account, const DealPtr& deal, const Rules& rules) {
    // The contracts are settled before the detail is asked for, so they are repaid even when the
    // detail may not move. The withdrawal takes the figure repayMoney gives back, not the deal
    // amount.
    const double repaid = repayMoney(deal->m_dTradeAmount, account, rules);
    if (CAccountDetailPtr detail = detailToMove(account, rules)) detail->m_dWithdraw += repaid;
}

void buyToReturn(const AccountPtr& account, const DealPtr& deal, const Rules& rules) {
    std::vector<CompactPtr> contracts;
    getTypedVector(account, contracts);
    // Returning works on all the account's contracts, not on one found by the deal's key as in the
    // opening handlers.
    const int returned = returnVolume(deal, contracts, account, rules);
    // Guards the division by the deal volume below. With 1000 shares dealt for 12000 and 600 of
    // them returned, the withdrawal grows by 600 * 12000 / 1000 = 7200.
    if (isZero(deal->m_nVolume)) return;
    // The returned volume at the deal's average price.
    if (CAccountDetailPtr detail = detailToMove(account, rules))
        detail->m_dWithdraw += returned * deal->m_dTradeAmount / deal->m_nVolume;
}

}  // namespace compacts

namespace {

// Platforms on which updateCompactsByDeal handles deals of a super account, or of an account
// without info; sub-accounts are not held to this list. The ids come in pairs 1000 apart, such as
// 10003 and 11003, and their order does not matter to the search.
const int UPDATED_BY_DEAL_PLATFORMS[] = {10003, 10008, 10017, 10018, 10028, 10034, 10039, 10047, 10053,
                                         10055, 10097, 10102, 10106, 11003, 11008, 11017, 11018, 11028,
                                         11034, 11039, 11047, 11053, 11055, 11097, 11102, 11106};

}  // namespace

bool CompactsCalculator::isUpdataCompactByDeal(int platformId) {
    return std::find(std::begin(UPDATED_BY_DEAL_PLATFORMS), std::end(UPDATED_BY_DEAL_PLATFORMS), platformId) !=
           std::end(UPDATED_BY_DEAL_PLATFORMS);
}

// Builds the key from the deal's own fields, with its trade date where storedContractOf puts the
// order's insert date. The two dates and the order numbers must agree for the deal to find the
// contract its order made. Empty when either pointer is null or nothing is filed under the key.
boost::shared_ptr<CStkCompacts> CompactsCalculator::getCStkCompactByDeal(AccountPtr account,
                                                                         boost::shared_ptr<CDealDetail> deal) {
    CStkCompactsPtr contract;
    if (!account || !deal) return contract;
    account->assertHeld();
    account->getTypedData(CStkCompacts::genKey(deal->m_accountInfo, deal->m_strExchangeID, deal->m_strInstrumentID,
                                               compacts::leadingInt(deal->m_strTradeDate), deal->m_strOrderSysID),
                          contract);
    return contract;
}

// Picks one handler by entrust type and offset flag, and by whether the account is a super account
// or a sub-account. The handlers take no lock of their own; the caller's store lock has to cover
// the whole call, since contracts and account detail change together.
void CompactsCalculator::updateCompactsByDeal(AccountPtr account, boost::shared_ptr<CDealDetail> deal) {
    using namespace compacts;
    if (!account || !deal) return;
    account->assertHeld();
    const int type = deal->m_eEntrustType;
    const int offset = deal->m_nOffsetFlag;
    CAccountInfoPtr info = account->getAccountInfo();
    // An account without info is treated like a super account, so it too must be on a listed
    // platform.
    if (!info || DataHelper::isSuperAccount(info)) {
        if (!isUpdataCompactByDeal(platformOf(account))) {
            YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_INFO, "can not updateCompactsByDeal");
            return;
        }
        if (isFinancingBuy(type, offset)) {
            logDispatch("updateCompactsByDealFinancOpen", account);
            HelperCompactsCalculator::updateCompactsByDealFinancOpen(account, deal);
        } else if (isShortSell(type, offset)) {
            logDispatch("updateCompactsByDealSecuriClose", account);
            HelperCompactsCalculator::updateCompactsByDealSecuriClose(account, deal);
        } else if (isSellToRepay(type, offset)) {
            logDispatch("updateCompactsByDealRefundClose", account);
            HelperCompactsCalculator::updateCompactsByDealRefundClose(account, deal);
        } else if (isBuyToReturn(type, offset)) {
            logDispatch("updateCompactsByDealTicketOpen", account);
            HelperCompactsCalculator::updateCompactsByDealTicketOpen(account, deal);
        }
        // Ends the super-account path whether or not a handler matched. Falling through would book
        // the same deal a second time under the sub-account rules.
        return;
    }
    if (isFinancingBuy(type, offset)) {
        logDispatch("updateCompactsByDealFinancOpen", account);
        updateCompactsByDealFinancOpen(account, deal);
    } else if (isShortSell(type, offset)) {
        logDispatch("updateCompactsByDealSecuriClose", account);
        // Only this path knows the ordinary sale; on the super-account path it matches none of the
        // four tests and changes nothing.
        updateCompactsByDealSecuriClose(account, deal);
    } else if (isOrdinarySell(type, offset)) {
        logDispatch("updateCompactsByDealNormalClose", account);
        updateCompactsByDealNormalClose(account, deal);
    } else if (isSellToRepay(type, offset)) {
        logDispatch("updateCompactsByDealRefundClose", account);
        updateCompactsByDealRefundClose(account, deal);
    } else if (isBuyToReturn(type, offset)) {
        logDispatch("updateCompactsByDealTicketOpen", account);
        updateCompactsByDealTicketOpen(account, deal);
    } else {
        logDispatch("not suitable kind of updateCompactsByDeal", account);
    }
}

// This and the next handlers tie the shared functions to SUB_ACCOUNT_RULES. Account and deal must
// not be null here; updateCompactsByDeal has checked both.
void CompactsCalculator::updateCompactsByDealFinancOpen(AccountPtr account, boost::shared_ptr<CDealDetail> deal) {
    compacts::financingBuy(account, deal, compacts::SUB_ACCOUNT_RULES);
}

// Despite "Close" in the name this opens a debt: a short sale adds to its lending contract.
void CompactsCalculator::updateCompactsByDealSecuriClose(AccountPtr account, boost::shared_ptr<CDealDetail> deal) {
    compacts::shortSell(account, deal, compacts::SUB_ACCOUNT_RULES);
}

// A sub-account's ordinary sale repays its financing like a sell to repay.
void CompactsCalculator::updateCompactsByDealNormalClose(AccountPtr account, boost::shared_ptr<CDealDetail> deal) {
    updateCompactsByDealRefundClose(account, deal);
}

void CompactsCalculator::updateCompactsByDealRefundClose(AccountPtr account, boost::shared_ptr<CDealDetail> deal) {
    compacts::sellToRepay(account, deal, compacts::SUB_ACCOUNT_RULES);
}

// Handles buying to return: the contracts shrink although the deal itself is a purchase.
void CompactsCalculator::updateCompactsByDealTicketOpen(AccountPtr account, boost::shared_ptr<CDealDetail> deal) {
    if (!account || !deal) return;
    compacts::buyToReturn(account, deal, compacts::SUB_ACCOUNT_RULES);
}

}  // namespace zavodurez
