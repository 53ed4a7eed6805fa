/*
 * Passes quotes from a benchmark to its subscribers by direct call, and builds the quotes and
 * order parameters to go with them. deliver reaches subscribers and hold sets what queryQuote
 * answers; neither does the other's work, so a benchmark that needs both calls both. Quotes and
 * parameters made here are on "SH", so one code names the same instrument in each, under a key
 * such as "SH.600000".
 */
#pragma once
// What the trade benchmarks share: a gateway that keeps the last quote of each instrument for
// queries and hands new quotes to the instrument's subscriptions on the caller's thread (it
// takes orders without answering), a quote with a one-level ladder, and an algorithmic order
// parameter of 100 at the last price.
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "Dealcore/base/data/center/IPrimitive.h"
#include "recstore/RecordCodes.h"
#include "recstore/records/CAccountInfo.h"
#include "recstore/records/CCodeOrderParam.h"
#include "recstore/records/CPriceData.h"
#include "recstore/records/CStockInfo.h"

namespace benchtick {

class QuoteGateway : public zavodurez::IPrimitive {
public:
    // Adds to the instrument's subscriptions without replacing earlier ones, and does not call
    // back with a quote already held. The platform number is ignored.
    int64_t subscribeQuote(int, std::string market, std::string code,
                           const zavodurez::QuoteCallback& callback) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        const int64_t id = m_next++;
        m_byInstrument[market + "." + code][id] = callback;
        m_keys[id] = market + "." + code;
        return id;
    }
    // The id alone decides what is removed; an unknown or already cancelled id changes nothing.
    void unSubscribeQuote(int, std::string, std::string, int64_t id) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto key = m_keys.find(id);
        if (key == m_keys.end()) return;
        // Must precede the erase from m_keys, which destroys the key being read here.
        m_byInstrument[key->second].erase(id);
        m_keys.erase(key);
    }
    // Answers an empty pointer until hold has been called for the instrument; afterwards callers
    // share the held object.
    boost::shared_ptr<zavodurez::CPriceData> queryQuote(int, std::string market, std::string code) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_held.find(market + "." + code);
        return it == m_held.end() ? boost::shared_ptr<zavodurez::CPriceData>() : it->second;
    }
    // The quote a query answers from now on.
    void hold(const zavodurez::CPriceDataPtr& quote) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_held[quote->m_strExchangeID + "." + quote->m_strInstrumentID] = quote;
    }
    void deliver(const zavodurez::CPriceDataPtr& quote) {
        // Callbacks are copied under the lock and run after its release. The mutex is not
        // recursive, so a callback that subscribes, cancels or queries would otherwise block
        // itself. A subscription cancelled by an earlier callback of the same delivery is
        // therefore still called once.
        std::vector<zavodurez::QuoteCallback> targets;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            for (const auto& entry : m_byInstrument[quote->m_strExchangeID + "." + quote->m_strInstrumentID])
                targets.push_back(entry.second);
        }
        for (const zavodurez::QuoteCallback& callback : targets) callback(quote);
    }

private:
    std::mutex m_mutex;
    int64_t m_next = 1;
    std::map<std::string, std::map<int64_t, zavodurez::QuoteCallback> > m_byInstrument;
    // Reverse index from id to instrument key; it must change together with m_byInstrument, under
    // the same lock.
    std::map<int64_t, std::string> m_keys;
    std::map<std::string, zavodurez::CPriceDataPtr> m_held;
};

// A last price of 10.0 gives ask 10.01, bid 9.99 and limits of about 11 and 9. Prices are not
// rounded to a tick.
inline zavodurez::CPriceDataPtr quoteOf(const std::string& code, double last) {
    zavodurez::CPriceDataPtr q = boost::make_shared<zavodurez::CPriceData>();
    q->m_strExchangeID = "SH";
    q->m_strInstrumentID = code;
    q->m_dLastPrice = last;
    q->m_dAskPrice1 = last + 0.01;
    q->m_dBidPrice1 = last - 0.01;
    q->m_nAskVolume1 = 50;
    q->m_nBidVolume1 = 50;
    q->m_dUpperLimitPrice = last * 1.1;
    q->m_dLowerLimitPrice = last * 0.9;
    q->m_strUpdateTime = "09:30:00";
    return q;
}

// The parameter shares the caller's account object; the stock record is new for each call, so
// changing it touches no other parameter.
inline zavodurez::CCodeOrderParamPtr paramOf(const zavodurez::CAccountInfoPtr& account, const std::string& code,
                                             int operation) {
    using namespace zavodurez;
    CCodeOrderParamPtr p = boost::make_shared<CCodeOrderParam>();
    p->m_account = account;
    p->m_stock = boost::make_shared<CStockInfo>();
    p->m_stock->m_strExchangeID = "SH";
    p->m_stock->m_strInstrumentID = code;
    p->m_eOperationType = operation;
    p->m_nHedgeFlag = '1';
    p->m_nNum = 100;
    p->m_ePriceType = PRICE_TYPE_LATEST;
    p->m_eOrderType = ORDER_TYPE_ALGORITHM;
    p->m_eUnfilledPriceType = PRICE_TYPE_NONE;
    p->m_eVolumeType = VOLUME_TYPE_TARGET;
    return p;
}

}  // namespace benchtick
