// Buy volume of securities (ordinary, credit, Stock Connect, new-share subscription) and the
// volumes of repurchase codes and pledges.
#include <algorithm>
#include <string>

#include <boost/make_shared.hpp>

#include "Dealcore/base/calculator/Calculator.h"
#include "Dealcore/base/calculator/VolumeRules.h"
#include "Dealcore/base/data/AccountData.h"
#include "Dealcore/base/data/CoreAccess.h"
#include "Dealcore/base/plugin/TypedStock.h"
#include "recstore/records/CAccountDetail.h"
#include "recstore/records/CCreditAccountDetail.h"
#include "recstore/records/CCustomHGTExchangeRateLimit.h"
#include "recstore/records/CExchangeRateInfo.h"
#include "recstore/records/CInstrumentDetail.h"
#include "recstore/records/CInstrumentFee.h"
#include "recstore/records/CStkExchangeRateLimit.h"
#include "recstore/records/StockQuerySubscribInfoResp.h"

namespace zavodurez {

using namespace volumes;

namespace {

const int64_t SUBSCRIPTION_CEILING = 1000000000;

// Shares a Stock Connect account's money buys: whole trading units, each costing its amount
// and its fees (at least the minimum charge), at the account's buy exchange rate.
int64_t hgtSharesBought(CAccountData& account, const CInstrumentFeePtr& fee, double money, double price) {
    if (!fee->m_hgtRate) fee->m_hgtRate = boost::make_shared<CCustomHGTExchangeRateLimit>();
    CCustomHGTExchangeRateLimit& hgt = *fee->m_hgtRate;
    hgt.m_nUnitVolume = fee->m_instrumentDetail->m_nVolumeMultiple;
    const double unitAmount = hgt.m_nUnitVolume * price;
    double clamped = hgt.bidClampedRate() * unitAmount;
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
    if (!rate) return 0;
    const double unitFee = std::max(hgt.m_dMinCommission, unitCost);
    const double exchangeRate = rate->m_dBuyRate + rate->m_dBuyFloatRatio;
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
    for (const std::string& quotaCode : {std::string(), code}) {
        StockQuerySubscribInfoRespPtr quota;
        account.getTypedData(StockQuerySubscribInfoResp::genKey(info, market, quotaCode), quota);
        if (quota && quota->m_nSubscribeQuota > 0) result = std::min<int64_t>(result, quota->m_nSubscribeQuota);
    }
    if (market == "SH") result = result / 1000 * 1000;
    if (market == "SZ") result = result / 500 * 500;
    return result;
}

}  // namespace

bool Calculator::buyVolume(AccountPtr account, const std::string& market, const std::string& code, double price,
                           int64_t volumeLimit, int64_t& result) {
    CAccountDetailPtr detail = account->getAccountDetail();
    double money = detail ? detail->m_dAvailable : 0.0;
    const int brokerType = brokerTypeOf(account);
    if (brokerType == BROKER_TYPE_CREDIT)
        if (CCreditAccountDetailPtr credit = boost::dynamic_pointer_cast<CCreditAccountDetail>(detail))
            money = isSubject(account, market, code, ENTRUST_FINANCING) ? credit->m_dFinEnbuyBalance
                                                                         : credit->m_dAssureEnbuyBalance;
    const bool subscription = isTypedStock(CATEGORY_NEW_SHARE_SUBSCRIPTION, market, code, std::string());
    if (!detail || (!isPositive(money) && !subscription)) return true;

    bool newRecord = false;
    CInstrumentFeePtr fee = feeRecordOrDefault(account, market, code, newRecord);
    if (!fee) return false;
    if (newRecord) account->updateData(fee, false);

    if (brokerType == BROKER_TYPE_HGT) {
        result = capNonNegative(fee->m_instrumentDetail ? hgtSharesBought(*account, fee, money, price) : 0,
                                volumeLimit);
        return true;
    }
    bool newRate = false;
    CStkExchangeRateLimitPtr rate = stockRateWithDefaults(fee, market, code, newRate);
    result = capNonNegative(sharesBought(money, price, *rate), volumeLimit);
    if (subscription) result = subscriptionVolume(*account, market, code, volumeLimit);
    return true;
}

void Calculator::repurchaseVolume(AccountPtr account, const std::string& market, const std::string& code,
                                  int operation, int hedgeFlag, int& direction, int& offsetFlag, int64_t volumeLimit,
                                  int64_t& result) {
    if (operation == OPT_SELL || operation == OPT_SELL_CASH_REPAY) {
        // Lending through a reverse repurchase: money buys at the nominal price.
        if (CAccountDetailPtr detail = account->getAccountDetail())
            result = canBuy(account, market, code, volumeLimit, detail->m_dAvailable, 100.0);
        return;
    }
    // Borrowing against standard bonds and the pledge operations need the market's standard-bond
    // and pledge codes and the standard-bond use limit, which the record helpers and the trading
    // configuration do not offer yet: their volume stays unknown.
}

}  // namespace zavodurez
