// The task's quotes (the waiting query, the passing and the standing subscriptions), the
// handlers of the records it hands to its logic, and its timers on the strand.
#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>
#include <boost/format.hpp>
#include <boost/make_shared.hpp>
#include <boost/system/error_code.hpp>

#include "Dealcore/base/data/center/CoreAccess.h"
#include "Dealcore/base/data/center/IPrimitive.h"
#include "Dealcore/base/task/TaskImp.h"
#include "recstore/RecordConstants.h"
#include "toolbox/LogCenter.h"
#include "toolbox/StrandTimer.h"

namespace zavodurez {

namespace {

bool hasLastPrice(const boost::shared_ptr<CPriceData>& quote) {
    return quote && quote->m_dLastPrice != INVALID_DOUBLE;
}

}  // namespace

boost::shared_ptr<CPriceData> TaskImp::getPrice(int platformId, std::string market, std::string code,
                                                int milliseconds) {
    boost::shared_ptr<IPrimitive> gateway = coreGateway();
    if (!gateway) {
        YV_LOG_ERROR(boost::format("[%1%] [zavodurez::TaskImp::getPrice] %2% price %3% invalid") %
                     static_cast<const void*>(this) % logTag() % code);
        return boost::shared_ptr<CPriceData>();
    }
    boost::shared_ptr<CPriceData> quote = gateway->queryQuote(platformId, market, code);
    if (!hasLastPrice(quote)) {
        const int64_t number = ++m_nRequestCount;
        OrderWaiterPtr waiter = boost::make_shared<OrderWaiter>();
        {
            boost::lock_guard<boost::recursive_mutex> lock(m_taskMutex);
            m_priceWaiters[number] = waiter;
        }
        boost::shared_ptr<TaskImp> me = self();
        CQuoteRequestPtr request = gateway->subQuote(
            platformId, market, code, [me, number](boost::shared_ptr<CPriceData> q) { me->onPriceData(q, number); });
        waiter->wait(milliseconds);
        quote = gateway->queryQuote(platformId, market, code);
        request.reset();
        // A waiter whose quote never came would stay until the task completes: it goes now.
        boost::lock_guard<boost::recursive_mutex> lock(m_taskMutex);
        m_priceWaiters.erase(number);
    }
    if (hasLastPrice(quote))
        YV_LOG_INFO(boost::format("[%1%] [zavodurez::TaskImp::getPrice] %2% price %3% %4%") %
                    static_cast<const void*>(this) % logTag() % code % quote->m_dLastPrice);
    else
        YV_LOG_ERROR(boost::format("[%1%] [zavodurez::TaskImp::getPrice] %2% price %3% invalid") %
                     static_cast<const void*>(this) % logTag() % code);
    return quote;
}

void TaskImp::onPriceData(boost::shared_ptr<CPriceData> quote, int64_t requestId) {
    (void)quote;  // getPrice reads the price with its second query
    setWaiterComplete(requestId);
}

void TaskImp::getPrice_async(int platformId, const std::string& market, const std::string& code,
                             const QuoteCallback& handler) {
    boost::shared_ptr<IPrimitive> gateway = coreGateway();
    if (!gateway) return;
    // The handle exists only in the gateway's copy of the handler; it gets its id once known.
    boost::shared_ptr<CQuoteRequestPtr> slot = boost::make_shared<CQuoteRequestPtr>();
    boost::shared_ptr<TaskImp> me = self();
    TaskStrandPtr strand = m_strand;
    const int64_t id = gateway->subscribeQuote(platformId, market, code, [me, strand, slot, handler](
                                                                              boost::shared_ptr<CPriceData> quote) {
        boost::asio::dispatch(*strand, [me, slot, handler, quote]() {
            CQuoteRequestPtr request;
            {
                boost::lock_guard<boost::recursive_mutex> lock(me->m_taskMutex);
                request = *slot;
            }
            me->onGetPriceData(quote, request, handler);
        });
    });
    CQuoteRequestPtr request = boost::make_shared<CQuoteRequest>(id, platformId, market, code);
    boost::lock_guard<boost::recursive_mutex> lock(m_taskMutex);
    *slot = request;
}

void TaskImp::onGetPriceData(boost::shared_ptr<CPriceData> quote, CQuoteRequestPtr request, QuoteCallback handler) {
    (void)request;
    if (handler && holdsLogic()) handler(quote);
}

void TaskImp::subscribePrice(int platformId, const std::string& market, const std::string& code,
                             const QuoteCallback& handler) {
    if (!handler) return;
    boost::lock_guard<boost::recursive_mutex> lock(m_taskMutex);
    const std::string key = (boost::format("%1%_%2%_%3%") % platformId % market % code).str();
    if (m_quoteRequests.count(key)) return;
    boost::shared_ptr<IPrimitive> gateway = coreGateway();
    if (!gateway) return;
    boost::shared_ptr<TaskImp> me = self();
    TaskStrandPtr strand = m_strand;
    m_quoteRequests[key] = gateway->subQuote(
        platformId, market, code, [me, strand, handler](boost::shared_ptr<CPriceData> quote) {
            boost::asio::dispatch(*strand, [me, handler, quote]() { me->onSubPriceCallback(quote, handler); });
        });
}

void TaskImp::onSubPriceCallback(boost::shared_ptr<CPriceData> quote, QuoteCallback handler) {
    if (handler && holdsLogic()) handler(quote);
}

void TaskImp::subscribe(int typeId, const RecordHandler& handler) {
    TaskStrandPtr strand = m_strand;
    // Runs at once when the hand-over is on the strand already, else queued there.
    RecordHandler wrapped = [strand, handler](const IDataPtr& data) {
        if (handler) boost::asio::dispatch(*strand, [handler, data]() { handler(data); });
    };
    boost::lock_guard<boost::recursive_mutex> lock(m_taskMutex);
    m_handlers[typeId].push_back(wrapped);
}

void TaskImp::startTimer(int milliseconds, bool once, const boost::function<void()>& callback) {
    boost::shared_ptr<TaskImp> me = self();
    utils::async_wait_milSeconds(m_strand, milliseconds,
                                 [me, milliseconds, once, callback](const boost::system::error_code& ec) {
                                     me->onTimerCallback(milliseconds, once, callback, ec);
                                 });
}

void TaskImp::onTimerCallback(int milliseconds, bool once, boost::function<void()> callback,
                              const boost::system::error_code& ec) {
    if (ec || !holdsLogic()) return;
    if (callback) callback();
    if (!once) startTimer(milliseconds, false, callback);
}

}  // namespace zavodurez
