#pragma once
// A broker gateway for the task road's tests: the quote gateway of the kit, plus scripted
// answers to orders, cancels and order queries. Asynchronous answers come from a thread of
// the double's own, as a broker's do; `settle()` waits until every answer so far was given.
// Records every request; the session tag, local information, request id and the clock are
// scripted. Thread-safe.
#include <stdint.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <boost/make_shared.hpp>

#include "kit/ScriptedGateway.h"
#include "recstore/records/COrderInfo.h"
#include "recstore/records/OrderResp.h"

namespace zavodurez {
namespace tasktest {

// One scripted answer: the error, and a response record (empty for none).
struct BrokerAnswer {
    utils::YVError error;
    IDataPtr response;
};

inline IDataPtr orderResponse(bool success, int id1, int id2, int id3, const std::string& orderRef) {
    OrderRespPtr resp = boost::make_shared<OrderResp>();
    resp->m_bSuccess = success;
    resp->m_nRespId1 = id1;
    resp->m_nRespId2 = id2;
    resp->m_nRespId3 = id3;
    resp->m_strOrderRef = orderRef;
    return resp;
}

class BrokerDouble : public testkit::ScriptedGateway {
public:
    BrokerDouble() : m_worker([this]() { work(); }) {}
    ~BrokerDouble() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        m_worker.join();
    }

    // Answers of the next orders / cancels / queries, in order; without one an order is
    // accepted with every id set (refs "R1", "R2", ...), a cancel succeeds and a query
    // answers nothing.
    void scriptOrder(const BrokerAnswer& answer) { push(m_orderAnswers, answer); }
    void scriptCancel(const BrokerAnswer& answer) { push(m_cancelAnswers, answer); }
    void scriptQuery(const BrokerAnswer& answer) { push(m_queryAnswers, answer); }
    void setRequestId(int64_t id) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_requestId = id;
    }

    void order(boost::shared_ptr<CAccountInfo>, IDataPtr request, const PrimitiveCallback& callback, bool,
               bool) override {
        answerLater(m_orders, m_orderAnswers, request, callback, true);
    }
    void order_sync(boost::shared_ptr<CAccountInfo>, IDataPtr request, IDataPtr& response,
                    utils::YVError* error) override {
        BrokerAnswer answer = take(m_orders, m_orderAnswers, request, true);
        response = answer.response;
        if (error) *error = answer.error;
    }
    void cancel(boost::shared_ptr<CAccountInfo>, IDataPtr request, const PrimitiveCallback& callback, bool,
                bool) override {
        answerLater(m_cancels, m_cancelAnswers, request, callback, false);
    }
    void cancel_sync(boost::shared_ptr<CAccountInfo>, IDataPtr request, IDataPtr& response,
                     utils::YVError* error) override {
        BrokerAnswer answer = take(m_cancels, m_cancelAnswers, request, false);
        response = answer.response;
        if (error) *error = answer.error;
    }
    void queryOrderInfo(boost::shared_ptr<CAccountInfo>, IDataPtr request, const PrimitiveCallback& callback, bool,
                        bool) override {
        answerLater(m_queries, m_queryAnswers, request, callback, false, true);
    }
    std::string getSessionTag(boost::shared_ptr<CAccountInfo>) override { return "SESSION"; }
    int64_t getRequestId(boost::shared_ptr<CAccountInfo>) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_requestId++;
    }
    std::string getTaskLocalInfo(std::pair<int, int> info) const override {
        return "local-" + std::to_string(info.first) + "-" + std::to_string(info.second);
    }

    // Blocks until every asynchronous answer asked for so far has been called back.
    void settle() {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_idle.wait(lock, [this]() { return m_pending.empty() && !m_busy; });
    }

    std::vector<IDataPtr> orders() const { return copy(m_orders); }
    std::vector<IDataPtr> cancels() const { return copy(m_cancels); }
    std::vector<IDataPtr> queries() const { return copy(m_queries); }

private:
    typedef std::function<void()> Job;

    void push(std::deque<BrokerAnswer>& queue, const BrokerAnswer& answer) {
        std::lock_guard<std::mutex> lock(m_mutex);
        queue.push_back(answer);
    }
    BrokerAnswer take(std::vector<IDataPtr>& log, std::deque<BrokerAnswer>& queue, const IDataPtr& request,
                      bool isOrder, bool isQuery = false) {
        std::lock_guard<std::mutex> lock(m_mutex);
        log.push_back(request);
        if (!queue.empty()) {
            BrokerAnswer answer = queue.front();
            queue.pop_front();
            return answer;
        }
        if (isQuery) return BrokerAnswer{utils::YVError(), IDataPtr()};
        if (!isOrder) return BrokerAnswer{utils::YVError(), orderResponse(true, 1, 1, 1, "C")};
        ++m_nextRef;
        return BrokerAnswer{utils::YVError(), orderResponse(true, m_nextRef, m_nextRef, m_nextRef,
                                                            "R" + std::to_string(m_nextRef))};
    }
    void answerLater(std::vector<IDataPtr>& log, std::deque<BrokerAnswer>& queue, const IDataPtr& request,
                     const PrimitiveCallback& callback, bool isOrder, bool isQuery = false) {
        BrokerAnswer answer = take(log, queue, request, isOrder, isQuery);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_pending.push_back([callback, answer]() { callback(answer.error, answer.response); });
        }
        m_wake.notify_all();
    }
    void work() {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this]() { return m_stop || !m_pending.empty(); });
            if (m_pending.empty()) return;
            Job job = m_pending.front();
            m_pending.pop_front();
            m_busy = true;
            lock.unlock();
            job();
            job = Job();
            lock.lock();
            m_busy = false;
            if (m_pending.empty()) m_idle.notify_all();
        }
    }
    std::vector<IDataPtr> copy(const std::vector<IDataPtr>& log) const {
        std::lock_guard<std::mutex> lock(m_mutex);
        return log;
    }

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<Job> m_pending;
    bool m_busy = false;
    bool m_stop = false;
    int m_nextRef = 0;
    int64_t m_requestId = 0x100000007LL;  // above 32 bits: the order keeps the low half
    std::deque<BrokerAnswer> m_orderAnswers;
    std::deque<BrokerAnswer> m_cancelAnswers;
    std::deque<BrokerAnswer> m_queryAnswers;
    std::vector<IDataPtr> m_orders;
    std::vector<IDataPtr> m_cancels;
    std::vector<IDataPtr> m_queries;
    std::thread m_worker;
};

}  // namespace tasktest
}  // namespace zavodurez
