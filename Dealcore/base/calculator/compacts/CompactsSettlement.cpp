// Settlement of credit contracts: securities bought back return to the lending contracts, money
// repays the financing contracts and the interest of returned lending contracts, oldest first.
#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "Dealcore/base/calculator/compacts/CompactsCalculator.h"
#include "Dealcore/base/calculator/compacts/CompactsRules.h"
#include "Dealcore/base/data/rules/MarketPredicates.h"
#include "Dealcore/base/data/store/AccountData.h"
#include "Dealcore/base/data/helpers/credit/CStkCompactsHelper.h"
#include "Dealcore/base/data/center/CoreAccess.h"
#include "Dealcore/base/data/center/DataCenter.h"
#include "Dealcore/base/data/rules/DoubleCompare.h"
#include "Dealcore/base/data/store/RecordSequences.h"
#include "Dealcore/base/data/store/TypedRecords.h"
#include "Dealcore/base/data/rules/ZwAccountHelper.h"
#include "Dealcore/base/plugin/ConfigCollector.h"
#include "recstore/RecordCodes.h"
#include "recstore/records/CAccountInfo.h"
#include "recstore/records/CDealDetail.h"
#include "recstore/records/CStkCompacts.h"
#include "toolbox/Clock.h"
#include "toolbox/DateTime.h"

