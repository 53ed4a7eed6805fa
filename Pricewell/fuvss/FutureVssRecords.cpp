// The record path of the futures source: the checks on the API's thread, the cache step on the
// worker loop, the quote records, publishing and the combination quotes.
#include <cctype>
#include <cmath>
#include <cstring>

#include <boost/asio/post.hpp>

#include "Pricewell/MarketCodes.h"
#include "Pricewell/VssManager.h"
#include "Pricewell/fuvss/FutureVss.h"
#include "feedline/DataCenter.h"
#include "mdapi/DepthText.h"
#include "recstore/RecordConstants.h"
#include "toolbox/Clock.h"
#include "toolbox/DateTime.h"
#include "toolbox/DecimalText.h"
#include "toolbox/LogCenter.h"
#include "toolbox/StringUtil.h"

namespace mdquoter {
namespace fuvss {

using futures::fieldText;
using futures::readUpdateTime;

namespace {
// A settlement price holds only from 14:59:00 to 20:55:00.
const int64_t kSettlementFrom = 145900;
const int64_t kSettlementTo = 205500;
// Night records carry the next trading day: from 16:00:01 they go back a calendar day.
const int64_t kNightFrom = 160001;
const int kMaxMillisecond = 999;
const int kDateDigits = 8;
const char* const kMarketZF = "ZF";
const char* const kMarketSF = "SF";

// True for an empty text; the caller sorts that case out beforehand.
bool isDigits(const std::string& t) {
    for (char c : t)
        if (c < '0' || c > '9') return false;
    return true;
}
}  // namespace

// Gives the first reason found. The last price is judged most strictly: it must be finite, not
// negative and present.
std::string FutureVss::unusableReason(const CThostFtdcDepthMarketDataField& r) {
    const double last = r.LastPrice;
    if (!std::isfinite(last) || last < 0) return "last price " + std::to_string(last);
    if (last == zavodurez::INVALID_DOUBLE) return "no last price";
    const double prices[] = {r.PreSettlementPrice, r.PreClosePrice, r.OpenPrice, r.HighestPrice, r.LowestPrice,
                             r.ClosePrice, r.SettlementPrice, r.UpperLimitPrice, r.LowerLimitPrice, r.Turnover,
                             r.OpenInterest, r.PreOpenInterest, r.BidPrice1, r.BidPrice2, r.BidPrice3, r.BidPrice4,
                             r.BidPrice5, r.AskPrice1, r.AskPrice2, r.AskPrice3, r.AskPrice4, r.AskPrice5};
    // Absence is no reason to drop here: CTP fills an absent price with the largest double, which
    // passes, so a book with fewer than five levels is still usable.
    for (double p : prices)
        if (std::isnan(p) || p < 0) return "a price or amount that is negative or not a number";
    int64_t t = 0;
    if (!readUpdateTime(fieldText(r.UpdateTime), t)) return "update time \"" + fieldText(r.UpdateTime) + "\"";
    if (r.UpdateMillisec < 0 || r.UpdateMillisec > kMaxMillisecond) return "update milliseconds out of range";
    const std::string day = fieldText(r.TradingDay);
    // An empty day passes because handleVdeRawData fills it in later. Otherwise the shape alone is
    // tested: "2024031" fails with 7 digits, while "20241399" passes.
    if (!day.empty() && (day.size() != kDateDigits || !isDigits(day))) return "trading day \"" + day + "\"";
    if (r.Volume < 0) return "negative volume";
    return std::string();
}

void FutureVss::noteDrop(std::atomic<uint64_t>& counter, const char* kind, int level, const std::string& line) {
    // Counted before the test for a written line, so drops that stay silent are in the totals too.
    // The result of the increment is kept because other threads may raise the counter before the
    // line is written.
    const uint64_t n = ++counter;
    {
        std::lock_guard<std::mutex> lock(m_counterMutex);
        // The set holds the kinds already logged in this period; armSummary's handler empties it.
        // A thousand unusable records within a period give one line and add a thousand to the
        // count.
        if (!m_linedThisPeriod.insert(kind).second) return;
    }
    YV_LOG(m_logger.c_str(), level, boost::format("%1% (%2% %3% so far)") % line % n % kind);
}

// Waits once and arms itself again from its own handler, reusing the one timer object.
void FutureVss::armSummary() {
    if (!m_summary) m_summary.reset(new boost::asio::steady_timer(m_workerLoop));
    m_summary->expires_after(std::chrono::seconds(kSummarySeconds));
    m_summary->async_wait([this](const boost::system::error_code& ec) {
        // Set when the wait was cancelled, as by shutdown; returning here ends the chain.
        if (ec) return;
        const Counts now = counts();
        Counts before;
        {
            std::lock_guard<std::mutex> lock(m_counterMutex);
            before = m_reported;
            // The totals run on from the start, and the line shows differences: 1500 received at
            // the last summary and 1800 now gives 300.
            m_reported = now;
            m_linedThisPeriod.clear();
        }
        // A period without records writes no line, but the timer goes on.
        if (now.received != before.received)
            YV_LOG(m_logger.c_str(), utils::LOG_LEVEL_INFO,
                   boost::format("%1%: depth records in %2% s: %3% received, %4% published; dropped %5% unusable, "
                                 "%6% out of trade time, %7% not wanted, %8% older, %9% repeated") %
                       m_strName % kSummarySeconds % (now.received - before.received) %
                       (now.published - before.published) % (now.unusable - before.unusable) %
                       (now.outOfTime - before.outOfTime) % (now.unwanted - before.unwanted) % (now.stale - before.stale) %
                       (now.repeated - before.repeated));
        armSummary();
    });
}

// The counters are read one after another, not as one snapshot, and a record still waiting for the
// worker loop is in received but not yet under any result.
FutureVss::Counts FutureVss::counts() const {
    Counts c;
    c.received = m_nReceived.load();
    c.published = m_nPublished.load();
    c.unusable = m_nUnusable.load();
    c.outOfTime = m_nOutOfTime.load();
    c.unwanted = m_nUnwanted.load();
    c.stale = m_nStale.load();
    c.repeated = m_nRepeated.load();
    return c;
}

// Runs on the API's thread and does what needs no cache: checks, corrections to the record and the
// trade-time test. What passes goes on to doHandleData on the worker loop.
void FutureVss::handleVdeRawData(const DepthRecordPtr& record) {
    if (!record) return;
    ++m_nReceived;
    // A reference, so the corrections below are made in the shared record and are what the worker
    // loop sees.
    CThostFtdcDepthMarketDataField& r = *record;
    const std::string why = unusableReason(r);
    if (!why.empty())
        return noteDrop(m_nUnusable, "unusable", utils::LOG_LEVEL_WARN,
                        "dropped a depth record of " + fieldText(r.InstrumentID) + ": " + why);
    int64_t t = 0;
    // The result needs no test, as unusableReason has already read this same text successfully.
    readUpdateTime(fieldText(r.UpdateTime), t);
    // Both ends belong to the window: 14:58:59 reads as 145859 and loses its settlement price,
    // 14:59:00 keeps it.
    if (t < kSettlementFrom || t > kSettlementTo) r.SettlementPrice = zavodurez::INVALID_DOUBLE;
    boost::shared_ptr<se::DataCenter> center = dataCenter();
    std::string m = center->getMarketCodeFromStockCode(fieldText(r.InstrumentID));
    // For ZF the day in the record is replaced even when it is filled, by the latest trade date of
    // SF. Other markets get their own latest date, and just when the field is empty.
    if (r.TradingDay[0] == '\0' || m == kMarketZF) {
        if (m == kMarketZF) m = kMarketSF;
        mdapi::copyField(r.TradingDay, std::to_string(utils::millisecondsToDate(center->getLatestTradeDate(m))));
    }
    // Lower-cased after the comparisons above, which need the upper-case code. The cast to
    // unsigned char is required because tolower is undefined for negative values.
    for (char& ch : m) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    // The time as the number HHMMSS, not the text "HH:MM:SS".
    if (m_nIsFilter.load() == 1 && !isTradingTime(m, fieldText(r.TradingDay), std::to_string(t)))
        return noteDrop(m_nOutOfTime, "out of trade time", utils::LOG_LEVEL_INFO,
                        (boost::format("ERROR    invalid time data Err: time %1%-%2%") % r.TradingDay % r.UpdateTime).str());
    // The lambda shares ownership of the record, so it lives until the worker has handled it.
    boost::asio::post(m_workerLoop, [this, record, t] { doHandleData(record, t); });
}

// Decides on the worker loop whether the record is wanted and newer than the cached one, and
// publishes it if so.
void FutureVss::doHandleData(const DepthRecordPtr& record, int64_t t) {
    const CThostFtdcDepthMarketDataField& r = *record;
    const std::string code = fieldText(r.InstrumentID);
    YV_LOG(m_logger.c_str(), utils::LOG_LEVEL_DEBUG, boost::format("handle data %1%") % code);
    boost::shared_ptr<CVssManager> manager = m_manager.lock();
    // With a mirror manager set, records go on whether or not a client subscribes them.
    if (!mirrorMgr() && (!manager || manager->isUnsubscribed(code)))
        return noteDrop(m_nUnwanted, "not wanted", utils::LOG_LEVEL_INFO, "not need " + code);
    int d = 0;
    // By the night rule, a record of trading day 20240312 at 21:00:00 counts as 20240311 21:00:00,
    // and so comes before the day session of the 12th.
    const int64_t ts = recordTime(r, t, kNightFrom, d);
    int64_t cachedTs = 0;
    // A record as old as the cached one is new only with another last or settlement price.
    const futures::CacheVerdict verdict = storeNewest(
        code, r, d, ts,
        [&r](const CThostFtdcDepthMarketDataField& c) {
            // At an equal time, a change in volume or in bid and ask alone still counts as
            // repeated and is not published.
            return c.LastPrice == r.LastPrice && c.SettlementPrice == r.SettlementPrice ? futures::CacheVerdict::REPEATED
                                                                                        : futures::CacheVerdict::STORED;
        },
        cachedTs);
    if (verdict == futures::CacheVerdict::OLDER)
        return noteDrop(m_nStale, "older", utils::LOG_LEVEL_INFO,
                        (boost::format("wrong data time, old = %1%, new = %2%") % cachedTs % ts).str());
    if (verdict == futures::CacheVerdict::REPEATED) {
        // Counted without noteDrop, so repeats show up in the summary and get no line of their
        // own.
        ++m_nRepeated;
        return;
    }
    // Comes after storeNewest, because the combinations are built from the cache and must find
    // this record there.
    publishData(record);
}

void FutureVss::feedMirror(const zavodurez::CPriceData& q) {
    // The mirror gets its own heap copy, as q belongs to the caller.
    if (IMirrorMgrPtr mirror = mirrorMgr())
        mirror->onRealQuote(q.m_strExchangeID, q.m_strInstrumentID, zavodurez::CPriceDataPtr(new zavodurez::CPriceData(q)));
}

void FutureVss::postQuoteTo(const std::string& market, const std::string& code, const zavodurez::CPriceData& q,
                            long long seq, const net::NetConnectionPtr& conn, bool mirror) {
    if (mirror) feedMirror(q);
    sendReply(futures::quoteMessage(market, code, q), seq, conn);
}

// One record can give several messages: a leg of two combinations gives up to two combination
// quotes and then its own. Without a manager nothing goes out, to the mirrors either.
void FutureVss::publishData(const DepthRecordPtr& record) {
    const CThostFtdcDepthMarketDataField& r = *record;
    boost::shared_ptr<CVssManager> manager = m_manager.lock();
    if (!manager) return;
    {
        // Guards both the combination map and the cached legs, and is held while the combination
        // quotes are built from references into the cache.
        boost::shared_lock<boost::shared_mutex> lock(m_cacheLock);
        auto combos = m_combinations.find(fieldText(r.InstrumentID));
        if (combos != m_combinations.end()) {
            for (const std::string& n : combos->second) {
                std::string leg1, leg2;
                splitCombination(n, leg1, leg2);
                auto a = m_cache.find(leg1), b = m_cache.find(leg2);
                // The other leg has had no record yet; the combination starts when both are
                // cached.
                if (a == m_cache.end() || b == m_cache.end()) continue;
                zavodurez::CPriceData q;
                buildCombinationQuote(a->second.record, b->second.record, n, q);
                manager->postData(futures::quoteMessage(fieldText(a->second.record.ExchangeID), n, q), CVssManager::kQuoteKind);
            }
        }
    }
    zavodurez::CPriceData q;
    fillPriceData(r, q);
    feedMirror(q);
    manager->postData(futures::quoteMessage(fieldText(r.ExchangeID), fieldText(r.InstrumentID), q), CVssManager::kQuoteKind);
    // Counts the instrument's record once, however many combination quotes went out with it.
    ++m_nPublished;
}

void FutureVss::fillPriceData(const CThostFtdcDepthMarketDataField& r, zavodurez::CPriceData& q) const {
    futures::fillPriceData(r, fieldText(r.InstrumentID), *dataCenter(), q);
}

void FutureVss::buildCombinationQuote(const CThostFtdcDepthMarketDataField& leg1,
                                      const CThostFtdcDepthMarketDataField& leg2, const std::string& code,
                                      zavodurez::CPriceData& out) const {
    // A copy, so the cached leg stays as it is. Whatever is not overwritten below, such as times,
    // day and deeper levels, remains leg 1's.
    CThostFtdcDepthMarketDataField c = leg1;
    // The market step of the combination reads leg 1's market with the combination's code.
    if (c.ExchangeID[0] == '\0')
        mdapi::copyField(c.ExchangeID, pricewell::marketToExchange(dataCenter()->getMarketCodeFromStockCode(fieldText(leg1.InstrumentID))));
    mdapi::copyField(c.InstrumentID, code);
    mdapi::copyField(c.ExchangeInstID, code);
    c.LastPrice = leg1.LastPrice - leg2.LastPrice;
    // Selling the combination means selling leg 1 at its bid and buying leg 2 at its ask. With leg
    // 1 at 3500 x 10 / 3502 x 8 and leg 2 at 3400 x 5 / 3401 x 20, the bid is 3500 - 3401 = 99 for
    // min(20, 10) = 10, and the ask is 3502 - 3400 = 102 for min(5, 8) = 5. The smaller volume
    // counts because both legs must be filled. The result may be negative.
    c.BidPrice1 = leg1.BidPrice1 - leg2.AskPrice1;
    c.BidVolume1 = std::min(leg2.AskVolume1, leg1.BidVolume1);
    c.AskPrice1 = leg1.AskPrice1 - leg2.BidPrice1;
    c.AskVolume1 = std::min(leg2.BidVolume1, leg1.AskVolume1);
    fillPriceData(c, out);
    // A code longer than the record's field stays whole.
    out.m_strInstrumentID = out.m_strExchangeInstID = code;
}

}  // namespace fuvss
}  // namespace mdquoter
