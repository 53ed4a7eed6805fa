// Buy volume of securities (ordinary, credit, Stock Connect, new-share subscription) and the
// volumes of repurchase codes and pledges: borrowing against standard bonds, lending, pledging
// bonds in and releasing them.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>

#include <boost/make_shared.hpp>

#include "Dealcore/base/calculator/Calculator.h"
#include "Dealcore/base/calculator/VolumeRules.h"
#include "Dealcore/base/data/rules/MarketPredicates.h"
#include "Dealcore/base/data/store/AccountData.h"
#include "Dealcore/base/data/center/CoreAccess.h"
#include "Dealcore/base/data/helpers/DataHelper.h"
#include "Dealcore/base/data/rules/MarketPredicates.h"
#include "Dealcore/base/data/rules/ZwAccountHelper.h"
#include "Dealcore/base/plugin/ConfigCollector.h"
#include "Dealcore/base/plugin/TypedStock.h"
#include "recstore/records/CAccountDetail.h"
#include "recstore/records/CCreditAccountDetail.h"
#include "recstore/records/CCustomHGTExchangeRateLimit.h"
#include "recstore/records/CExchangeRateInfo.h"
#include "recstore/records/CInstrumentDetail.h"
#include "recstore/records/CInstrumentFee.h"
#include "recstore/records/COrderDetail.h"
#include "recstore/records/CPledgeRatioInfo.h"
#include "recstore/records/CStkExchangeRateLimit.h"
#include "recstore/records/StockQueryPledgeResp.h"
#include "recstore/records/StockQuerySubscribInfoResp.h"
#include "toolbox/LogCenter.h"
#include "Dealcore/base/data/helpers/instruments/TradingUnits.h"

