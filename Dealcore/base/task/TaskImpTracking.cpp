// How a task follows its orders: the pushed orders, deals, order errors and cancel errors of
// its accounts, the order-status poll, and the hand-over of an updated order to its logic.
#include <boost/asio/post.hpp>
#include <boost/format.hpp>
#include <boost/system/error_code.hpp>

#include "Dealcore/DebugCategories.h"
#include "Dealcore/base/calculator/Calculator.h"
#include "Dealcore/base/data/center/CoreAccess.h"
#include "Dealcore/base/data/center/IPrimitive.h"
#include "Dealcore/base/data/helpers/orders/COrderDetailHelper.h"
#include "Dealcore/base/data/rules/DoubleCompare.h"
#include "Dealcore/base/task/TaskImp.h"
#include "recstore/RecordConstants.h"
#include "recstore/records/CCancelError.h"
#include "recstore/records/CDealDetail.h"
#include "recstore/records/CFtOrderDetail.h"
#include "recstore/records/COrderError.h"
#include "toolbox/LogCenter.h"
#include "toolbox/StrandTimer.h"

namespace zavodurez {

namespace {

// Seconds between two attempts of the order-status poll.
const int kQueryIntervalMs = 30 * 1000;
// Failed queries (error 100010) after which an order is given up as complete.
const int kFuturesQueryLimit = 3;
// Counts failures, not time. With 30 seconds between polls, ten failures in a row span at least
// nine waits, 270 seconds, while the futures limit of 3 is reached after two waits, 60 seconds.
const int kOtherQueryLimit = 10;

// Completion is carried by the time alone: an order counts as open while m_dCompleteTime is not
// above zero. Setting that field is therefore what ends the status poll.
bool isComplete(const COrderInfo& order) { return isGreaterThan(order.m_dCompleteTime, 0.0); }

// Gives an empty text for an order without an account, so log lines can be built without a check
// of their own.
std::string displayId(const COrderInfoPtr& order) {
    return order->m_accountInfo ? accountDisplayID(*order->m_accountInfo) : std::string();
}

// The calculator gets the account's store and the order, not the record that was pushed, so the
// result rests on the deals the store holds. Without a store or a calculator the order keeps its
// numbers.
void recountDeals(const COrderInfoPtr& order) {
    DataCenterPtr dc = coreDataCenter();
    CAccountDataPtr store = dc ? dc->getAccount(genAccountKey(order->m_accountInfo)) : CAccountDataPtr();
    boost::shared_ptr<Calculator> calculator = coreCalculator();
    if (store && calculator) calculator->updateOrderByDeal(store, order);
}

}  // namespace

// Uses this and logTag(), so it works only inside TaskImp members. __func__ names the method in
// which the macro is written.
#define TASK_TRACE(fmtExpr)                                                                                  \
    YV_LOG(::utils::LOGGER_STD, ::utils::LOG_LEVEL_TRACE,                                                    \
           boost::format("[%1%] [zavodurez::TaskImp::%2%] %3% %4%") % static_cast<const void*>(this) %       \
               __func__ % logTag() % ::utils::formatText(fmtExpr))

// The callers hold m_taskMutex, so complete() is queued on the strand instead of being called
// under them. The captured pointer keeps the task alive until then.
void TaskImp::postComplete() {
    boost::shared_ptr<TaskImp> me = self();
    boost::asio::post(*m_strand, [me]() { me->complete(); });
}

// Reads m_orderMap without locking, so callers take m_taskMutex first, and the tag must not be
// null. A null result means that the record belongs to no order of this task.
COrderInfoPtr TaskImp::orderOfTag(const CZwOrderTagPtr& tag) const {
    auto it = m_orderMap.find(tag->getKey());
    return it == m_orderMap.end() ? COrderInfoPtr() : it->second;
}

// Entry for pushed records. It finds the order by the tag and passes it to the overload below with
// request id -1, where the status poll passes the id it was started with.
void TaskImp::onOrder(const IDataPtr& data) {
    COrderDetailPtr detail = boost::dynamic_pointer_cast<COrderDetail>(data);
    if (!detail) {
        YV_DBGLOGF(DBG_TASK_ORDER, "[on order] 2 fail 1 : null orderPtr");
        return;
    }
    if (!detail->m_orderTag) {
        YV_DBGLOGF(DBG_TASK_ORDER, "[on order] 2 fail 2 : null tag");
        return;
    }
    // The overload called below locks the same mutex again, which works because it is recursive.
    boost::lock_guard<boost::recursive_mutex> lock(m_taskMutex);
    COrderInfoPtr order = orderOfTag(detail->m_orderTag);
    if (order) {
        YV_DBGLOG(DBG_TASK_ORDER, boost::format("[on order] 2 : %1%") % detail->toString());
        onOrder(order, -1, detail);
    }
    if (orderCompleted(*detail)) unsubscribe(order);
    // A stopped task's last order ending without a deal (a cancel) tears it down, as a deal does;
    // else its logic, timers and quote subscriptions would outlive the stop.
    if (order && orderCompleted(*detail) && isCompleted()) postComplete();
}

// Pushed records and poll answers meet here. The record is merged into the order first and the
// deals are recounted; the logic's handlers and the report come last, so they see the finished
// state. The order must not be null.
void TaskImp::onOrder(COrderInfoPtr order, int64_t requestId, const IDataPtr& data) {
    COrderDetailPtr detail = boost::dynamic_pointer_cast<COrderDetail>(data);
    if (!detail) {
        TASK_TRACE(boost::format("%1%") % "[on order] 1 fail : null newOrderPtr");
        return;
    }
    TASK_TRACE(boost::format("[on order] 1 %1%") % detail->toString());
    boost::lock_guard<boost::recursive_mutex> lock(m_taskMutex);
    if (detail->m_orderTag && order->m_zwTag) order->m_zwTag->m_strLocalInfo = detail->m_orderTag->m_strLocalInfo;
    // The lines below write through m_orderTag without a check, so an order that has none yet gets
    // one here.
    if (!order->m_orderTag) order->m_orderTag.reset(new COrderTag());
    // A record without a system id must not wipe the one learnt from an earlier record.
    if (!detail->m_strOrderSysID.empty()) order->m_orderTag->m_strOrderSysID = detail->m_strOrderSysID;
    if (fillOrderResponseTime(order)) doOrderSuccess(order, static_cast<int>(requestId));
    CFtOrderDetailPtr futures = boost::dynamic_pointer_cast<CFtOrderDetail>(detail);
    // Filled once, while still INVALID_INT, and only for a futures account whose record really is
    // a CFtOrderDetail. Later records leave it alone.
    if (futures && brokerTypeOf(order->m_accountInfo) == BROKER_TYPE_FUTURE &&
        order->m_orderTag->m_nRespId3 == INVALID_INT)
        order->m_orderTag->m_nRespId3 = futures->m_nRespId3;
    // A late record must not lower the traded volume in this step: with 5 stored, a record of 3
    // changes nothing and one of 8 gives 8. An unset volume takes whatever comes.
    if (order->m_nBusinessNum == INVALID_INT || detail->m_nVolumeTraded > order->m_nBusinessNum)
        order->m_nBusinessNum = detail->m_nVolumeTraded;
    // On these two platforms the order's volume follows the record. On others it keeps the value
    // it had.
    if (order->m_zwTag && (order->m_zwTag->m_eTradePlatform == TRADE_PLATFORM_1 ||
                           order->m_zwTag->m_eTradePlatform == TRADE_PLATFORM_2))
        order->m_nOrderNum = detail->m_nVolumeTotalOriginal;
    recountDeals(order);
    order->m_strErrorMsg = detail->m_strStatusMsg;
    // Set before pushData, so that handlers already see the order as complete. A further completed
    // record sets the time anew, unlike an order error, which keeps an earlier one.
    if (orderCompleted(*detail)) order->m_dCompleteTime = gatewaySeconds();
    pushData(order);
    report();
}

// The deal serves to find its order; the numbers come from the recount over the store. Deals
// without a tag or of another task's order are dropped.
void TaskImp::onDeal(const IDataPtr& data) {
    CDealDetailPtr deal = boost::dynamic_pointer_cast<CDealDetail>(data);
    if (!deal || !deal->m_orderTag) return;
    boost::lock_guard<boost::recursive_mutex> lock(m_taskMutex);
    COrderInfoPtr order = orderOfTag(deal->m_orderTag);
    if (!order) return;
    YV_DBGLOG(DBG_TASK_ORDER, boost::format("[on deal]  %1%, %2%") % static_cast<const void*>(this) % deal->toString());
    recountDeals(order);
    pushData(order);
    // Checked after the handlers have seen the deal. The teardown is only queued here, so this
    // call still goes on to save and report.
    if (isCompleted()) {
        postComplete();
        save();
    }
    report();
}

void TaskImp::onOrderError(const IDataPtr& data) {
    COrderErrorPtr error = boost::dynamic_pointer_cast<COrderError>(data);
    if (!error) {
        YV_DBGLOGF(DBG_TASK_ORDER, "[on order error] 2 fail 1 : null orderErrorPtr");
        return;
    }
    if (!error->m_zwTag) {
        YV_DBGLOGF(DBG_TASK_ORDER, "[on order error] 2 fail 2 : null tag");
        return;
    }
    YV_DBGLOG(DBG_TASK_ORDER, boost::format("[on order error] 2 %1%") % error->toString());
    boost::lock_guard<boost::recursive_mutex> lock(m_taskMutex);
    // Error records carry their tag in m_zwTag, where orders and deals use m_orderTag.
    COrderInfoPtr order = orderOfTag(error->m_zwTag);
    if (!order) return;
    if (order->m_zwTag) order->m_zwTag->m_strLocalInfo = error->m_zwTag->m_strLocalInfo;
    onOrderError(order, -1, error);
}

// An order error closes the order: besides the error id and text it gets a completion time, which
// also stops the poll.
void TaskImp::onOrderError(COrderInfoPtr order, int64_t requestId, const IDataPtr& data) {
    (void)requestId;
    COrderErrorPtr error = boost::dynamic_pointer_cast<COrderError>(data);
    if (!order || !error) {
        YV_DBGLOGF(DBG_TASK_ORDER, "[on order error] 1 fail : null orderErrorPtr");
        return;
    }
    YV_DBGLOG(DBG_TASK_ORDER, boost::format("[on order error] 2 %1%, %2%, %3%, %4%!") % displayId(order) %
                                  order->m_strInstrumentId % error->ErrorID % error->ErrorMsg);
    boost::lock_guard<boost::recursive_mutex> lock(m_taskMutex);
    order->m_nErrorID = error->ErrorID;
    order->m_strErrorMsg = error->ErrorMsg;
    // An order that is already complete keeps its time: completed at 100, an error at 105 leaves
    // 100.
    if (!isComplete(*order)) order->m_dCompleteTime = gatewaySeconds();
    pushData(order);
    report();
}

void TaskImp::onCancelError(const IDataPtr& data) {
    CCancelErrorPtr error = boost::dynamic_pointer_cast<CCancelError>(data);
    if (!error) {
        YV_DBGLOGF(DBG_TASK_ORDER, "[on cancel error]  2 fail 1 : null cancelErrorPtr");
        return;
    }
    if (!error->m_zwTag) {
        YV_DBGLOGF(DBG_TASK_ORDER, "[on cancel error]  2 fail 2 : null tag");
        return;
    }
    YV_DBGLOG(DBG_TASK_ORDER, boost::format("[on cancel error]  2 %1%") % error->toString());
    boost::lock_guard<boost::recursive_mutex> lock(m_taskMutex);
    COrderInfoPtr order = orderOfTag(error->m_zwTag);
    if (order) onCancelError(order, -1, error);
}

// Writes the same two error fields as an order error. A handler can tell them apart by
// m_dCompleteTime, which is not touched here.
void TaskImp::onCancelError(COrderInfoPtr order, int64_t requestId, const IDataPtr& data) {
    (void)requestId;
    CCancelErrorPtr error = boost::dynamic_pointer_cast<CCancelError>(data);
    if (!order || !error) {
        YV_DBGLOGF(DBG_TASK_ORDER, "[on cancel error]  1 fail : null cancelErrorPtr");
        return;
    }
    YV_DBGLOG(DBG_TASK_ORDER, boost::format("[on cancel error] 1 %1%, %2%, %3%, %4%!") % displayId(order) %
                                  order->m_strInstrumentId % error->ErrorID % error->ErrorMsg);
    boost::lock_guard<boost::recursive_mutex> lock(m_taskMutex);
    // A failed cancel leaves the order open.
    order->m_nErrorID = error->ErrorID;
    order->m_strErrorMsg = error->ErrorMsg;
    pushData(order);
    report();
}

// One step of the poll, which runs in a circle: timer, gateway query, onQueryOrder, timer again.
// The failure count travels along as an argument, so the task keeps no counter per order. A timer
// that ends with an error breaks the circle.
void TaskImp::onQueryTimer(COrderInfoPtr order, int64_t requestId, int failures, const boost::system::error_code& ec) {
    if (ec || !order) return;
    {
        // The block releases m_taskMutex before the gateway is called. An order that a push
        // completed during the wait needs no further query.
        boost::lock_guard<boost::recursive_mutex> lock(m_taskMutex);
        if (isComplete(*order)) return;
    }
    boost::shared_ptr<IPrimitive> gateway = coreGateway();
    if (!gateway) return;
    // The callback holds the task and the order, so both are still there when the answer comes.
    boost::shared_ptr<TaskImp> me = self();
    gateway->queryOrderInfo(order->m_accountInfo, order,
                            [me, order, requestId, failures](utils::YVError error, IDataPtr answer) {
                                me->onQueryOrder(order, requestId, failures, answer, error);
                            },
                            false, false);
}

// An answered query resets the failure count and ORDER_ERROR_QUERY_FAILED raises it. Other errors,
// and a success without a record, leave it as it is and the poll goes on.
void TaskImp::onQueryOrder(COrderInfoPtr order, int64_t requestId, int failures, IDataPtr answer,
                           const utils::YVError& error) {
    if (!order) return;
    {
        // A push may have completed the order while the query was under way; the answer is then
        // ignored.
        boost::lock_guard<boost::recursive_mutex> lock(m_taskMutex);
        if (isComplete(*order)) return;
    }
    int next = failures;
    if (error.errorID() == ORDER_ERROR_NONE) {
        if (answer) {
            onOrder(order, requestId, answer);
            next = 0;
        }
    } else if (error.errorID() == ORDER_ERROR_QUERY_FAILED) {
        YV_DBGLOG(DBG_TASK_ORDER, boost::format("[on query order] %1%, %2%, %3%, %4%, %5%!") % displayId(order) %
                                      order->m_strInstrumentId % error.errorID() % error.errorMsg() % failures);
        next = failures + 1;
        const int limit =
            brokerTypeOf(order->m_accountInfo) == BROKER_TYPE_FUTURE ? kFuturesQueryLimit : kOtherQueryLimit;
        // On a futures account, failures = 1 gives next = 2 and another wait, while failures = 2
        // gives 3 and ends the poll. Elsewhere the end comes when failures = 9 gives 10.
        if (next >= limit) {
            boost::lock_guard<boost::recursive_mutex> lock(m_taskMutex);
            order->m_dCompleteTime = gatewaySeconds();
            return;
        }
    }
    {
        boost::lock_guard<boost::recursive_mutex> lock(m_taskMutex);
        // The answer passed to onOrder above may have completed the order, in which case no timer
        // is armed.
        if (isComplete(*order)) return;
    }
    boost::shared_ptr<TaskImp> me = self();
    // Armed only after the answer is handled, so this chain has at most one query out for the
    // order, and the 30 seconds count from the answer.
    utils::async_wait_milSeconds(m_strand, kQueryIntervalMs,
                                 [me, order, requestId, next](const boost::system::error_code& ec) {
                                     me->onQueryTimer(order, requestId, next, ec);
                                 });
}

// Picks the handlers by the record's base id; without a logic or a handler for that id the record
// is dropped. Handlers run with m_taskMutex held, and since it is recursive they may call back
// into the task on the same thread.
void TaskImp::pushData(IDataPtr data) {
    if (!data) return;
    boost::lock_guard<boost::recursive_mutex> lock(m_taskMutex);
    if (!m_taskLogicPtr) return;
    auto it = m_handlers.find(data->getBaseId());
    if (it == m_handlers.end()) return;
    // A copy: a handler may register further handlers, which take the next record.
    const std::vector<RecordHandler> handlers = it->second;
    for (const RecordHandler& handler : handlers)
        if (handler) handler(data);
}

void TaskImp::setWaiterComplete(int64_t requestId) {
    boost::lock_guard<boost::recursive_mutex> lock(m_taskMutex);
    auto it = m_priceWaiters.find(requestId);
    if (it == m_priceWaiters.end()) return;
    // The copy keeps the waiter alive once its map entry is gone. As the entry is erased before
    // notify, a second call with the same id finds nothing.
    OrderWaiterPtr waiter = it->second;
    m_priceWaiters.erase(it);
    waiter->notify();
}

}  // namespace zavodurez
