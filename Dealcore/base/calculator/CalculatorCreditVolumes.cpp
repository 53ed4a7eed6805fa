// Credit operation volumes (financing buy, short sell, buy to return, direct return, direct cash
// repayment) and what the contracts owe: securities per security, money in all.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "Dealcore/base/calculator/Calculator.h"
#include "Dealcore/base/calculator/compacts/CompactsCalculator.h"
#include "Dealcore/base/calculator/positions/PositionCalculator.h"
#include "Dealcore/base/calculator/VolumeRules.h"
#include "Dealcore/base/data/rules/MarketPredicates.h"
#include "Dealcore/base/data/store/AccountData.h"
#include "Dealcore/base/data/helpers/orders/COrderDetailHelper.h"
#include "Dealcore/base/data/rules/ZwAccountHelper.h"
#include "Dealcore/base/plugin/ConfigCollector.h"
#include "recstore/RecordCodes.h"
#include "recstore/RecordConstants.h"
#include "recstore/records/CAccountInfo.h"
#include "recstore/records/CCreditAccountDetail.h"
#include "recstore/records/CInstrumentFee.h"
#include "recstore/records/COrderDetail.h"
#include "recstore/records/CStkCompacts.h"
#include "recstore/records/CStkExchangeRateLimit.h"
#include "recstore/records/CStkSubjects.h"
#include "Dealcore/base/data/helpers/instruments/TradingUnits.h"

