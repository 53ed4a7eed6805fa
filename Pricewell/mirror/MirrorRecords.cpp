/*
 * Converts prices and quotes into the integer entries of the mirror, with prices counted in ticks.
 * An entry starts from the previous close through initialEntry and is then overwritten by one of
 * the two quote converters, depending on the source's record type. Values that are unset, not
 * finite or outside 32 bits become a fallback instead of being cast.
 */
#include "Pricewell/mirror/MirrorRecords.h"

#include <cmath>
#include <limits>
#include <stdexcept>

#include "toolbox/DateTime.h"

namespace quoter {

namespace {

constexpr double kInt32Low = static_cast<double>(std::numeric_limits<int32_t>::min());
constexpr double kInt32High = static_cast<double>(std::numeric_limits<int32_t>::max());

// Guards each division by the tick: zero, negative, NaN, infinite and unset ticks are refused.
bool usableTick(double tick) { return std::isfinite(tick) && tick > 0 && tick != kUnsetPrice; }

// A double as a 32-bit value when it has one (finite, in range after the given rounding).
bool toInt32(double x, int32_t& out) {
    // The range is tested before the cast because converting an out-of-range double to an integer
    // is undefined in C++.
    if (!std::isfinite(x) || x < kInt32Low || x > kInt32High) return false;
    out = static_cast<int32_t>(x);
    return true;
}

int32_t ticksOr(double x, int32_t fallback) {
    int32_t v = fallback;
    return toInt32(x, v) ? v : fallback;
}


// "yyyymmdd" + "hh:mm:ss" as seconds; a text the clock cannot read gives 0, a time the
// mirror keeps as no time.
int32_t quoteSeconds(const std::string& day, const std::string& time) {
    try {
        return static_cast<int32_t>(utils::timeToSeconds(day + time));
    } catch (const std::invalid_argument&) {
        return 0;
    }
}

}  // namespace

// Halves move away from zero: 2.5 gives 3 and -2.5 gives -3.
double roundHalfAway(double x) { return x < 0 ? std::ceil(x - 0.5) : std::floor(x + 0.5); }

int32_t priceToTicks(double price, double tick, int32_t fallback) {
    if (price == kUnsetPrice || !usableTick(tick)) return fallback;
    // Rounding absorbs the binary error of the division: a quotient of 17561.9999 still gives
    // 17562 ticks.
    return ticksOr(roundHalfAway(price / tick), fallback);
}

QuoterInfo initialEntry(double preClose, double tick) {
    QuoterInfo e;
    e.m_dPriceTick = tick;
    int32_t ticks = kMissingTicks;
    // The previous close is cut toward zero, not rounded: 10.9 at tick 0.25 is 43.6 and gives 43.
    if (preClose != kUnsetPrice && usableTick(tick)) ticks = ticksOr(std::trunc(preClose / tick), kMissingTicks);
    e.m_nOpen = e.m_nHigh = e.m_nLow = e.m_nLast = ticks;
    return e;
}

// Leaves the entry's id and its stored tick alone, so an entry keeps its identity from quote to
// quote.
void fromPriceData(QuoterInfo& e, const zavodurez::CPriceData& q, double tick) {
    e.m_nTime = quoteSeconds(q.m_strTradingDay, q.m_strUpdateTime);
    e.m_nMillisec = q.m_nUpdateMillisec;
    e.m_nVol = q.m_nVolume;
    e.m_nAvgPrice = 0;
    // Turnover over volume, in ticks: 52500 at tick 0.5 and volume 1000 gives 105, a price of
    // 52.5. Zero volume must not reach the division.
    if (q.m_nVolume != 0 && q.m_dTurnover != kUnsetPrice && usableTick(tick))
        e.m_nAvgPrice = ticksOr(roundHalfAway(q.m_dTurnover / tick / q.m_nVolume), 0);
    e.m_nOpenInterest = q.m_dOpenInterest == kUnsetPrice ? 0 : ticksOr(std::trunc(q.m_dOpenInterest), 0);
    e.m_nOpen = priceToTicks(q.m_dOpenPrice, tick, kMissingTicks);
    e.m_nHigh = priceToTicks(q.m_dHighestPrice, tick, kMissingTicks);
    e.m_nLow = priceToTicks(q.m_dLowestPrice, tick, kMissingTicks);
    e.m_nLast = priceToTicks(q.m_dLastPrice, tick, kMissingTicks);
    e.m_nSettlement = priceToTicks(q.m_dSettlementPrice, tick, 0);
    const double bids[] = {q.m_dBidPrice1, q.m_dBidPrice2, q.m_dBidPrice3, q.m_dBidPrice4, q.m_dBidPrice5};
    const double asks[] = {q.m_dAskPrice1, q.m_dAskPrice2, q.m_dAskPrice3, q.m_dAskPrice4, q.m_dAskPrice5};
    const int bidVolumes[] = {q.m_nBidVolume1, q.m_nBidVolume2, q.m_nBidVolume3, q.m_nBidVolume4, q.m_nBidVolume5};
    const int askVolumes[] = {q.m_nAskVolume1, q.m_nAskVolume2, q.m_nAskVolume3, q.m_nAskVolume4, q.m_nAskVolume5};
    // The four arrays above hold five elements, so kLevels must not exceed 5.
    for (int k = 0; k < QuoterInfo::kLevels; ++k) {
        e.m_nBidPrice[k] = priceToTicks(bids[k], tick, kMissingTicks);
        e.m_nAskPrice[k] = priceToTicks(asks[k], tick, kMissingTicks);
        e.m_nBidVolume[k] = bidVolumes[k];
        e.m_nAskVolume[k] = askVolumes[k];
    }
}

void fromQuoterAllData(const QuoterAllData& q, double tick, QuoterInfo& e) {
    // Milliseconds are split in two: 34200500 gives 34200 seconds and 500.
    e.m_nTime = static_cast<int32_t>(q.timeMs / 1000);
    e.m_nMillisec = static_cast<int32_t>(q.timeMs % 1000);
    e.m_nVol = static_cast<int32_t>(q.volume);
    e.m_nAvgPrice = 0;
    // Divides by the volume already stored in the entry, so m_nVol must be set first. The result
    // is cut toward zero here, where fromPriceData rounds.
    if (e.m_nVol != 0 && usableTick(tick)) e.m_nAvgPrice = ticksOr(std::trunc(q.turnover / tick / e.m_nVol), 0);
    e.m_nOpenInterest = static_cast<int32_t>(q.openInterest);
    e.m_nOpen = priceToTicks(q.open, tick, kMissingTicks);
    e.m_nHigh = priceToTicks(q.high, tick, kMissingTicks);
    e.m_nLow = priceToTicks(q.low, tick, kMissingTicks);
    e.m_nLast = priceToTicks(q.last, tick, kMissingTicks);
    e.m_nSettlement = priceToTicks(q.settlement, tick, kMissingTicks);
    for (int k = 0; k < QuoterInfo::kLevels; ++k) {
        e.m_nBidPrice[k] = priceToTicks(q.bidPrice[k], tick, kMissingTicks);
        e.m_nAskPrice[k] = priceToTicks(q.askPrice[k], tick, kMissingTicks);
        e.m_nBidVolume[k] = q.bidVolume[k];
        e.m_nAskVolume[k] = q.askVolume[k];
    }
}

int32_t leadingCodeNumber(const std::string& code) {
    int64_t v = 0;
    for (char c : code) {
        if (c < '0' || c > '9') break;
        v = v * 10 + (c - '0');
        // Checked after each digit, so the 64-bit sum cannot overflow however long the code is.
        // "12ab" gives 12, and a code with no leading digit gives 0.
        if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    }
    return static_cast<int32_t>(v);
}

// Decides whether buildStockList sends codes as numbers or as strings.
bool hasNumericCodes(const std::string& market) { return market == "SH" || market == "SZ"; }

}  // namespace quoter
