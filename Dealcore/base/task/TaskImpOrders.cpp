// The task's order road: checks, stamping, registration, the gateway's answer and the
// per-account push subscriptions.
// First: a constant of it shares its name with a macro of the system headers.
#include "Dealcore/ZwConstants.h"

#include <boost/asio/post.hpp>
#include <boost/format.hpp>
#include <boost/make_shared.hpp>

#include "Dealcore/DebugCategories.h"
#include "Dealcore/base/data/center/CoreAccess.h"
#include "Dealcore/base/data/center/IPrimitive.h"
#include "Dealcore/base/data/rules/DoubleCompare.h"
#include "Dealcore/base/task/TaskImp.h"
#include "recstore/RecordConstants.h"
#include "recstore/records/CCancelError.h"
#include "recstore/records/CDealDetail.h"
#include "recstore/records/CInstrumentDetail.h"
#include "recstore/records/COrderError.h"
#include "toolbox/Clock.h"
#include "toolbox/LogCenter.h"

namespace zavodurez {

namespace {

// A script's order waits this long at most on the pause gate.
const int kPauseWaitMs = 24 * 60 * 60 * 1000;

bool isComplete(const COrderInfo& order) { return isGreaterThan(order.m_dCompleteTime, 0.0); }

std::string accountId(const COrderInfoPtr& order) {
    return order->m_accountInfo ? order->m_accountInfo->m_strAccountId : std::string();
}

// An unset figure of a new order counts as none yet: unset completion would read as complete.
void clearUnsetFigures(COrderInfo& order) {
    if (order.m_dCompleteTime == INVALID_DOUBLE) order.m_dCompleteTime = 0.0;
    if (order.m_nBusinessNum == INVALID_INT) order.m_nBusinessNum = 0;
    if (order.m_nDealNum == INVALID_INT) order.m_nDealNum = 0;
    if (order.m_nCancelCount == INVALID_INT) order.m_nCancelCount = 0;
    if (order.m_nErrorID == INVALID_INT) order.m_nErrorID = ORDER_ERROR_NONE;
}

void copyResponseIds(const OrderResp& answer, COrderTag& tag) {
    tag.m_nRespId1 = answer.m_nRespId1;
    tag.m_nRespId2 = answer.m_nRespId2;
    tag.m_nRespId3 = answer.m_nRespId3;
    tag.m_strOrderRef = answer.m_strOrderRef;
}

}  // namespace

double TaskImp::gatewaySeconds() {
    boost::shared_ptr<IPrimitive> gateway = coreGateway();
    return static_cast<double>(gateway ? gateway->getCurrentTime() : utils::currentSeconds());
}

bool TaskImp::holdsLogic() const {
    boost::lock_guard<boost::recursive_mutex> lock(m_taskMutex);
    return static_cast<bool>(m_taskLogicPtr);
}

void TaskImp::refuseOrder(const COrderInfoPtr& order, int errorId, const std::string& text) {
    boost::lock_guard<boost::recursive_mutex> lock(m_taskMutex);
    order->m_dCompleteTime = gatewaySeconds();
    order->m_nErrorID = errorId;
    order->m_strErrorMsg = text;
}

void TaskImp::stampOrder(const COrderInfoPtr& order, bool freshBrokerTag) {
    boost::shared_ptr<IPrimitive> gateway = coreGateway();
    clearUnsetFigures(*order);
    order->m_dOrderTime = gatewaySeconds();
    if (freshBrokerTag || !order->m_orderTag) order->m_orderTag = boost::make_shared<COrderTag>();
    if (!order->m_zwTag || order->m_zwTag->m_eTradePlatform != TRADE_PLATFORM_SCRIPT) {
        CZwOrderTagPtr tag;
        if (m_taskDetail->m_zwTag) tag = boost::dynamic_pointer_cast<CZwOrderTag>(m_taskDetail->m_zwTag->copy());
        if (!tag) tag = boost::make_shared<CZwOrderTag>();
        if (gateway) {
            tag->m_strSessionTag = gateway->getSessionTag(order->m_accountInfo);
            tag->m_strLocalInfo = gateway->getTaskLocalInfo(std::make_pair(tag->m_nGroupID, m_taskDetail->m_nTaskId));
        }
        order->m_zwTag = tag;
    }
    const int64_t requestId = gateway ? gateway->getRequestId(order->m_accountInfo) : 0;
    order->m_zwTag->m_nRequestID = static_cast<int>(static_cast<uint32_t>(static_cast<uint64_t>(requestId)));
    order->m_zwTag->m_eOperationType = order->m_eOperationType;
    order->m_zwTag->m_strOrderExtra = order->m_strOrderExtra;
}

void TaskImp::registerOrder(const COrderInfoPtr& order) {
    m_taskDetail->m_orders.push_back(order);
    saveOrder(order);
    subscribe(order, -1);
}

void TaskImp::order_async(COrderInfoPtr order, ResultCallback callback) {
    const double start = utils::clockMSec();
    boost::shared_ptr<TaskImp> me = self();
    auto handBack = [me, callback](IDataPtr data, utils::YVError error) {
        if (callback)
            boost::asio::post(*me->m_strand, [me, callback, data, error]() { me->doOnOrderCallback(callback, data, error); });
    };
    if (!order) {
        handBack(IDataPtr(), utils::YVError(ORDER_ERROR_GENERAL));
        YV_DBGLOGF(DBG_TASK_ORDER, "[order] fail 1 : null orderInfoPtr");
        return;
    }
    auto refuse = [&](int id, const std::string& text, const char* step) {
        refuseOrder(order, id, text);
        YV_DBGLOG(DBG_TASK_ORDER, boost::format("[order] %1% : order = %2%, msg = %3%") % step % order->toString() %
                                      order->m_strErrorMsg);
        handBack(order, utils::YVError(order->m_nErrorID, order->m_strErrorMsg));
    };
    if (taskStatus(*m_taskDetail) != TASK_STATUS_RUNNING)
        return refuse(ORDER_ERROR_TASK_REFUSED, "任务状态非运行中, 委托失败", "fail 2");
    if (order->m_eOperationType == OPT_NONE) return refuse(ORDER_ERROR_TASK_REFUSED, "错误的下单操作类型!", "fail 3");
    DataCenterPtr dc = coreDataCenter();
    CAccountDataPtr store = dc ? dc->getAccount(genAccountKey(order->m_accountInfo)) : CAccountDataPtr();
    if (!store) return refuse(ORDER_ERROR_NO_ACCOUNT_DATA, "账号" + accountId(order) + "数据无效!", "fail 4");
    if (!store->initialized())
        return refuse(ORDER_ERROR_ACCOUNT_NOT_READY, "账号" + accountId(order) + "尚未初始化!", "fail 5");
    {
        boost::lock_guard<boost::recursive_mutex> lock(m_taskMutex);
        if (taskStatus(*m_taskDetail) != TASK_STATUS_RUNNING)
            return refuse(ORDER_ERROR_STATE_FORBIDS, "当前状态不能下单!", "fail 6");
        stampOrder(order, true);
        if (brokerTypeOf(order->m_accountInfo) == BROKER_TYPE_HGT) {
            DataCenter::InstrumentPtr instrument = dc->getInstrument(order->m_strExchangeId, order->m_strInstrumentId);
            if (instrument && order->m_nOffsetFlag == OFFSET_CLOSE &&
                order->m_nOrderNum < instrument->m_nVolumeMultiple)
                order->m_eBrokerPriceType = BROKER_PRICE_HGT_ODD_CLOSE;
            else
                order->m_eBrokerPriceType =
                    store->getExchangeStatus(order->m_strExchangeId, order->m_strInstrumentId) == EXCHANGE_CONTINUOUS
                        ? BROKER_PRICE_HGT_CONTINUOUS
                        : BROKER_PRICE_HGT_OTHER;
        }
        registerOrder(order);
    }
    YV_DBGLOG(DBG_TASK_ORDER, boost::format("[order] success : (order time = %1$.2f msec) order = %2%") %
                                  (utils::clockMSec() - start) % order->toString());
    boost::shared_ptr<IPrimitive> gateway = coreGateway();
    if (!gateway) {
        YV_LOG_ERROR(boost::format("%1% order: no gateway, order not sent") % logTag());
        return;
    }
    gateway->order(order->m_accountInfo, order,
                   [me, order, callback](utils::YVError error, IDataPtr response) {
                       me->onOrderCallback(error, response, order, callback);
                   },
                   false, false);
}

void TaskImp::onOrderCallback(const utils::YVError& error, IDataPtr response, COrderInfoPtr order,
                              ResultCallback callback) {
    boost::shared_ptr<TaskImp> me = self();
    auto handBack = [me, callback](IDataPtr data, utils::YVError result) {
        if (callback)
            boost::asio::post(*me->m_strand,
                              [me, callback, data, result]() { me->doOnOrderCallback(callback, data, result); });
    };
    if (!error.isSuccess()) {
        utils::YVError written;
        {
            boost::lock_guard<boost::recursive_mutex> lock(m_taskMutex);
            order->m_nErrorID = error.errorID();
            order->m_strErrorMsg = error.errorMsg();
            if (error.errorID() == ORDER_ERROR_GATEWAY_COMPLETE) order->m_dCompleteTime = gatewaySeconds();
            written = utils::YVError(order->m_nErrorID, order->m_strErrorMsg);
        }
        handBack(order, written);
        return;
    }
    OrderRespPtr answer = boost::dynamic_pointer_cast<OrderResp>(response);
    if (!answer || !answer->m_bSuccess) {
        utils::YVError written;
        {
            boost::lock_guard<boost::recursive_mutex> lock(m_taskMutex);
            if (!isComplete(*order)) {
                order->m_nErrorID = answer ? ORDER_ERROR_BAD_RESPONSE : ORDER_ERROR_NO_RESPONSE;
                order->m_strErrorMsg = answer ? "委托数据响应异常!" : "委托无数据响应!";
            }
            written = utils::YVError(order->m_nErrorID, order->m_strErrorMsg);
        }
        handBack(order, written);
        return;
    }
    ++m_nRequestCount;
    boost::lock_guard<boost::recursive_mutex> lock(m_taskMutex);
    copyResponseIds(*answer, *order->m_orderTag);
    if (fillOrderResponseTime(order)) {
        doOrderSuccess(order, -1);
        handBack(order, utils::YVError());
    }
}

void TaskImp::doOnOrderCallback(ResultCallback callback, IDataPtr data, const utils::YVError& error) {
    if (callback && holdsLogic()) callback(data, error);
}

int TaskImp::order(COrderInfoPtr order) {
    if (!order) {
        YV_DBGLOGF(DBG_TASK_ORDER, "[order] fail 1 : null orderInfoPtr");
        return -1;
    }
    OrderWaiterPtr gate = pauseGate();
    if (gate && taskStatus(*m_taskDetail) == TASK_STATUS_PAUSED) {
        CTaskDetailPtr task = m_taskDetail;
        gate->waitWhile(kPauseWaitMs, [task]() { return taskStatus(*task) == TASK_STATUS_PAUSED; });
    }
    auto refuse = [&](int id, const std::string& text, const char* step) {
        refuseOrder(order, id, text);
        YV_DBGLOG(DBG_TASK_ORDER, boost::format("[order] %1% : order = %2%, msg = %3%") % step % order->toString() %
                                      order->m_strErrorMsg);
        return -1;
    };
    if (order->m_eOperationType == OPT_NONE) return refuse(ORDER_ERROR_TASK_REFUSED, "错误的下单操作类型!", "fail 2");
    DataCenterPtr dc = coreDataCenter();
    CAccountDataPtr store = dc ? dc->getAccount(genAccountKey(order->m_accountInfo)) : CAccountDataPtr();
    if (!store) return refuse(ORDER_ERROR_NO_ACCOUNT_DATA, "账号 [" + accountId(order) + "] 无有效数据!", "fail 3");
    if (!store->initialized())
        return refuse(ORDER_ERROR_ACCOUNT_NOT_READY, "账号 [" + accountId(order) + "] 尚未初始化!", "fail 4");
    {
        boost::lock_guard<boost::recursive_mutex> lock(m_taskMutex);
        if (taskStatus(*m_taskDetail) != TASK_STATUS_RUNNING)
            return refuse(ORDER_ERROR_STATE_FORBIDS, "当前状态不能下单!", "fail 5");
        stampOrder(order, false);
        registerOrder(order);
    }
    boost::shared_ptr<IPrimitive> gateway = coreGateway();
    if (!gateway) {
        YV_LOG_ERROR(boost::format("%1% order: no gateway, order not sent") % logTag());
        return -1;
    }
    IDataPtr response;
    utils::YVError error;
    const double start = utils::clockMSec();
    gateway->order_sync(order->m_accountInfo, order, response, &error);
    const double elapsed = utils::clockMSec() - start;
    auto fail = [&](const char* step, const std::string& text) {
        YV_DBGLOG(DBG_TASK_ORDER, boost::format("[order] %1% : (order time = %2$.2f msec) order = %3%, msg = %4%") %
                                      step % elapsed % order->toString() % text);
        return -1;
    };
    if (!error.isSuccess()) {
        {
            boost::lock_guard<boost::recursive_mutex> lock(m_taskMutex);
            order->m_nErrorID = error.errorID();
            order->m_strErrorMsg = error.errorMsg();
            if (error.errorID() == ORDER_ERROR_GATEWAY_COMPLETE) order->m_dCompleteTime = gatewaySeconds();
        }
        return fail("fail 6", error.errorMsg());
    }
    OrderRespPtr answer = boost::dynamic_pointer_cast<OrderResp>(response);
    if (!answer || !answer->m_bSuccess) {
        const std::string text = answer ? "委托数据响应异常!" : "委托无数据响应!";
        {
            boost::lock_guard<boost::recursive_mutex> lock(m_taskMutex);
            if (!isComplete(*order)) {
                order->m_nErrorID = answer ? ORDER_ERROR_BAD_RESPONSE : ORDER_ERROR_NO_RESPONSE;
                order->m_strErrorMsg = text;
            }
        }
        return fail(answer ? "fail 8" : "fail 7", text);
    }
    const int number = ++m_nRequestCount;
    boost::lock_guard<boost::recursive_mutex> lock(m_taskMutex);
    copyResponseIds(*answer, *order->m_orderTag);
    const bool first = fillOrderResponseTime(order);
    if (first) doOrderSuccess(order, number);
    YV_DBGLOG(DBG_TASK_ORDER, boost::format("[order] %1% : (order time = %2$.2f msec) order = %3%, ret = %4%") %
                                  (first ? "success 1" : "success 2") % elapsed % order->toString() % number);
    return number;
}

COrderInfoPtr TaskImp::wbrnOrder(const COrderInfoPtr& order, utils::YVError& error) {
    BaseTaskLogicPtr logic = getTaskLogic();
    if (!logic) {
        error = utils::YVError(ORDER_ERROR_GENERAL, "m_taskLogicPtr is NULL");
        return COrderInfoPtr();
    }
    return logic->wbrnOrder(order, error);
}

bool TaskImp::fillOrderResponseTime(COrderInfoPtr order) {
    if (order->m_dResponseTime != INVALID_DOUBLE || !order->m_orderTag) return false;
    const COrderTag& tag = *order->m_orderTag;
    bool identified = false;
    switch (brokerTypeOf(order->m_accountInfo)) {
        case BROKER_TYPE_FUTURE:
            identified = tag.m_nRespId1 != INVALID_INT && tag.m_nRespId2 != INVALID_INT &&
                         tag.m_nRespId3 != INVALID_INT && !tag.m_strOrderRef.empty();
            break;
        case BROKER_TYPE_STOCK:
        case BROKER_TYPE_CREDIT: identified = !tag.m_strOrderRef.empty(); break;
        default: break;
    }
    if (!identified) return false;
    order->m_dResponseTime = utils::clock();
    return true;
}

// The point at which an order's broker identification is first complete; nothing is due here.
void TaskImp::doOrderSuccess(COrderInfoPtr order, int requestId) {
    (void)order;
    (void)requestId;
}

void TaskImp::postToStrand(void (TaskImp::*handler)(const IDataPtr&), const IDataPtr& data) {
    boost::shared_ptr<TaskImp> me = self();
    boost::asio::post(*m_strand, [me, handler, data]() { ((*me).*handler)(data); });
}

void TaskImp::subscribe(COrderInfoPtr order, int requestId) {
    (void)requestId;
    if (!order || !order->m_zwTag || !order->m_accountInfo) return;
    boost::lock_guard<boost::recursive_mutex> lock(m_taskMutex);
    m_orderMap.insert(std::make_pair(order->m_zwTag->getKey(), order));
    DataCenterPtr dc = coreDataCenter();
    if (!dc) return;
    const std::string accountKey = genAccountKey(order->m_accountInfo);
    boost::weak_ptr<TaskImp> weak = self();
    struct Kind {
        SubscriptionMap* subs;
        int typeId;
        void (TaskImp::*handler)(const IDataPtr&);
    };
    const Kind kinds[] = {{&m_orderSubs, COrderDetail::TYPE_ID, &TaskImp::onOrder},
                          {&m_orderErrorSubs, COrderError::TYPE_ID, &TaskImp::onOrderError},
                          {&m_cancelErrorSubs, CCancelError::TYPE_ID, &TaskImp::onCancelError},
                          {&m_dealSubs, CDealDetail::TYPE_ID, &TaskImp::onDeal}};
    for (const Kind& kind : kinds) {
        if (kind.subs->count(accountKey)) continue;
        void (TaskImp::*handler)(const IDataPtr&) = kind.handler;
        // Weak: the handle lives in the task, so the callback must not keep the task alive.
        SubRequestPtr handle = dc->subscribe(accountKey, kind.typeId, "", [weak, handler](const IDataPtr& data) {
            boost::shared_ptr<TaskImp> me = weak.lock();
            if (me) me->postToStrand(handler, data);
        });
        if (handle) (*kind.subs)[accountKey] = handle;
    }
}

void TaskImp::unsubscribe(COrderInfoPtr order) {
    if (!order || !order->m_zwTag || !order->m_accountInfo) return;
    boost::lock_guard<boost::recursive_mutex> lock(m_taskMutex);
    for (const auto& entry : m_orderMap) {
        if (!entry.second) continue;
        if (!isComplete(*entry.second) || entry.second->m_nDealNum < entry.second->m_nBusinessNum) return;
    }
    m_orderSubs.clear();
    m_orderErrorSubs.clear();
    m_cancelErrorSubs.clear();
    m_dealSubs.clear();
}

}  // namespace zavodurez
