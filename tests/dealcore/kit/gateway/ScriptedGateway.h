/*
 * Subscribing writes to two places: a log that keeps every call, and a map of live entries keyed
 * by id. Unsubscribing adds to a second log and drops the live entry, so the logs show history
 * while the map shows who still listens. Quotes reach a test's subject by two separate routes:
 * deliver pushes to the live callbacks, and queryQuote reads the table filled by setQuote, so
 * neither affects the other. One mutex guards all of this state.
 */
#pragma once
// A broker gateway for tests: records quote subscriptions and unsubscriptions, hands out
// increasing subscription ids, keeps the quote callbacks so a test can deliver quotes, and
// answers queryQuote, getCurrentTime and getSessionTag from scripted values. Thread-safe.
#include <stdint.h>

#include <map>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "Dealcore/base/data/center/IPrimitive.h"
#include "recstore/records/CPriceData.h"

namespace zavodurez {
namespace testkit {

struct QuoteCall {
    int platformId;
    std::string market;
    std::string code;
    int64_t id;
};

class ScriptedGateway : public IPrimitive {
public:
    int64_t subscribeQuote(int platformId, std::string market, std::string code,
                           const QuoteCallback& callback) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        const int64_t id = m_nextId++;
        m_subscribed.push_back(QuoteCall{platformId, market, code, id});
        // The platform id goes into the log only, so deliver cannot tell apart subscriptions of
        // one instrument made on different platforms.
        m_callbacks[id] = Subscriber{market, code, callback};
        return id;
    }
    void unSubscribeQuote(int platformId, std::string market, std::string code, int64_t id) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_unsubscribed.push_back(QuoteCall{platformId, market, code, id});
        // The id alone decides what is dropped; market and code are not compared with the
        // subscription. An unknown or repeated id is still logged but erases nothing.
        m_callbacks.erase(id);
    }
    boost::shared_ptr<CPriceData> queryQuote(int platformId, std::string market, std::string code) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Counted before the lookup, so a query that finds no quote counts too.
        ++m_nQueries;
        auto it = m_quotes.find(std::make_tuple(platformId, market, code));
        return it == m_quotes.end() ? boost::shared_ptr<CPriceData>() : it->second;
    }
    int64_t getCurrentTime() const override {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Zero is a valid scripted time; only a negative value falls through to the base class.
        return m_nNow >= 0 ? m_nNow : IPrimitive::getCurrentTime();
    }

    std::string getSessionTag(boost::shared_ptr<CAccountInfo>) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_session;
    }
    void setSessionTag(const std::string& session) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_session = session;
    }
    // Number of queryQuote calls so far.
    int quoteQueries() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_nQueries;
    }

    // Delivers the quote to every live subscription of its instrument, on this thread.
    void deliver(const boost::shared_ptr<CPriceData>& quote) {
        // Callbacks are copied under the lock and run after it is released, since one that
        // subscribes or unsubscribes takes the same non-recursive mutex and would deadlock. A
        // subscription removed after the copy is still called this once. Callbacks run in id
        // order: with ids 1 and 2 on one instrument, 1 is called first.
        std::vector<QuoteCallback> targets;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            for (const auto& entry : m_callbacks)
                if (entry.second.market == quote->m_strExchangeID && entry.second.code == quote->m_strInstrumentID)
                    targets.push_back(entry.second.callback);
        }
        for (const auto& cb : targets) cb(quote);
    }

    void setQuote(int platformId, const std::string& market, const std::string& code,
                  const boost::shared_ptr<CPriceData>& quote) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_quotes[std::make_tuple(platformId, market, code)] = quote;
    }
    // Seconds returned by getCurrentTime; negative: the clock.
    void setNow(int64_t seconds) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_nNow = seconds;
    }

    std::vector<QuoteCall> subscribed() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_subscribed;
    }
    std::vector<QuoteCall> unsubscribed() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_unsubscribed;
    }
    // After three subscriptions and one matching unsubscription this gives 2, while subscribed()
    // still holds 3 entries.
    size_t liveSubscriptions() const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_callbacks.size();
    }

private:
    struct Subscriber {
        std::string market;
        std::string code;
        QuoteCallback callback;
    };
    mutable std::mutex m_mutex;
    int64_t m_nextId = 1;
    int64_t m_nNow = -1;
    int m_nQueries = 0;
    std::string m_session;
    std::vector<QuoteCall> m_subscribed;
    std::vector<QuoteCall> m_unsubscribed;
    std::map<int64_t, Subscriber> m_callbacks;
    std::map<std::tuple<int, std::string, std::string>, boost::shared_ptr<CPriceData> > m_quotes;
};

}  // namespace testkit
}  // namespace zavodurez
