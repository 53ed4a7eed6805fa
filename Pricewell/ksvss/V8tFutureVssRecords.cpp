// The record path of the second futures source: the code normalisation and the trade-time
// test on the API's thread, the cache step on the worker loop, the quote records and
// publishing.
#include <cctype>
#include <cmath>
#include <cstring>

#include <boost/asio/post.hpp>

#include "Pricewell/MarketCodes.h"
#include "Pricewell/VssManager.h"
#include "Pricewell/ksvss/V8tFutureVss.h"
#include "feedline/DataCenter.h"
#include "mdapi/DepthText.h"
#include "recstore/RecordConstants.h"
#include "toolbox/Clock.h"
#include "toolbox/DateTime.h"
#include "toolbox/DecimalText.h"
#include "toolbox/LogCenter.h"

namespace mdquoter {
namespace v8tfuvss {

namespace ks = KingstarAPI;

using futures::fieldText;
using futures::readUpdateTime;

namespace {
// Night records carry the next trading day: after 20:55:00 they go back a calendar day.
const int64_t kNightFrom = 205501;
const int kMaxMillisecond = 999;
const char* const kConvertedExchanges[] = {"SZ", "CZCE"};

bool convertedExchange(const std::string& exchange) {
    for (const char* e : kConvertedExchanges)
        if (exchange == e) return true;
    return false;
}
}  // namespace

void V8tFutureVss::handleVdeRawData(const KsDepthRecordPtr& record) {
    if (!record) return;
    ks::CThostFtdcDepthMarketDataField& r = *record;
    if (r.ExchangeInstID[0] == '\0') {
        const std::string code = convertedExchange(fieldText(r.ExchangeID)) ? toLocalCode(fieldText(r.InstrumentID)) : fieldText(r.InstrumentID);
        mdapi::copyField(r.ExchangeInstID, code);
    }
    boost::shared_ptr<se::DataCenter> center = dataCenter();
    std::string m = center->getMarketCodeFromStockCode(fieldText(r.ExchangeInstID));
    if (m.empty()) {
        const std::string local = toLocalCode(fieldText(r.ExchangeInstID));
        m = center->getMarketCodeFromStockCode(local);
        if (!m.empty()) mdapi::copyField(r.ExchangeInstID, local);
    }
    for (char& ch : m) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    int64_t t = 0;
    // The time as the number HHMMSS, not the text "HH:MM:SS"; a price that is not a number
    // or negative is no quote.
    const bool usable = std::isfinite(r.LastPrice) && r.LastPrice >= 0 && r.UpdateMillisec >= 0 &&
                        r.UpdateMillisec <= kMaxMillisecond && readUpdateTime(fieldText(r.UpdateTime), t);
    if (!usable || !isTradingTime(m, fieldText(r.TradingDay), std::to_string(t))) {
        YV_LOG(m_logger.c_str(), utils::LOG_LEVEL_DEBUG,
               boost::format("ERROR    exchange: %1%, instrument: %2%, exchangeIns: %3%, market: %4%") % r.ExchangeID %
                   r.InstrumentID % r.ExchangeInstID % m);
        YV_LOG(m_logger.c_str(), utils::LOG_LEVEL_DEBUG,
               boost::format("ERROR    invalid time data Err: time %1%-%2%") % r.TradingDay % r.UpdateTime);
        return;
    }
    boost::asio::post(m_workerLoop, [this, record, t] { doHandleData(record, t); });
}

void V8tFutureVss::doHandleData(const KsDepthRecordPtr& record, int64_t t) {
    const ks::CThostFtdcDepthMarketDataField& r = *record;
    const std::string code = fieldText(r.ExchangeInstID);
    YV_LOG(m_logger.c_str(), utils::LOG_LEVEL_DEBUG, boost::format("handle data %1%") % code);
    boost::shared_ptr<CVssManager> manager = m_manager.lock();
    if (!manager || manager->isUnsubscribed(code)) {
        YV_LOG(m_logger.c_str(), utils::LOG_LEVEL_DEBUG, boost::format("not need %1%") % code);
        return;
    }
    int d = 0;
    const int64_t ts = recordTime(r, t, kNightFrom, d);
    int64_t cachedTs = 0;
    // Only a newer record replaces the cached one; an equal time is a repeat.
    if (storeNewest(code, r, d, ts, [](const ks::CThostFtdcDepthMarketDataField&) { return futures::CacheVerdict::OLDER; },
                    cachedTs) != futures::CacheVerdict::STORED) {
        YV_LOG(m_logger.c_str(), utils::LOG_LEVEL_INFO,
               boost::format("wrong data time, old = %1%, new = %2%") % cachedTs % ts);
        return;
    }
    publishData(record);
}

void V8tFutureVss::publishData(const KsDepthRecordPtr& record) {
    boost::shared_ptr<CVssManager> manager = m_manager.lock();
    if (!manager) return;
    zavodurez::CPriceData q;
    fillPriceData(*record, q);
    manager->postData(futures::quoteMessage(fieldText(record->ExchangeID), fieldText(record->ExchangeInstID), q), CVssManager::kQuoteKind);
}

void V8tFutureVss::fillPriceData(const ks::CThostFtdcDepthMarketDataField& r, zavodurez::CPriceData& q) const {
    // The local code: the quote adaptor derives the change from the code information of this
    // one, and a vendor's form of it is listed nowhere.
    futures::fillPriceData(r, fieldText(r.ExchangeInstID), *dataCenter(), q);
}

}  // namespace v8tfuvss
}  // namespace mdquoter