namespace zavodurez {

using namespace volumes;

namespace {

// Bounds a new-share subscription before the quotas are looked at: a larger volumeLimit is cut to
// this value.
const int64_t SUBSCRIPTION_CEILING = 1000000000;

// Shares a Stock Connect account's money buys: whole trading units, each costing its amount
// and its fees (at least the minimum charge), at the account's buy exchange rate.
int64_t hgtSharesBought(CAccountData& account, const CInstrumentFeePtr& fee, double money, double price) {
    // A missing setting is created inside the fee record itself, so whoever holds the record sees
    // it too. The caller must have made sure that m_instrumentDetail is set, since it is read
    // below without a test.
    if (!fee->m_hgtRate) fee->m_hgtRate = boost::make_shared<CCustomHGTExchangeRateLimit>();
    CCustomHGTExchangeRateLimit& hgt = *fee->m_hgtRate;
    hgt.m_nUnitVolume = fee->m_instrumentDetail->m_nVolumeMultiple;
    const double unitAmount = hgt.m_nUnitVolume * price;
    double clamped = hgt.bidClampedRate() * unitAmount;
    // This one fee has a floor and a ceiling of its own and is clamped before it joins the other
    // charges. The overall minimum commission is applied later, to their sum.
    if (clamped > hgt.maxClampedFee())
        clamped = hgt.maxClampedFee();
    else if (hgt.minClampedFee() > clamped)
        clamped = hgt.minClampedFee();
    const double unitCost =
        (hgt.commissionRate() + hgt.m_dBidStampTax + hgt.bidFeeRateA() + hgt.bidFeeRateB()) * unitAmount +
        hgt.m_dBidFixedFee + clamped;
    std::vector<IDataPtr> rates = account.getVector(CExchangeRateInfo::TYPE_ID);
    CExchangeRateInfoPtr rate =
        rates.empty() ? CExchangeRateInfoPtr() : boost::dynamic_pointer_cast<CExchangeRateInfo>(rates.front());
    // Without a rate the price cannot be turned into the account's money, so the answer is 0 and
    // not an unconverted volume. Only the first rate record is looked at.
    if (!rate) return 0;
    const double unitFee = std::max(hgt.m_dMinCommission, unitCost);
    const double exchangeRate = rate->m_dBuyRate + rate->m_dBuyFloatRatio;
    // Units are cut to whole ones after the division. With 100 shares a unit at price 10, charges
    // of 5 but a minimum of 20, and a rate of 0.9, a unit costs (1000 + 20) * 0.9 = 918, so 10000
    // buys 10 units, or 1000 shares.
    const long long units = truncToInt64(money / ((unitAmount + unitFee) * exchangeRate));
    if (units <= 0) return 0;
    return units * hgt.m_nUnitVolume;
}

// The subscription quota of the market and of the code bound a new-share subscription, in the
// exchange's subscription unit.
int64_t subscriptionVolume(CAccountData& account, const std::string& market, const std::string& code,
                           int64_t volumeLimit) {
    int64_t result = std::min(std::max<int64_t>(volumeLimit, 0), SUBSCRIPTION_CEILING);
    CAccountInfoPtr info = account.getAccountInfo();
    // Two quotas are asked for, and each can only lower the result. A quota that is missing, 0 or
    // negative is passed over and does not bring the volume to 0.
    for (const std::string& quotaCode : {std::string(), code}) {
        StockQuerySubscribInfoRespPtr quota;
        account.getTypedData(StockQuerySubscribInfoResp::genKey(info, market, quotaCode), quota);
        if (quota && quota->m_nSubscribeQuota > 0) result = std::min<int64_t>(result, quota->m_nSubscribeQuota);
    }
    // Rounding comes after the quotas, so that an uneven quota still ends on a whole unit: 2700
    // becomes 2000 with the unit of 1000 and 2500 with the unit of 500.
    if (isShMarket(market)) result = result / 1000 * 1000;
    if (isSzMarket(market)) result = result / 500 * 500;
    return result;
}

// Reverse-repurchase lending buys at the nominal price.
const double REPO_LENDING_PRICE = 100.0;

double standardBondUseLimit(const std::string& market) {
    return ConfigCollector::instance()->getStandardBondUseLimit(market);
}

// A use limit of 0 or unset limits nothing.
bool limitApplies(double limit) { return !isZero(limit) && limit != INVALID_DOUBLE; }

// Bonds that can be released from pledge: the pledged volume less what release orders already
// asked for, bounded by the standard bonds left free (each bond stands for `ratio` of them), in
// whole trade units. May be negative; the caller clamps.
int64_t releasableVolume(Calculator& calculator, const CAccountDataPtr& self, const CAccountInfoPtr& info,
                         const std::string& market, const std::string& code, int platformId) {
    CAccountData& account = *self;
    // Two codes are in play: the pledge record and the conversion ratio are filed under the bond,
    // while the release orders and the fee record are looked up by the pledge code passed in.
    const std::string bond = DataHelper::getCodeByPledgeCode(market, code, self);
    StockQueryPledgeRespPtr pledge;
    account.getTypedData(StockQueryPledgeResp::genKey(info, market, bond), pledge);
    const int64_t pledged = pledge ? truncToInt64(pledge->getPledgeVolume()) : 0;

    int64_t released = 0;
    // Release orders count with their original volume. When they exceed the pledged volume, the
    // difference taken below turns negative.
    forEachRecord<COrderDetail>(account, [&](const COrderDetail& o) {
        if (o.m_nOffsetFlag == OFFSET_PLEDGE_OUT && isSameMarket(o.m_strExchangeID, market) &&
            o.m_strInstrumentID == code)
            released += o.m_nVolumeTotalOriginal;
    });

    int frozen = 0;
    const int64_t standard =
        calculator.getPositionVolume(self, market, getStandBandCode(market, platformId), &frozen);
    double free = 0.0;
    const double limit = standardBondUseLimit(market);
    // Frozen standard bonds are scaled up by the limit before they are taken off. With 1000 held,
    // 100 frozen and a limit of 0.5, 100 / 0.5 = 200 are tied up and 800 stay free. Half of these
    // is 400, the same figure the borrowing case of repurchaseVolume reaches.
    if (limitApplies(limit)) free = std::floor(standard - frozen / limit);

    // A missing, zero or unset ratio counts as 1, one standard bond for each bond, which also
    // keeps the division below from dividing by 0.
    double ratio = 1.0;
    if (account.m_funcPledgeRatio)
        if (CPledgeRatioInfoPtr r = account.m_funcPledgeRatio(market, bond)) ratio = r->m_dConvertRatio;
    if (isZero(ratio) || ratio == INVALID_DOUBLE) ratio = 1.0;
    // With 900 free and a ratio of 0.8, 1125 bonds could be released. A negative free figure gives
    // 0 here, so a negative return value can come only from the release orders.
    const int64_t bonds = std::max<int64_t>(0, truncToInt64(std::floor(free / ratio)));

    int64_t volume = std::min(bonds, pledged - released);
    CInstrumentFeePtr fee = account.getInstrumentFee(market, code);
    if (fee && fee->m_stkRate) {
        // The trade unit is filled in on the fee record when first needed and stays there for
        // later readers.
        if (fee->m_stkRate->m_nTradeUnit == 0) fee->m_stkRate->m_nTradeUnit = getTradeMinUnit(market, code);
        const int64_t unit = fee->m_stkRate->m_nTradeUnit;
        // Division cuts towards zero, so 1125 with a unit of 10 gives 1120. A unit still 0 leaves
        // the volume unrounded.
        if (unit != 0) volume = volume / unit * unit;
    }
    return volume;
}

}  // namespace

// Returns false only when no fee record can be found or made. With no account detail or no money
// it returns true and leaves result as the caller set it, so the caller must set it beforehand.
bool Calculator::buyVolume(AccountPtr account, const std::string& market, const std::string& code, double price,
                           int64_t volumeLimit, int64_t& result) {
    CAccountDetailPtr detail = account->getAccountDetail();
    double money = detail ? detail->m_dAvailable : 0.0;
    const int brokerType = brokerTypeOf(account);
    // A credit account does not spend its plain available cash. Its two balances are worked out by
    // calcCreditAccountDetail, and whether the security is a financing subject decides which one
    // applies. If the detail is not a credit one, the available cash stands.
    if (brokerType == BROKER_TYPE_CREDIT)
        if (CCreditAccountDetailPtr credit = boost::dynamic_pointer_cast<CCreditAccountDetail>(detail))
            money = isSubject(account, market, code, ENTRUST_FINANCING) ? credit->m_dFinEnbuyBalance
                                                                         : credit->m_dAssureEnbuyBalance;
    const bool subscription = isTypedStock(CATEGORY_NEW_SHARE_SUBSCRIPTION, market, code, std::string());
    // A subscription goes on without money because quotas, not cash, bound it.
    if (!detail || (!isPositive(money) && !subscription)) return true;

    bool newRecord = false;
    CInstrumentFeePtr fee = feeRecordOrDefault(account, market, code, newRecord);
    if (!fee) return false;
    if (newRecord) account->updateData(fee, false);

    // Stock Connect accounts finish here, before the subscription rule and the ordinary rate
    // defaults are reached.
    if (brokerType == BROKER_TYPE_HGT) {
        result = capNonNegative(fee->m_instrumentDetail ? hgtSharesBought(*account, fee, money, price) : 0,
                                volumeLimit);
        return true;
    }
    bool newRate = false;
    CStkExchangeRateLimitPtr rate = stockRateWithDefaults(fee, market, code, newRate);
    result = capNonNegative(sharesBought(money, price, *rate), volumeLimit);
    // Replaces the money-based volume instead of capping it, so the price and the cash have no say
    // in a subscription.
    if (subscription) result = subscriptionVolume(*account, market, code, volumeLimit);
    return true;
}

// Sets direction and offsetFlag only when pledging in; the other operations leave them as passed.
// An unknown operation, or lending without an account detail, leaves result unchanged as well.
void Calculator::repurchaseVolume(AccountPtr account, const std::string& market, const std::string& code,
                                  int operation, int hedgeFlag, int& direction, int& offsetFlag, int64_t volumeLimit,
                                  int64_t& result) {
    CAccountInfoPtr info = account->getAccountInfo();
    const int platformId = info ? info->m_nPlatformId : 0;
    switch (operation) {
        case OPT_BUY: {
            // Borrowing against the standard bonds held, of which the configured share may be used.
            int frozen = 0;
            int64_t volume = getPositionVolume(account, market,
                                               DataHelper::getPledgeLoanRepurchaseImpawnCode(market, platformId), &frozen);
            const double limit = standardBondUseLimit(market);
            // The limit applies to the whole holding and the frozen part comes off afterwards in
            // full: 1000 held at a limit of 0.5 gives 500, and 100 frozen leaves 400.
            if (limitApplies(limit)) volume = truncToInt64(std::floor(volume * limit));
            result = capNonNegative(volume - frozen, volumeLimit);
            break;
        }
        case OPT_SELL:
        case OPT_SELL_CASH_REPAY:
            // Lending through a reverse repurchase: money buys at the nominal price.
            if (CAccountDetailPtr detail = account->getAccountDetail())
                result = canBuy(account, market, code, volumeLimit, detail->m_dAvailable, REPO_LENDING_PRICE);
            break;
        case OPT_PLEDGE_IN: {
            direction = ENTRUST_SELL;
            // Other accounts close their older positions, as their sells do.
            const int brokerType = brokerTypeOf(account);
            offsetFlag = brokerType == BROKER_TYPE_STOCK || brokerType == BROKER_TYPE_CREDIT ||
                                 brokerType == BROKER_TYPE_NEEQ
                             ? OFFSET_CLOSE
                             : OFFSET_CLOSE_YESTERDAY;
            // On these markets the position is held under the bond's own code, so the pledge code
            // has to be translated before the lookup; elsewhere the code passed in is used
            // directly.
            const std::string positionCode =
                isShMarket(market) ? DataHelper::getCodeByPledgeCode(market, code, account) : code;
            int frozen = 0;
            const int64_t volume =
                getPosition(account, market, positionCode, direction, hedgeFlag, offsetFlag, &frozen);
            // The position volume still includes what is frozen, so that is subtracted before the
            // result is clamped.
            result = capNonNegative(volume - frozen, volumeLimit);
            YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_DEBUG, "canbuycode %s canbugnum %d", code.c_str(),
                      static_cast<int>(result));
            break;
        }
        case OPT_PLEDGE_OUT:
            // More release orders than pledged bonds make the volume negative; the clamp turns
            // this into 0.
            result = capNonNegative(releasableVolume(*this, account, info, market, code, platformId), volumeLimit);
            break;
        default:
            break;
    }
}

}  // namespace zavodurez
