// The cancel watch of the price-triggered logics: first checks, checks, cancels and retries.
// First: a constant of it shares its name with a macro of the system headers.
#include "Dealcore/ZwConstants.h"

#include <boost/format.hpp>

#include "Dealcore/base/data/center/CoreAccess.h"
#include "Dealcore/base/data/rules/RecordStates.h"
#include "Dealcore/base/task/TaskImp.h"
#include "Dealcore/base/task/trade/CCommonTradeFunc.h"
#include "Dealcore/base/task/trade/CancelWatch.h"
#include "recstore/RecordCodes.h"
#include "recstore/RecordConstants.h"
#include "toolbox/Clock.h"
#include "toolbox/LogCenter.h"
#include "toolbox/NumberFormat.h"

namespace zavodurez {

namespace {

const int kMsPerSecond = 1000;

// Compact number text keeps the times readable in the log lines, where an unset time shows up as
// whatever number INVALID_DOUBLE is.
std::string timeText(double value) { return utils::formatDoubleNumber(value, utils::FORMAT_NUMBER_COMPACT); }

}  // namespace

double tradeGatewayNow() {
    boost::shared_ptr<IPrimitive> gateway = coreGateway();
    return static_cast<double>(gateway ? gateway->getCurrentTime() : utils::currentSeconds());
}

// The wait is what is left of the interval, so an order met late is not given a full one. With an
// interval of 10, an order time of 1000 and a clock at 1004, 6 seconds remain; at 1020 the result
// is -10 and tradeTimerMs raises it to its minimum.
int firstCancelCheckMs(const COrderInfo& order) {
    return tradeTimerMs(order.m_dCancelInterval + order.m_dOrderTime - tradeGatewayNow());
}

std::string cancelWatchLine(const COrderInfo& order, const char* what) {
    return (boost::format("[%1%] m_dCompleteTime = %2%, m_dCancelTime = %3%, %4%.") % order.getKey() %
            timeText(order.m_dCompleteTime) % timeText(order.m_dCancelTime) % what)
        .str();
}

std::string cancelCheckLine(const COrderInfo& order, const char* what) {
    return (boost::format("[%1%] m_dCompleteTime = %2%, m_dCancelTime = %3%, m_dOrderTime = %4$.2f, "
                          "m_dCancelInterval = %5$.2f, %6%.") %
            order.getKey() % timeText(order.m_dCompleteTime) % timeText(order.m_dCancelTime) % order.m_dOrderTime %
            order.m_dCancelInterval % what)
        .str();
}

// A later refusal of the same order replaces the earlier id, so only the latest one is masked.
void CancelErrorMemo::note(const std::string& orderKey, int errorId) { m_errors[orderKey] = errorId; }

// With 5 noted for the key, a record carrying 5 reads as ORDER_ERROR_NONE, while a record carrying
// 7 still reports 7.
int CancelErrorMemo::orderError(const COrderInfo& order) const {
    if (order.m_nErrorID == ORDER_ERROR_NONE) return ORDER_ERROR_NONE;
    auto it = m_errors.find(order.getKey());
    return it != m_errors.end() && it->second == order.m_nErrorID ? static_cast<int>(ORDER_ERROR_NONE)
                                                                    : order.m_nErrorID;
}

void CancelWatch::arm(const boost::shared_ptr<TaskImp>& task, const COrderInfoPtr& order, const char* function) {
    m_owner.logCancelWatch(utils::LOG_LEVEL_INFO, function, order, cancelWatchLine(*order, "about to cancel"));
    // The entry is never removed, so the key alone keeps later pushes from starting a second chain
    // of checks.
    m_watched[order->getKey()] = order;
    m_owner.armCancelCheck(task, order, firstCancelCheckMs(*order));
}

void CancelWatch::watch(const boost::shared_ptr<TaskImp>& task, const COrderInfoPtr& order, const char* function) {
    // An order that is already watched also falls through to the "NOT about to cancel" line; its
    // running check is not affected.
    if (!orderCompleted(*order) && order->m_dCancelTime == INVALID_DOUBLE && !m_watched.count(order->getKey())) {
        arm(task, order, function);
        return;
    }
    m_owner.logCancelWatch(utils::LOG_LEVEL_INFO, function, order, cancelWatchLine(*order, "NOT about to cancel"));
}

void CancelWatch::takeUp(const boost::shared_ptr<TaskImp>& task, const COrderInfoPtr& order, const char* function) {
    // The cancel time is left out of the test here, unlike in watch().
    if (!orderCompleted(*order) && !m_watched.count(order->getKey())) arm(task, order, function);
}

void CancelWatch::check(const boost::shared_ptr<TaskImp>& task, const COrderInfoPtr& order,
                        const CCodeOrderParam* param, const OrderMap& orders,
                        const boost::shared_ptr<CPriceData>& price, const char* function) {
    // An ended order arms no further timer, which is how its chain of checks stops.
    if (orderCompleted(*order)) {
        m_owner.logCancelWatch(utils::LOG_LEVEL_INFO, function, order, cancelCheckLine(*order, "already ended"));
        return;
    }
    if (param && price && CCommonTradeFunc::shouldCancelOrder(order, *param, orders, price, task)) {
        m_owner.logCancelWatch(utils::LOG_LEVEL_INFO, function, order, cancelCheckLine(*order, "cancel"));
        // No timer is armed after sending: the chain goes on only if answered() receives a
        // refusal.
        m_owner.sendCancel(task, order);
        return;
    }
    m_owner.logCancelWatch(utils::LOG_LEVEL_INFO, function, order, cancelCheckLine(*order, "NOT cancel"));
    // Later checks run a full interval from now; only the first is measured from the order time.
    m_owner.armCancelCheck(task, order, tradeTimerMs(order->m_dCancelInterval));
}

void CancelWatch::answered(const boost::shared_ptr<TaskImp>& task, const COrderInfoPtr& sentFor,
                           const IDataPtr& data, const utils::YVError& error, const char* function) {
    // The cast gives an empty pointer both for missing data and for a record of another type.
    COrderInfoPtr order = boost::dynamic_pointer_cast<COrderInfo>(data);
    // Without the order a refused cancel would end the order's watch instead of retrying.
    if (!order) order = sentFor;
    if (!order || !order->m_zwTag) {
        m_owner.logCancelWatch(utils::LOG_LEVEL_ERROR, function, COrderInfoPtr(), "order is NULL");
        return;
    }
    // An accepted cancel needs no further check, so the watch of this order ends here.
    if (error.isSuccess()) return;
    // Noted under the order's key so that orderError() can tell this id from an error of the order
    // itself.
    m_errors.note(order->getKey(), error.errorID());
    const int delay = cancelRetrySeconds(order->m_dCancelInterval, order->m_nCancelCount);
    m_owner.logCancelWatch(utils::LOG_LEVEL_INFO, function, order,
                           (boost::format("[%1%] cancel error, retry after %2% seconds : %3%.") % order->getKey() %
                            delay % error.errorMsg())
                               .str());
    // The retry delay is in seconds and is turned into milliseconds here, without going through
    // tradeTimerMs.
    m_owner.armCancelCheck(task, order, delay * kMsPerSecond);
}

}  // namespace zavodurez
