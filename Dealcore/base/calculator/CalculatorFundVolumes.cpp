// Fund operation volumes: subscription (money), redemption, merge and split (fund units).
#include <algorithm>
#include <map>
#include <string>

#include "Dealcore/DebugCategories.h"
#include "Dealcore/base/calculator/Calculator.h"
#include "Dealcore/base/calculator/VolumeRules.h"
#include "Dealcore/base/data/rules/MarketPredicates.h"
#include "Dealcore/base/data/store/AccountData.h"
#include "Dealcore/base/data/center/CoreAccess.h"
#include "recstore/records/CAccountDetail.h"
#include "recstore/records/CInstrumentFee.h"
#include "recstore/records/CStkExchangeRateLimit.h"
#include "recstore/records/CStructuredFundInfo.h"
#include "toolbox/LogCenter.h"

namespace zavodurez {

using namespace volumes;

namespace {


// The fund's record in the global store, or empty.
CStructuredFundInfoPtr fundRecord(const std::string& market, const std::string& code) {
    boost::shared_ptr<DataCenter> dataCenter = coreDataCenter();
    CAccountDataPtr global = dataCenter ? dataCenter->getAccount("") : CAccountDataPtr();
    if (!global) return CStructuredFundInfoPtr();
    // A walk over the fund records in which the first match by code and market wins.
    for (const IDataPtr& record : global->getVector(CStructuredFundInfo::TYPE_ID)) {
        CStructuredFundInfoPtr fund = boost::dynamic_pointer_cast<CStructuredFundInfo>(record);
        if (fund && fund->m_strInstrumentID == code && isSameMarket(fund->m_strExchangeID, market)) return fund;
    }
    return CStructuredFundInfoPtr();
}

// A unit of 0 or less means no rounding and also keeps the division from failing. With a unit of
// 100, 1250 becomes 1200.
int64_t roundDownTo(int64_t volume, int unit) { return unit > 0 ? volume / unit * unit : volume; }

// Redemptions and splits sell fund units: close on accounts that count positions like shares
// (and gold), close yesterday elsewhere.
void setSellingSideFlags(int brokerType, int& direction, int& offsetFlag) {
    direction = ENTRUST_SELL;
    offsetFlag = countsLikeShares(brokerType) || brokerType == BROKER_TYPE_GOLD ? OFFSET_CLOSE
                                                                                 : OFFSET_CLOSE_YESTERDAY;
}

}  // namespace

int64_t Calculator::getFundSplitVolume(AccountPtr account, std::string market, std::string code, int, int,
                                       int& direction, int& offsetFlag, double, int64_t volumeLimit, bool) {
    // Set before any volume is worked out, so the caller gets both flags even when the answer is
    // 0.
    setSellingSideFlags(brokerTypeOf(account), direction, offsetFlag);
    int frozen = 0;
    // The cap comes before the rounding so that the answer stays a multiple of the split unit:
    // 1250 held, a limit of 1180 and a unit of 100 give 1100. Without a fund record the capped
    // volume stands unrounded.
    const int64_t volume = capNonNegative(getStructFundVol(account, market, code, frozen), volumeLimit);
    CStructuredFundInfoPtr fund = fundRecord(market, code);
    return fund ? roundDownTo(volume, fund->m_nSplitUnit) : volume;
}

int64_t Calculator::getRedemptionVolume(AccountPtr account, std::string market, std::string code, int, int,
                                        int& direction, int& offsetFlag, double, int64_t volumeLimit, bool) {
    // Reverse repo codes take another path: canBuy answers from the available funds, and direction
    // and offsetFlag keep the caller's values. An account without a funds record gets 0.
    if ((isShMarket(market) && isShReverseRepoCode(code)) || (isSzMarket(market) && isSzReverseRepoCode(code))) {
        CAccountDetailPtr detail = account ? account->getAccountDetail() : CAccountDetailPtr();
        return detail ? canBuy(account, market, code, volumeLimit, detail->m_dAvailable, 100.0) : 0;
    }
    setSellingSideFlags(brokerTypeOf(account), direction, offsetFlag);
    // What a redemption may take is the frozen structured-fund volume.
    int frozen = 0;
    getStructFundVol(account, market, code, frozen);
    return capNonNegative(frozen, volumeLimit);
}

int64_t Calculator::getFundMergeVolume(AccountPtr account, std::string market, std::string code, int, int,
                                       int& direction, int& offsetFlag, double, int64_t volumeLimit, bool) {
    direction = ENTRUST_BUY;
    offsetFlag = OFFSET_OPEN;
    CStructuredFundInfoPtr family;
    // The family comes from a callback the account may not have, looked up by market and code
    // joined together.
    if (account && account->m_fnStructFundFamily) family = account->m_fnStructFundFamily(market + code);
    YV_DBGLOGF(DBG_FUND_MERGE, "nDirection %d, nOffsetFlag %d", direction, offsetFlag);
    if (!family) return 0;

    // The son that can make the fewest parent units bounds the merge; a son whose ratio is too
    // small to count takes no part, and a family that no son bounds merges nothing.
    int64_t bound = UNKNOWN;
    for (const auto& son : family->sonRatioMap()) {
        int frozen = 0;
        const int64_t held = getStructFundVol(account, market, son.first, frozen);
        YV_DBGLOGF(DBG_FUND_MERGE, "sonCode %s, sonRate %.2f, temp %d, nfrozen %d", son.first.c_str(), son.second,
                   static_cast<int>(held), frozen);
        const long long perMille = truncToInt64(son.second * 1000.0);
        // Ratios are used in thousandths; one below 0.001 truncates to 0 and would be a zero
        // divisor in the next step.
        if (perMille == 0 || perMille == LLONG_MIN) continue;
        // Multiplied before dividing to keep the precision. Two sons of ratio 0.5 count as 500
        // each; with 5000 and 4000 held they allow 10000 and 8000 parent units, so the bound is
        // 8000.
        bound = std::min<int64_t>(bound, held * 1000 / perMille);
    }
    if (bound == UNKNOWN) return 0;
    const int64_t volume = capNonNegative(bound, volumeLimit);
    CStructuredFundInfoPtr fund = fundRecord(market, code);
    return fund ? roundDownTo(volume, fund->m_nMergeUnit) : volume;
}

int64_t Calculator::getFundSubscribeVolume(AccountPtr account, std::string market, std::string code, int, int,
                                           int& direction, int& offsetFlag, double, int64_t volumeLimit, bool) {
    direction = ENTRUST_BUY;
    offsetFlag = OFFSET_OPEN;
    CAccountDetailPtr detail = account ? account->getAccountDetail() : CAccountDetailPtr();
    // Without money there is nothing to subscribe with, and the fee record is neither looked up
    // nor created. Passing this test also proves that the account is not null.
    if (!detail || !isPositive(detail->m_dAvailable)) return 0;
    bool newRecord = false;
    CInstrumentFeePtr fee = feeRecordOrDefault(account, market, code, newRecord);
    if (!fee) return 0;
    bool newRate = false;
    CStkExchangeRateLimitPtr rate = stockRateWithDefaults(fee, market, code, newRate);
    // A fee record or rate made up from defaults is filed in the account; this must follow
    // stockRateWithDefaults, which may still add the rate to the record.
    if (newRecord || newRate) account->updateData(fee, false);
    // Subscriptions are amounts of money: the buy formula at a price of 1.
    return capNonNegative(sharesBought(detail->m_dAvailable, 1.0, *rate), volumeLimit);
}

}  // namespace zavodurez
