// Frozen money, frozen commission and deal commission of stock and Stock Connect orders,
// priced from the exchanges' rate limits.
#include <algorithm>

#include "Dealcore/base/data/helpers/orders/COrderDetailHelper.h"
#include "Dealcore/base/data/rules/DoubleCompare.h"
#include "Dealcore/base/data/rules/MarketPredicates.h"
#include "Dealcore/base/plugin/TypedStock.h"
#include "recstore/RecordEnums.h"
#include "recstore/records/CCustomHGTExchangeRateLimit.h"
#include "recstore/records/CDealDetail.h"
#include "recstore/records/CStkExchangeRateLimit.h"
#include "toolbox/LogCenter.h"

namespace zavodurez {

namespace {

// A reverse repo is priced per 100 of face value.
const int REPO_UNIT_VALUE = 100;

// Codes of the new-share subscription category (new issues and their kin) neither freeze money
// nor commission.
bool isNoFreezeCategory(const std::string& market, const std::string& code) {
    return isTypedStock(CATEGORY_NEW_SHARE_SUBSCRIPTION, market, code, "");
}

// A unit of at most 0 shares means one share per transfer-fee unit.
void repairTransFeeUnit(CStkExchangeRateLimit& rate) {
    // The 1 is written into the caller's record and stays there for later users of it.
    // transFeeUnits divides by this field, so the repair must come first.
    if (rate.m_dMinTransFee <= 0) rate.m_dMinTransFee = 1;
}

// Whole units of shares, each paying one transfer fee.
int transFeeUnits(int volume, const CStkExchangeRateLimit& rate) {
    // Integer division rounds a started unit up: with a unit of 1000, 1000 shares give 999 / 1000
    // + 1 = 1 and 1001 shares give 2. The unit must be at least 1 once cut to an int, as it is the
    // divisor.
    return (volume - 1) / static_cast<int>(rate.m_dMinTransFee) + 1;
}

double repoCommission(int volume, const CStkExchangeRateLimit& rate) {
    // A volume of 10 stands for 1000 of face value; at a rate of 0.001 that is 1.0, raised to
    // m_dMinCommission when that is higher. Price plays no part.
    return std::max(static_cast<double>(volume) * REPO_UNIT_VALUE * rate.m_dCommissionRate, rate.m_dMinCommission);
}

// Capped at the maximum, else raised to the side's minimum.
double cappedCommission(double commission, double minimum, double maximum) {
    // With a minimum of 5 and a maximum of 100, a commission of 2 becomes 5, 50 stays 50 and 300
    // becomes 100.
    if (commission > maximum) return maximum;
    return std::max(commission, minimum);
}

// A figure a Stock Connect rate record does not give charges nothing (an unset maximum caps
// nothing): summed as the unset marker, it would make the commission infinite.
double hgtBuyFees(const CCustomHGTExchangeRateLimit& r, double amount) {
    // The rates are fractions of the amount, while the fixed fee is added once per call: rates
    // summing to 0.002 on 10000 with a fixed fee of 3 give 23.
    const double rates = usableOrZero(r.m_dBidStampTax) + usableOrZero(r.m_dBothSidesRate) +
                         usableOrZero(r.m_dBidExtraRate1) + usableOrZero(r.m_dBidExtraRate2);
    return rates * amount + usableOrZero(r.m_dBidFixedFee);
}

double hgtBuyCharge(const CCustomHGTExchangeRateLimit& r, double amount) {
    // The maximum goes in raw, without usableOrZero: an unset maximum turned into 0 would cap
    // every positive commission to nothing.
    double commission =
        cappedCommission(amount * usableOrZero(r.m_dBidCommissionRate), usableOrZero(r.m_dBidMinCommission),
                         r.m_dMaxCommission);
    return hgtBuyFees(r, amount) + commission;
}

}  // namespace

// The checks run from the special cases to the plain buy and the first match decides, so their
// order matters. The rate record is only tested for presence; none of its figures enter the frozen
// money.
double COrderDetailHelper::calcFrozenMargin(int volume, const CStkExchangeRateLimitPtr& rate, double price,
                                            EOffset_Flag_Type offset, EBrokerPriceType priceType,
                                            const std::string& market, const std::string& code,
                                            EEntrustTypes entrustType) {
    if (!rate) return 0.0;
    bool repo = isReverseRepoCode(market, code);
    // Lending money through a reverse repo is entered as a sale, so here the closing side freezes
    // cash. A volume of 10 freezes 1000; the price of a repo is an interest rate and is left out.
    if (repo && offset == OFFSET_CLOSE) return static_cast<double>(volume) * REPO_UNIT_VALUE;
    if (repo && offset == OFFSET_OPEN) return 0.0;
    // A repo code whose offset is neither open nor close skips this test and goes on to the
    // price-type checks.
    if (!repo && isNoFreezeCategory(market, code)) return 0.0;
    if (priceType == BROKER_PRICE_7)
        return offset == OFFSET_CLOSE ? static_cast<double>(volume) * REPO_UNIT_VALUE : 0.0;
    // The volume is itself the money here: 50000 freezes 50000 whatever the price.
    if (priceType == BROKER_PRICE_FUND_SUBSCRIBE) return offset == OFFSET_OPEN ? static_cast<double>(volume) : 0.0;
    if (priceType == BROKER_PRICE_FUND_MERGE_SPLIT) return 0.0;
    // A financing buy is paid with borrowed money, so it freezes no cash of its own.
    if (offset == OFFSET_OPEN && entrustType != ENTRUST_FINANCING) return volume * price;
    return 0.0;
}

// The order price is in the market's currency and exchangeRate converts it: 1000 shares at 50 with
// a rate of 0.9 freeze 45000. Price type, market and code do not influence the result.
double COrderDetailHelper::calcFrozenMargin(int volume, const CCustomHGTExchangeRateLimitPtr& rate, double price,
                                            EOffset_Flag_Type offset, EBrokerPriceType, const std::string&,
                                            const std::string&, EEntrustTypes entrustType, double exchangeRate) {
    if (!rate) return 0.0;
    if (offset == OFFSET_OPEN && entrustType != ENTRUST_FINANCING) return volume * price * exchangeRate;
    return 0.0;
}

double COrderDetailHelper::calcFrozenCommission(int volume, const CStkExchangeRateLimitPtr& rate, double price,
                                                EOffset_Flag_Type offset, EBrokerPriceType priceType,
                                                const std::string& market, const std::string& code) {
    // Zero volume has to leave early, or a minimum commission could still be charged on an order
    // for nothing.
    if (!rate || volume == 0) return 0.0;
    repairTransFeeUnit(*rate);
    bool repo = isReverseRepoCode(market, code);
    // Follows the same repo rule as calcFrozenMargin, so the side that freezes money is also the
    // side that freezes commission.
    if (repo && offset == OFFSET_CLOSE) return repoCommission(volume, *rate);
    if (repo && offset == OFFSET_OPEN) return 0.0;
    if (!repo && isNoFreezeCategory(market, code)) return 0.0;
    if (priceType == BROKER_PRICE_7) return offset == OFFSET_CLOSE ? repoCommission(volume, *rate) : 0.0;
    if (priceType == BROKER_PRICE_FUND_MERGE_SPLIT) return 0.0;
    // From here on only buys remain, which is why the bid stamp tax alone enters the sum below.
    if (offset != OFFSET_OPEN) return 0.0;
    const double amount = volume * price;
    // The minimum is multiplied by an integer quotient: 99 or 100 shares count it once, 1000
    // shares ten times, fewer than 99 not at all.
    const double base = std::max(amount * rate->m_dCommissionRate, ((volume + 1) / 100) * rate->m_dMinCommission);
    // For 1000 shares at 10, a commission rate of 0.0003, a minimum of 0.1, a transfer fee of 1
    // per 1000 shares and no stamp tax: 1 + max(3, 1) + 0 = 4.
    return transFeeUnits(volume, *rate) * rate->m_dTransFee + base + rate->m_dBidStampTax * amount;
}

double COrderDetailHelper::calcFrozenCommission(int volume, const CCustomHGTExchangeRateLimitPtr& rate, double price,
                                                EOffset_Flag_Type offset, EBrokerPriceType, const std::string&,
                                                const std::string&, double exchangeRate) {
    if (!rate || volume == 0 || offset != OFFSET_OPEN) return 0.0;
    const double charge = hgtBuyCharge(*rate, volume * price);
    // m_dMinCommission is a floor under the whole charge, fees included, apart from the bid
    // minimum already applied inside hgtBuyCharge. Both sides are converted before comparing: a
    // charge of 4, a floor of 5 and a rate of 0.9 give 4.5.
    return std::max(charge * exchangeRate, usableOrZero(rate->m_dMinCommission) * exchangeRate);
}

// Charges a finished deal from its traded amount instead of volume times order price, and covers
// both buys and sells, whereas the frozen commission of ordinary stock covers buys only.
double COrderDetailHelper::calcDealCommission(const CStkExchangeRateLimitPtr& rate, const CDealDetailPtr& deal) {
    const char* const logger = utils::LOGGER_STD;
    const int level = utils::LOG_LEVEL_DEBUG;
    if (!rate || !deal) {
        YV_LOG(logger, level, boost::format("CInstrumentFeeHelper::calcCommission : commissionRate is NULL"));
        return 0.0;
    }
    YV_LOG(logger, level,
           boost::format("CInstrumentFeeHelper::calcCommission : commissionRate = %1%, deal->m_strInstrumentID = %2%, "
                         "deal->m_strInstrumentName = %3%") %
               rate->toString() % deal->m_strInstrumentID % deal->m_strInstrumentName);
    // Same repair as repairTransFeeUnit, written out here so that it can be logged. It too changes
    // the caller's record and must precede transFeeUnits.
    if (rate->m_dMinTransFee <= 0) {
        rate->m_dMinTransFee = 1;
        YV_LOG(logger, level,
               boost::format("COrderDetailHelper::calcDealCommission : comm->m_dMinTransFee <= 0 || comm->m_dTransFee < 0, "
                             "set it 1"));
    }
    const double amount = deal->m_dTradeAmount;
    const int volume = deal->m_nVolume;
    const int offset = deal->m_nOffsetFlag;
    // The minimum applies once per deal, whatever the volume: 10000 at 0.0003 gives 3, raised to 5
    // when the minimum is 5.
    const double commission = std::max(amount * rate->m_dCommissionRate, rate->m_dMinCommission);
    // A repo or '7' deal pays only the commission, and none when nothing was traded.
    const double repoResult = offset == OFFSET_CLOSE && !isZero(amount) ? commission : 0.0;
    double result = 0.0;
    if (isReverseRepoCode(deal->m_strExchangeID, deal->m_strInstrumentID)) {
        result = repoResult;
    } else if (deal->m_eBrokerPriceType == BROKER_PRICE_7) {
        // Returns ahead of the result log below, so a deal of this type logs only its inputs.
        return repoResult;
    } else if (offset == OFFSET_OPEN || offset == OFFSET_CLOSE) {
        // Buys and sells differ only in the stamp tax rate. An offset other than these two keeps
        // the result at 0.
        const double tax = offset == OFFSET_OPEN ? rate->m_dBidStampTax : rate->m_dAskStampTax;
        result = transFeeUnits(volume, *rate) * rate->m_dTransFee + commission + amount * tax;
    }
    YV_LOG(logger, level,
           boost::format("COrderDetailHelper::calcDealCommission : commission = %1%, deal->m_dTradeAmount = %2%, "
                         "comm->m_dMinCommission = %3%, deal->m_nVolume = %4%, comm->m_dMinTransFee = %5%, "
                         "comm->m_dTransFee = %6%, comm->m_dBidStampTax = %7%, deal->m_nOffsetFlag = %8%") %
               result % amount % rate->m_dMinCommission % volume % rate->m_dMinTransFee % rate->m_dTransFee %
               rate->m_dBidStampTax % offset);
    return result;
}

double COrderDetailHelper::calcDealCommission(const CCustomHGTExchangeRateLimitPtr& rate, const CDealDetailPtr& deal) {
    const char* const logger = utils::LOGGER_STD;
    const int level = utils::LOG_LEVEL_DEBUG;
    // A deal without volume must stop here, because the floors further down could charge a minimum
    // even on a zero amount.
    if (!rate || !deal || deal->m_nVolume == 0) {
        YV_LOG(logger, level, boost::format("COrderDetailHelper::calcDealCommission: comm is NULL or m_dTradeAmount = 0"));
        return 0.0;
    }
    YV_LOG(logger, level,
           boost::format("COrderDetailHelper::calcCommission : comm = %1%, deal->m_strInstrumentID = %2%, "
                         "deal->m_strInstrumentName = %3%") %
               rate->toString() % deal->m_strInstrumentID % deal->m_strInstrumentName);
    const double amount = deal->m_dTradeAmount;
    const CCustomHGTExchangeRateLimit& r = *rate;
    double result = 0.0;
    if (deal->m_nOffsetFlag == OFFSET_OPEN) {
        // Uses the buy charge of calcFrozenCommission, but without an exchange rate: the result
        // stays in the currency of the traded amount.
        result = std::max(hgtBuyCharge(r, amount), usableOrZero(r.m_dMinCommission));
    } else if (deal->m_nOffsetFlag == OFFSET_CLOSE) {
        // The both-sides rate is shared with hgtBuyFees; the other sell figures have their own ask
        // fields.
        const double rates = usableOrZero(r.m_dBothSidesRate) + usableOrZero(r.m_dAskStampTax) +
                             usableOrZero(r.m_dAskExtraRate1) + usableOrZero(r.m_dAskExtraRate2);
        double fees = rates * amount + usableOrZero(r.m_dAskFixedFee);
        // Selling takes m_dMinCommission both as the commission's minimum and as the floor of the
        // total. With a minimum of 50, no maximum, a raw commission of 20 and fees of 12, the
        // result is 62.
        double commission =
            cappedCommission(amount * usableOrZero(r.m_dAskCommissionRate), usableOrZero(r.m_dMinCommission),
                             r.m_dMaxCommission);
        result = std::max(fees + commission, usableOrZero(r.m_dMinCommission));
    }
    YV_LOG(logger, level,
           boost::format("COrderDetailHelper::calcDealCommission : commission = %1%, deal->m_dTradeAmount = %2%, "
                         "comm->m_dMinCommission = %3%, deal->m_nVolume = %4%, comm->m_dBidStampTax = %5%, "
                         "deal->m_nOffsetFlag = %6%") %
               result % amount % r.m_dMinCommission % deal->m_nVolume % r.m_dBidStampTax % deal->m_nOffsetFlag);
    return result;
}

}  // namespace zavodurez
