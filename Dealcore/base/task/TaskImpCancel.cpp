// The task's cancels: the identification rules, the throttle of repeated cancels of one order,
// the gateway's answer and the cancel by record key.
#include <algorithm>
#include <climits>

#include <boost/asio/post.hpp>
#include <boost/format.hpp>

#include "Dealcore/DebugCategories.h"
#include "Dealcore/base/data/center/CoreAccess.h"
#include "Dealcore/base/data/center/IPrimitive.h"
#include "Dealcore/base/data/rules/DoubleCompare.h"
#include "Dealcore/base/task/TaskImp.h"
#include "recstore/RecordConstants.h"
#include "toolbox/Clock.h"
#include "toolbox/LogCenter.h"

namespace zavodurez {

namespace {

// Cancels of one order sent at once whatever their spacing; later ones keep the interval.
const int kFreeCancels = 3;
// From this many cancels on, a postponed one waits at least kLongCancelWaitSeconds.
const int kManyCancels = 10;
const int kLongCancelWaitSeconds = 30;
// A postponement fits a timer's int milliseconds.
const int kLongestWaitSeconds = INT_MAX / 1000;

// One of the five is enough for cancel_async, while cancel insists on m_strOrderSysID. INVALID_INT
// marks an id that is not set.
bool noFuturesIdentity(const COrderTag& tag) {
    return tag.m_strOrderSysID.empty() && tag.m_nRespId1 == INVALID_INT && tag.m_nRespId2 == INVALID_INT &&
           tag.m_nRespId3 == INVALID_INT && tag.m_strOrderRef.empty();
}

bool isSecurities(int brokerType) { return brokerType == BROKER_TYPE_STOCK || brokerType == BROKER_TYPE_CREDIT; }

// An unset interval (or count) means none.
double cancelInterval(const COrderInfo& order) {
    return order.m_dCancelInterval == INVALID_DOUBLE ? 0.0 : order.m_dCancelInterval;
}

int cancelCount(const COrderInfo& order) { return order.m_nCancelCount == INVALID_INT ? 0 : order.m_nCancelCount; }

}  // namespace

// A refusal is posted to the strand through handBack, an early repeat is postponed by startTimer,
// and a cancel that is sent gets its answer in onCancelCallback. Posting keeps the callback from
// running inside this call, where the caller may hold the mutex. The closures keep the task alive
// through me.
void TaskImp::cancel_async(COrderInfoPtr order, ResultCallback callback) {
    boost::shared_ptr<TaskImp> me = self();
    auto handBack = [me, callback](IDataPtr data, utils::YVError error) {
        if (callback)
            boost::asio::post(*me->m_strand,
                              [me, callback, data, error]() { me->doOnCancelCallback(callback, data, error); });
    };
    if (!order || !order->m_orderTag) return handBack(IDataPtr(), utils::YVError(ORDER_ERROR_GENERAL));
    if (taskStatus(*m_taskDetail) == TASK_STATUS_PAUSED)
        return handBack(order, utils::YVError(ORDER_ERROR_STATE_FORBIDS));
    const int brokerType = brokerTypeOf(order->m_accountInfo);
    {
        boost::lock_guard<boost::recursive_mutex> lock(m_taskMutex);
        const COrderTag& tag = *order->m_orderTag;
        // A futures order passes with a single identifier, a stock or credit order needs
        // m_strOrderRef, and further broker types are not checked here.
        if ((brokerType == BROKER_TYPE_FUTURE && noFuturesIdentity(tag)) ||
            (isSecurities(brokerType) && tag.m_strOrderRef.empty()))
            return handBack(IDataPtr(), utils::YVError(ORDER_ERROR_GENERAL));
        if (brokerType == BROKER_TYPE_FUTURE && tag.m_strOrderSysID.empty())
            YV_DBGLOGF(DBG_TASK_ORDER, "[cancel order but not has orderSysId] %p, %s", static_cast<void*>(this),
                       order->toString().c_str());
        else
            YV_DBGLOGF(DBG_TASK_ORDER, "[cancel order] %p, %s", static_cast<void*>(this), order->toString().c_str());
    }

    // Held to the end, so that the count check, the stamps and the send form one step and two
    // threads cannot both act on the same count.
    boost::lock_guard<boost::recursive_mutex> lock(m_taskMutex);
    const double now = gatewaySeconds();
    const int count = cancelCount(*order);
    const double interval = cancelInterval(*order);
    // With an interval of 10 seconds and the last cancel 4 seconds ago, counts 0 to 2 send at
    // once, counts 3 to 9 wait the remaining 6 seconds, and from 10 on the wait is raised to 30.
    if (count >= kFreeCancels && isLessThan((now - order->m_dCancelTime) - interval, 0.0)) {
        // Both ends on the gateway's clock, the clock the cancel time was taken from.
        int wait = std::min(saturateToInt32(interval - (now - order->m_dCancelTime), 0), kLongestWaitSeconds);
        if (count >= kManyCancels) wait = std::max(wait, kLongCancelWaitSeconds);
        // The cap of 2147483 seconds keeps wait * 1000 within an int. The captured count lets
        // onCancelTimer see whether another cancel went out in the meantime.
        startTimer(wait * 1000, true, [me, order, callback, count]() { me->onCancelTimer(order, callback, count); });
        return;
    }
    boost::shared_ptr<IPrimitive> gateway = coreGateway();
    if (!gateway) {
        YV_LOG_ERROR(boost::format("%1% cancel: no gateway, cancel not sent") % logTag());
        return;
    }
    // Stamped before sending and not taken back on failure, so a cancel the gateway rejects counts
    // towards the throttle too.
    order->m_dCancelTime = gatewaySeconds();
    order->m_nCancelCount = count + 1;
    // The mutex is held during this call: an answer given on the same thread can re-enter it,
    // while one from another thread waits until this method returns.
    gateway->cancel(order->m_accountInfo, order,
                    [me, order, callback](utils::YVError error, IDataPtr response) {
                        me->onCancelCallback(error, response, order, callback);
                    },
                    false, false);
}

// Armed at count 3 and finding 4, the postponed cancel is dropped without its callback. Otherwise
// cancel_async runs its checks afresh, so a task paused meanwhile refuses it.
void TaskImp::onCancelTimer(COrderInfoPtr order, ResultCallback callback, int cancelCountThen) {
    boost::lock_guard<boost::recursive_mutex> lock(m_taskMutex);
    // Another cancel of the order went out meanwhile: this one is not needed.
    if (cancelCount(*order) > cancelCountThen) return;
    cancel_async(order, callback);
}

// A gateway error is copied to the order, a success without data becomes
// ORDER_ERROR_CANCEL_NO_RESPONSE, and a success with data leaves the order untouched and passes
// the response on. The order is written under the mutex because this runs on a gateway thread, and
// the callback is left to the strand.
void TaskImp::onCancelCallback(const utils::YVError& error, IDataPtr response, COrderInfoPtr order,
                               ResultCallback callback) {
    IDataPtr data;
    utils::YVError result;
    if (!error.isSuccess()) {
        boost::lock_guard<boost::recursive_mutex> lock(m_taskMutex);
        order->m_nErrorID = error.errorID();
        order->m_strErrorMsg = error.errorMsg();
        result = utils::YVError(order->m_nErrorID, order->m_strErrorMsg);
    } else if (!response) {
        const std::string text = "撤单无数据响应!";
        {
            boost::lock_guard<boost::recursive_mutex> lock(m_taskMutex);
            order->m_nErrorID = ORDER_ERROR_CANCEL_NO_RESPONSE;
            order->m_strErrorMsg = text;
        }
        result = utils::YVError(ORDER_ERROR_CANCEL_NO_RESPONSE, text);
    } else {
        data = response;
    }
    if (!callback) return;
    boost::shared_ptr<TaskImp> me = self();
    boost::asio::post(*m_strand, [me, callback, data, result]() { me->doOnCancelCallback(callback, data, result); });
}

void TaskImp::doOnCancelCallback(ResultCallback callback, IDataPtr data, const utils::YVError& error) {
    // Tested when the posted work runs, not when it was queued: a task that completed in between
    // has dropped its logic and gets no callback.
    if (callback && holdsLogic()) callback(data, error);
}

// Waits for the gateway in the calling thread and, unlike cancel_async, accepts a futures order
// only with m_strOrderSysID.
int TaskImp::cancel(COrderInfoPtr order) {
    if (!order || !order->m_orderTag) {
        YV_DBGLOGF(DBG_TASK_ORDER, "[cancel order] fail 1 : null orderPtr or null tag");
        return -1;
    }
    const int brokerType = brokerTypeOf(order->m_accountInfo);
    {
        boost::lock_guard<boost::recursive_mutex> lock(m_taskMutex);
        if (brokerType == BROKER_TYPE_FUTURE && order->m_orderTag->m_strOrderSysID.empty()) {
            YV_DBGLOG(DBG_TASK_ORDER, boost::format("[cancel order] fail 2 : order = %1%") % order->toString());
            return -1;
        }
        if (isSecurities(brokerType) && order->m_orderTag->m_strOrderRef.empty()) {
            YV_DBGLOG(DBG_TASK_ORDER, boost::format("[cancel order] fail 3 : order = %1%") % order->toString());
            return -1;
        }
        // These stamps also feed cancel_async's throttle: after three blocking cancels, the next
        // asynchronous one must already respect the interval.
        order->m_dCancelTime = gatewaySeconds();
        order->m_nCancelCount = cancelCount(*order) + 1;
    }
    boost::shared_ptr<IPrimitive> gateway = coreGateway();
    if (!gateway) {
        YV_LOG_ERROR(boost::format("%1% cancel: no gateway, cancel not sent") % logTag());
        return -1;
    }
    IDataPtr response;
    utils::YVError error;
    const double start = utils::clockMSec();
    // Called without taking the mutex, since it blocks: other threads can go on using the task's
    // orders meanwhile.
    gateway->cancel_sync(order->m_accountInfo, order, response, &error);
    const double elapsed = utils::clockMSec() - start;
    // A gateway error keeps its own id and text, an empty response gets the task's own, and either
    // is recorded on the order.
    if (!error.isSuccess() || !response) {
        const bool gatewayError = !error.isSuccess();
        const std::string text = gatewayError ? error.errorMsg() : std::string("撤单无数据响应!");
        {
            boost::lock_guard<boost::recursive_mutex> lock(m_taskMutex);
            order->m_nErrorID = gatewayError ? error.errorID() : static_cast<int>(ORDER_ERROR_CANCEL_NO_RESPONSE);
            order->m_strErrorMsg = text;
        }
        YV_DBGLOG(DBG_TASK_ORDER, boost::format("[cancel order] %1% (cancel order time = %2$.2f msec) : order = %3%, "
                                                "msg = %4%") %
                                      (gatewayError ? "fail 4" : "fail 5") % elapsed % order->toString() % text);
        return -1;
    }
    // The counter starts at 0 and is raised before use, so the first number is 1, distinct from
    // the -1 of failure. Orders and quote waits draw from it as well, so the numbers of successive
    // cancels may have gaps.
    const int number = ++m_nRequestCount;
    YV_DBGLOG(DBG_TASK_ORDER,
              boost::format("[cancel order] success (cancel order time = %1$.2f msec) : order = %2%, ret = %3%") %
                  elapsed % order->toString() % number);
    return number;
}

// The error argument covers only what is known before the cancel starts; a later refusal or
// gateway error goes to the log through onMyStopCancelCallback.
void TaskImp::cancelByKey(const std::string& key, utils::YVError& error) {
    COrderInfoPtr found;
    {
        boost::lock_guard<boost::recursive_mutex> lock(m_taskMutex);
        for (const COrderInfoPtr& order : m_taskDetail->m_orders)
            if (order && order->getKey() == key) {
                found = order;
                break;
            }
    }
    if (!found) {
        error = utils::YVError(ORDER_ERROR_GENERAL, "not find order");
        return;
    }
    if (isGreaterThan(found->m_dCompleteTime, 0.0)) {
        error = utils::YVError(ORDER_ERROR_GENERAL, "order is over");
        return;
    }
    boost::shared_ptr<TaskImp> me = self();
    cancel_async(found, [me, found](IDataPtr result, const utils::YVError& answer) {
        me->onMyStopCancelCallback(found, result, answer);
    });
}

// Shared by stop and cancelByKey, where no caller waits for the outcome, so a failure is only
// logged. A null order prints as empty text.
void TaskImp::onMyStopCancelCallback(COrderInfoPtr order, IDataPtr result, const utils::YVError& error) {
    (void)result;
    if (error.isSuccess()) return;
    YV_DBGLOGF(DBG_TASK_ORDER, "[cancel order error] %p, %s, %s", static_cast<void*>(this),
               order ? order->toString().c_str() : "", error.errorMsg().c_str());
}

}  // namespace zavodurez