namespace zavodurez {

using namespace volumes;

namespace {

// Answers of the direct cash repayment are in hundredths of the currency unit.
const double CASH_SCALE = 100.0;

// Toward zero to 64 bits; beyond the range the nearest end, NaN nothing.
int64_t toVolume(double x) { return saturateToInt64(x, 0); }

// The trade unit of the security's stock fee setting (an unset or 0 unit is filled in with the
// market's minimum unit); 0 without a setting.
int tradeUnit(CAccountData& account, const std::string& market, const std::string& code) {
    CInstrumentFeePtr fee = account.getInstrumentFee(market, code);
    if (!fee || !fee->m_stkRate) return 0;
    // Bound by reference, so a market minimum filled in here stays in the fee record and a later
    // call finds it there.
    int& unit = fee->m_stkRate->m_nTradeUnit;
    if (unit == 0 || unit == INVALID_INT) unit = getTradeMinUnit(market, code);
    return unit;
}

// Volume of working orders that will return the security: ordinary credit orders of the
// pending-return price type and lending orders that buy.
int64_t pendingReturns(CAccountData& account, const std::string& market, const std::string& code) {
    int64_t pending = 0;
    forEachRecord<COrderDetail>(account, [&](const COrderDetail& o) {
        // A completed order has nothing left to return, so it must not lower the volume still open
        // for direct return.
        if (orderCompleted(o) || !isSameMarket(o.m_strExchangeID, market) || o.m_strInstrumentID != code)
            return;
        const bool returns = (o.m_eEntrustType == ENTRUST_CREDIT_NORMAL &&
                              o.m_eBrokerPriceType == BROKER_PRICE_PENDING_RETURN) ||
                             (o.m_eEntrustType == ENTRUST_SLO && o.m_nOffsetFlag == OFFSET_OPEN);
        // Just the untraded part counts: an order for 1000 with 300 traded adds 700. The cast
        // widens the first operand, so the subtraction and the sum run in 64 bits.
        if (returns) pending += static_cast<int64_t>(o.m_nVolumeTotalOriginal) - o.m_nVolumeTraded;
    });
    return pending;
}

}  // namespace

// Answers through result; direction and offsetFlag are set by the two securities repayments alone
// and otherwise keep the caller's values. The account must not be null, since it is read at once.
// No lock is held across the whole call: getCompact and getCompactCash take the account's lock
// themselves, and the pending-return walk takes it in its own block.
void Calculator::creditVolume(AccountPtr account, const std::string& market, const std::string& code, int operation,
                              int hedgeFlag, int& direction, int& offsetFlag, double price, int64_t volumeLimit,
                              int64_t& result) {
    CAccountInfoPtr info = account->getAccountInfo();
    const std::string accountId = info ? info->m_strAccountId : std::string();
    // The cast yields null when the account's detail is not a credit record. Each case copes by
    // itself: buying and short selling answer 0, buying to return counts no cash, and cash
    // repayment leaves the debt uncapped.
    CCreditAccountDetailPtr credit = boost::dynamic_pointer_cast<CCreditAccountDetail>(account->getAccountDetail());
    switch (operation) {
        case OPT_FIN_BUY:
        case OPT_SLO_SELL: {
            // Zeroed first, so that each early return in this case answers 0.
            result = 0;
            const bool financing = operation == OPT_FIN_BUY;
            CStkSubjectsPtr subject = getSubject(account, market, code, accountId);
            const int unit = tradeUnit(*account, market, code);
            // The status of the chosen side must be the character '0'. A unit of 0 is turned away
            // here because the volume is divided by it below.
            if (!subject || (financing ? subject->m_eFinStatus : subject->m_eSloStatus) != '0' || unit == 0 || !credit)
                return;
            // Margin tied up by one share: at a ratio of 0.5 and a price of 10 it is 5.
            const double bailPerShare = (financing ? subject->m_dFinRatio : subject->m_dSloRatio) * price;
            // This also catches a price of zero, since the product is then zero, so both divisions
            // below have a nonzero divisor.
            if (std::fabs(bailPerShare) <= PRICE_TOLERANCE) return;
            const int64_t byQuota = toVolume((financing ? credit->m_dFinEnableQuota : credit->m_dSloEnableQuota) / price);
            const int64_t byBail = toVolume(credit->m_dEnableBailBalance / bailPerShare);
            // The tightest of three bounds wins. With price 10 and 5 of margin per share, a quota
            // of 100000 gives 10000 shares and a margin balance of 30000 gives 6000; a limit of
            // 5950 then leaves 5950, which a unit of 100 turns into 5900.
            const int64_t v = std::min(std::min(byQuota, byBail), volumeLimit);
            // The clamp to 0 covers an overdrawn quota or margin balance, which makes the bound
            // negative.
            result = std::max<int64_t>(v / unit, 0) * unit;
            return;
        }
        case OPT_BUY_SECU_REPAY: {
            direction = ENTRUST_BUY;
            offsetFlag = OFFSET_OPEN;
            const int64_t owed = getCompact(account, market, code);
            const int unit = tradeUnit(*account, market, code);
            // Cash the credit account may spend on buying back borrowed securities.
            const double cash = credit ? credit->m_dSloEnrepaidBalance : 0.0;
            // A price of about zero cannot divide the cash, so the whole debt is the answer.
            if (std::fabs(price) <= PRICE_TOLERANCE) {
                result = owed;
                return;
            }
            int64_t v = toVolume(cash / price);
            // Rounding comes before the cap by the debt, so an odd debt can be bought back
            // exactly: cash for 1234 at a unit of 100 gives 1200, and a debt of 150 then gives
            // 150, not 100.
            if (unit != 0) v = v / unit * unit;
            result = std::max<int64_t>(0, std::min(std::min(v, volumeLimit), owed));
            return;
        }
        case OPT_DIRECT_SECU_REPAY: {
            direction = ENTRUST_SELL;
            offsetFlag = OFFSET_CLOSE;
            int frozen = 0;
            // getPosition reports the frozen part through its last argument; it is taken off the
            // holding below.
            const int64_t pos = getPosition(account, market, code, ENTRUST_SELL, hedgeFlag, OFFSET_CLOSE, &frozen);
            const int64_t owed = getCompact(account, market, code);
            int64_t pending = 0;
            {
                // The lock covers just the walk over the orders.
                CAccountData::Lock lock(account);
                pending = pendingReturns(*account, market, code);
            }
            // Working returns already claim part of the debt. With 800 held, 100 of them frozen,
            // 1000 owed and 400 pending, the holding allows 700 and the debt 600, so the answer is
            // 600 if the limit is not lower.
            result = std::max<int64_t>(0, std::min(std::min(volumeLimit, pos - frozen), owed - pending));
            return;
        }
        case OPT_DIRECT_CASH_REPAY: {
            // Scaled before truncation, so the fraction of the currency unit survives: a debt of
            // 123.5 becomes 12350.
            result = toVolume(getCompactCash(account) * CASH_SCALE);
            // The balance available for repayment caps the debt and is scaled the same way before
            // the two are compared. A negative balance gives 0.
            if (credit)
                result = std::max<int64_t>(0, std::min(toVolume(credit->m_dFinEnrepaidBalance * CASH_SCALE), result));
            return;
        }
        default:
            // An operation not listed above leaves result as the caller passed it.
            return;
    }
}

// Sums the real volume of the account's securities lending contracts in one security. A null
// account owes 0. It takes the account's lock itself, and creditVolume uses it as the ceiling of
// both ways of returning securities.
int64_t Calculator::getCompact(AccountPtr account, std::string market, std::string code) {
    if (!account) return 0;
    CAccountData::Lock lock(account);
    CAccountInfoPtr info = account->getAccountInfo();
    // On platforms with this setting, contracts opened on the trade date are left out, so they
    // cannot be returned the same day.
    const bool sameDayRule = info && ConfigCollector::instance()->isT0ForReturnStockPts(info->m_nPlatformId);
    const std::string tradeDate = sameDayRule ? account->getTradeDate() : std::string();
    int64_t owed = 0;
    forEachRecord<CStkCompacts>(*account, [&](const CStkCompacts& c) {
        if (!isSameMarket(c.m_strExchangeID, market) || c.m_strInstrumentID != code ||
            c.m_eCompactType != COMPACT_TYPE_SECURITIES_LENDING)
            return;
        // The open date is compared as decimal text, so it matches a trade date written as plain
        // digits without separators.
        if (sameDayRule && std::to_string(c.m_nOpenDate) == tradeDate) return;
        owed += c.m_nRealCompactVol;
    });
    return owed;
}

// Adds up what the financing contracts owe in currency units; lending contracts are skipped
// because they are owed in securities. creditVolume scales the sum to hundredths.
double Calculator::getCompactCash(AccountPtr account) {
    if (!account) return 0.0;
    CAccountData::Lock lock(account);
    double owed = 0.0;
    forEachRecord<CStkCompacts>(*account, [&](const CStkCompacts& c) {
        // Interest and fare are owed on top of the balance: 1000 of balance, 12.5 of interest and
        // 0.5 of fare make 1013.
        if (c.m_eCompactType == COMPACT_TYPE_FINANCING)
            owed += c.m_dRealCompactInterest + c.m_dRealCompactBalance + c.m_dRealCompactFare;
    });
    return owed;
}

// Forwards to the compacts calculator with no check or lock added here; the same holds for the two
// calls by order further down.
double Calculator::updateCompactsByMoney(double money, AccountPtr account) {
    return m_compactsCalculator->updateCompactsByMoney(money, account);
}

// The four pledge queries pass their arguments on unchanged to the position calculator, which must
// already be set.
boost::shared_ptr<CPositionDetail> Calculator::getPositionbyQueryPledgeresp(
    AccountPtr account, boost::shared_ptr<StockQueryPledgeResp> pledge) {
    return m_positionCalculator->getPositionbyQueryPledgeresp(account, pledge);
}

boost::shared_ptr<CPositionDetail> Calculator::getPosStandbyQueryPledgeresp(AccountPtr account, int market,
                                                                            std::string text) {
    return m_positionCalculator->getPosStandbyQueryPledgeresp(account, market, text);
}

boost::shared_ptr<CPositionDetail> Calculator::getStandPositonbyQueryPledgeresp(
    AccountPtr account, std::vector<boost::shared_ptr<StockQueryPledgeResp> > pledges, std::string market) {
    return m_positionCalculator->getStandPositonbyQueryPledgeresp(account, pledges, market);
}

int64_t Calculator::getStandardBondNumbyQueryPledgeresp(
    AccountPtr account, const std::vector<boost::shared_ptr<StockQueryPledgeResp> >& pledges, std::string market) {
    return m_positionCalculator->getStandardBondNumbyQueryPledgeresp(account, pledges, market);
}

CStkCompactsPtr Calculator::getCompactByOrder(AccountPtr account, COrderDetailPtr order) {
    return m_compactsCalculator->getCompactByOrder(account, order);
}

CStkCompactsPtr Calculator::editCompactByCancelOrder(AccountPtr account, COrderDetailPtr order) {
    return m_compactsCalculator->editCompactByCancelOrder(account, order);
}

}  // namespace zavodurez