namespace zavodurez {
namespace compacts {

// The values are matched to the fields of Rules by position, so a field added or moved there must
// be matched in both lines. A true first value turns the same-day restriction on: it holds
// securities back from contracts opened that day.
const Rules SUB_ACCOUNT_RULES = {true, true, false, false, false};
const Rules BROKER_RULES = {false, false, true, true, true};

namespace {

bool repaysFees(int platformId) { return platformId == 10068 || platformId == 11068; }

// The smaller of a and b: a when a < b, else b.
template <class T>
T smaller(T a, T b) {
    return a < b ? a : b;
}

// The trade day comes from the data centre; without one, the calendar date of the local clock is
// used as text.
std::string stockTradeDay() {
    boost::shared_ptr<DataCenter> centre = coreDataCenter();
    if (centre) return centre->getStockTradeDay();
    return std::to_string(utils::secondsToDate(utils::currentSeconds()));
}

}  // namespace

int leadingInt(const std::string& text) {
    long long value = 0;
    for (char ch : text) {
        if (ch < '0' || ch > '9') break;
        value = value * 10 + (ch - '0');
        // Checked after each digit, so value cannot outgrow its 64 bits however long the text is.
        if (value > INT_MAX) return INT_MAX;
    }
    return static_cast<int>(value);
}

std::string accountKeyText(const AccountPtr& account) {
    // An empty account and an account without info take the same path and both give an empty key.
    CAccountInfoPtr info = account ? account->getAccountInfo() : CAccountInfoPtr();
    return info ? genAccountKey(info) : std::string();
}

int platformOf(const AccountPtr& account) {
    CAccountInfoPtr info = account ? account->getAccountInfo() : CAccountInfoPtr();
    return info ? info->m_nPlatformId : 0;
}

// The stable sort matters: for contracts opened at the same time, the order in which the caller
// gathered them decides which is settled first.
void sortForSettlement(std::vector<CompactPtr>& contracts) {
    std::stable_sort(contracts.begin(), contracts.end(), [](const CompactPtr& a, const CompactPtr& b) {
        return a->m_nOpenTime < b->m_nOpenTime;
    });
}

// The bail is recomputed first so that the stored record carries it. Callers change volumes,
// balances and status before calling this, never after.
void storeChanged(const AccountPtr& account, const CompactPtr& contract) {
    calcCompactBail(account, contract);
    account->updateData(contract, false);
}

// Walks the lending contracts oldest first until the deal's volume is used up. A return of 500
// against contracts owing 300 and 400 gives the first 300 (repaid) and the second 200 (200 left,
// part repaid), and returns 500. Against the first contract alone it returns 300, the rest finding
// no taker.
int returnVolume(const DealPtr& deal, std::vector<CompactPtr>& contracts, const AccountPtr& account,
                 const Rules& rules) {
    // A volume of nothing (or below nothing) returns nothing.
    if (!deal || !account || deal->m_nVolume <= 0) return 0;
    const int volume = deal->m_nVolume;
    int remaining = volume;
    sortForSettlement(contracts);
    // The restriction needs both the rule set's switch and the platform's setting; the trade date
    // is fetched only when both hold.
    const bool sameDayRule =
        rules.sameDayReturns && ConfigCollector::instance()->isT0ForReturnStockPts(platformOf(account));
    const std::string tradeDate = sameDayRule ? account->getTradeDate() : std::string();
    for (const CompactPtr& c : contracts) {
        if (!c) continue;
        const bool takes = c->m_strInstrumentID == deal->m_strInstrumentID &&
                           isSameMarket(c->m_strExchangeID, deal->m_strExchangeID) &&
                           c->m_eCompactType == COMPACT_TYPE_SECURITIES_LENDING &&
                           (c->m_eCompactStatus == COMPACT_STATUS_OPEN || c->m_eCompactStatus == COMPACT_STATUS_PART_REPAID);
        // The open date is a number and the trade date a text, so the two are compared as text.
        const bool sameDay = sameDayRule && std::to_string(c->m_nOpenDate) == tradeDate;
        if (takes && !sameDay) {
            const int n = smaller(c->m_nRealCompactVol, remaining);
            // A contract the return gives nothing keeps its state and is not stored again.
            if (n > 0) {
                c->m_nRealCompactVol -= n;
                c->m_nRepaidVol += n;
                remaining -= n;
                // A contract with no volume left is only repaid, not closed: interest may still be
                // owed, and repayMoney closes it once that is paid.
                c->m_eCompactStatus = c->m_nRealCompactVol == 0 ? COMPACT_STATUS_REPAID : COMPACT_STATUS_PART_REPAID;
                storeChanged(account, c);
            }
        }
        if (remaining <= 0) break;
    }
    return volume - remaining;
}

// Gathers the contracts that can take money, sorts them, then pays one after another. On 10068
// under the sub-account rules, 1000 against a contract owing 800 of balance, 50 of fees and 30 of
// interest pays all three and leaves 120 for the next contract. The negated test also turns a NaN
// payment away.
double repayMoney(double money, const AccountPtr& account, const Rules& rules) {
    // A payment of nothing (or below nothing) pays nothing.
    if (!account || !(money > 0.0)) return 0.0;
    double left = money;
    const bool fees = rules.feesByPlatform && repaysFees(platformOf(account));
    // Only contracts that can take money, ordered by open time then key, sorted as plain values
    // so that the sort reads no record.
    struct Candidate {
        int openTime;
        // The position in the gathered list breaks ties in open time, which gives the unstable
        // std::sort below one fixed result.
        size_t order;
        CompactPtr contract;
        bool operator<(const Candidate& o) const {
            return openTime != o.openTime ? openTime < o.openTime : order < o.order;
        }
    };
    std::vector<Candidate> candidates;
    // Figures and records are read by the same index, so both must list the same contracts in the
    // same order. The store must not change between fetching them and the end of the gathering
    // loop; otherwise a figure would pick the wrong record.
    const std::vector<CreditFigures::Contract>& figures = account->getCreditFigures<CreditFigures::Contract>();
    const RecordSequences::Sequence& all = account->getRecordSequence(CStkCompacts::TYPE_ID);
    for (size_t place = 0; place < figures.size(); ++place) {
        const CreditFigures::Contract& c = figures[place];
        const int status = c.m_eCompactStatus;
        // Financing contracts qualify unless born from an order or closed, so a repaid one still
        // takes money for its interest. Lending contracts qualify only once all their securities
        // are back.
        const bool takes = c.m_eCompactType == COMPACT_TYPE_FINANCING
                               ? status != COMPACT_STATUS_FROM_ORDER && status != COMPACT_STATUS_CLOSED &&
                                     status != COMPACT_STATUS_CLOSED_BROKER
                               : c.m_eCompactType == COMPACT_TYPE_SECURITIES_LENDING && status == COMPACT_STATUS_REPAID;
        if (takes)
            candidates.push_back(
                Candidate{c.m_nOpenTime, candidates.size(), boost::static_pointer_cast<CStkCompacts>(all[place])});
    }
    std::sort(candidates.begin(), candidates.end());
    // The walk uses the gathered list, which shares ownership of the contracts, so storeChanged
    // can update the store without disturbing the loop.
    for (const Candidate& candidate : candidates) {
        const CompactPtr& c = candidate.contract;
        const int status = c->m_eCompactStatus;
        if (c->m_eCompactType == COMPACT_TYPE_FINANCING && status != COMPACT_STATUS_FROM_ORDER &&
            status != COMPACT_STATUS_CLOSED && status != COMPACT_STATUS_CLOSED_BROKER) {
            // Each step takes no more than what is left and what is owed, so balance comes before
            // fees and fees before interest. A payment smaller than the balance never reaches the
            // interest.
            const double toBalance = smaller(left, c->m_dRealCompactBalance);
            left -= toBalance;
            const double toFees = fees ? smaller(left, c->m_dRealCompactFare) : 0.0;
            left -= toFees;
            const double toInterest = smaller(left, c->m_dRealCompactInterest);
            left -= toInterest;
            // Nothing paid: the contract keeps its status and is not stored again.
            if (toBalance > 0.0 || toFees > 0.0 || toInterest > 0.0) {
                c->m_dRealCompactBalance -= toBalance;
                c->m_dRepaidBalance += toBalance;
                c->m_dRealCompactFare -= toFees;
                // Paid fees are counted in the repaid balance together with the principal;
                // m_dRepaidBalance can therefore exceed the amount financed.
                c->m_dRepaidBalance += toFees;
                c->m_dRealCompactInterest -= toInterest;
                c->m_dRepaidInterest += toInterest;
                // Owed fees do not keep a contract open.
                if (isZero(c->m_dRealCompactBalance) && isZero(c->m_dRealCompactInterest)) {
                    c->m_eCompactStatus = COMPACT_STATUS_CLOSED;
                    // The clearing date is set only together with the closed status.
                    c->m_strDateClear = stockTradeDay();
                } else {
                    // Here something is still owed. With the balance gone and interest left the
                    // contract is repaid; with balance left it is part repaid. Either status lets
                    // a later payment pick it up again.
                    c->m_eCompactStatus =
                        isZero(c->m_dRealCompactBalance) ? COMPACT_STATUS_REPAID : COMPACT_STATUS_PART_REPAID;
                }
                storeChanged(account, c);
            }
        } else if (c->m_eCompactType == COMPACT_TYPE_SECURITIES_LENDING && status == COMPACT_STATUS_REPAID) {
            // Money pays only the interest of a lending contract; its volume goes down through
            // returnVolume. A partial payment leaves the status at repaid, so the next payment
            // continues here.
            const double toInterest = smaller(left, c->m_dRealCompactInterest);
            if (toInterest > 0.0) {
                left -= toInterest;
                c->m_dRealCompactInterest -= toInterest;
                c->m_dRepaidInterest += toInterest;
                if (isZero(c->m_dRealCompactInterest)) {
                    c->m_eCompactStatus = COMPACT_STATUS_CLOSED;
                    c->m_strDateClear = stockTradeDay();
                }
                storeChanged(account, c);
            }
        }
        // Compared with a tolerance, so a rounding remainder does not keep the walk going.
        if (isZero(left)) break;
    }
    return money - left;
}

}  // namespace compacts

int CompactsCalculator::updateCompactsByVolume(const boost::shared_ptr<CDealDetail>& deal,
                                               std::vector<boost::shared_ptr<CStkCompacts> >& contracts,
                                               AccountPtr account) {
    // The lock check needs an account; without one the walk itself returns 0.
    if (account) account->assertHeld();
    return compacts::returnVolume(deal, contracts, account, compacts::SUB_ACCOUNT_RULES);
}

double CompactsCalculator::updateCompactsByMoney(double money, AccountPtr account) {
    if (account) account->assertHeld();
    return compacts::repayMoney(money, account, compacts::SUB_ACCOUNT_RULES);
}

// Adds up the dealt volume, which repayments leave alone, and does not look at the status:
// contracts of 300 still open and 200 already closed give 500. It is not the volume still
// financed.
int CompactsCalculator::getComVolume(AccountPtr account, std::string market, std::string code) {
    int volume = 0;
    if (!account) return volume;
    account->assertHeld();
    for (const auto& entry : account->viewMapData(CStkCompacts::TYPE_ID)) {
        const CStkCompacts* c = dynamic_cast<const CStkCompacts*>(entry.second.get());
        if (c && c->m_eCompactType == COMPACT_TYPE_FINANCING && isSameMarket(c->m_strExchangeID, market) &&
            c->m_strInstrumentID == code)
            volume += c->m_nBusinessVol;
    }
    return volume;
}

// Gives 0.0 for any deal; callers get no fare from here.
double CompactsCalculator::getRealFare(AccountPtr, boost::shared_ptr<CDealDetail>) { return 0.0; }

}  // namespace zavodurez
