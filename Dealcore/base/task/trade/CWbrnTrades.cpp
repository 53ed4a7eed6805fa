#include "Dealcore/base/task/trade/CWbrnTrades.h"

#include <cmath>
#include <functional>

#include <boost/asio/post.hpp>
#include <boost/format.hpp>

#include "Dealcore/base/data/rules/DoubleCompare.h"
#include "Dealcore/base/task/TaskImp.h"
#include "Dealcore/base/task/trade/CCommonTradeFunc.h"
#include "recstore/RecordCodes.h"
#include "recstore/RecordConstants.h"
#include "toolbox/LogCenter.h"

namespace zavodurez {

namespace {

const char* const kOrdinaryInit = "zavodurez::CWbrnOrdinaryTrade::init";
const char* const kOrdinaryOnOrderInfo = "zavodurez::CWbrnOrdinaryTrade::onOrderInfo";
const char* const kBatchInit = "zavodurez::CWbrnBatchTrade::init";
const char* const kBatchOnOrderInfo = "zavodurez::CWbrnBatchTrade::onOrderInfo";

// The order as the task holds it now, with its key; empty for another record.
COrderInfoPtr snapshotOf(const boost::shared_ptr<TaskImp>& task, const IDataPtr& data, std::string& key) {
    COrderInfoPtr order = boost::dynamic_pointer_cast<COrderInfo>(data);
    COrderInfoPtr copy;
    task->readOrder(order, [&](const COrderInfoPtr& held) {
        copy = boost::dynamic_pointer_cast<COrderInfo>(held->copy());
        if (copy) key = copy->getKey();
    });
    return copy;
}

// Order information reaches the handler by a post, so that it never runs inside the task's
// mutex: the logic's mutex is always taken first.
void followOrderInfo(const boost::shared_ptr<TaskImp>& task, const std::function<void(const IDataPtr&)>& handler) {
    TaskStrandPtr strand = task->getStrand();
    task->subscribe(COrderInfo::TYPE_ID, [handler, strand](const IDataPtr& data) {
        boost::asio::post(*strand, [handler, data]() { handler(data); });
    });
}

bool isLive(const COrderInfo& order) { return std::fabs(order.m_dCompleteTime) <= PRICE_TOLERANCE; }

}  // namespace

// --- CWbrnOrdinaryTrade ---

CWbrnOrdinaryTrade::CWbrnOrdinaryTrade()
    : CTrade(TRADE_KIND_WBRN_ORDINARY, CCodeOrderParam::TYPE_ID),
      m_mutex(kTradeLogicLockRank, "CWbrnOrdinaryTrade::m_mutex"),
      m_bSubscribed(false) {}

COrderInfoPtr CWbrnOrdinaryTrade::prepareOrder(const COrderInfoPtr& order) { return prepareScriptOrder(order); }

OrderMap CWbrnOrdinaryTrade::orders() const {
    std::lock_guard<utils::RankedMutex> lock(m_mutex);
    return m_mapOrders;
}

void CWbrnOrdinaryTrade::init(IDataPtr param) {
    boost::shared_ptr<TaskImp> task = lockTask(kOrdinaryInit);
    if (!task) return;
    std::lock_guard<utils::RankedMutex> lock(m_mutex);
    m_paramPtr = boost::dynamic_pointer_cast<CCodeOrderParam>(param);
    if (!m_paramPtr || !m_paramPtr->m_account) {
        refuseParam(task, kOrdinaryInit, false);
        return;
    }
    if (m_mapOrders.empty()) {
        for (const COrderInfoPtr& order : task->getOrders()) {
            std::string key;
            if (COrderInfoPtr copy = snapshotOf(task, order, key)) m_mapOrders.insert(std::make_pair(key, copy));
        }
    }
    if (sumBusinessNum(m_mapOrders) >= m_paramPtr->m_nNum) {
        task->setCompleted(false, "");
        return;
    }
    if (m_bSubscribed) return;
    m_bSubscribed = true;
    boost::shared_ptr<CWbrnOrdinaryTrade> self = shared_from_this();
    followOrderInfo(task, [self](const IDataPtr& data) { self->onOrderInfo(data); });
}

void CWbrnOrdinaryTrade::onOrderInfo(const IDataPtr& data) {
    std::lock_guard<utils::RankedMutex> lock(m_mutex);
    boost::shared_ptr<TaskImp> task = lockTask(kOrdinaryOnOrderInfo);
    if (!task) return;
    std::string key;
    COrderInfoPtr order = snapshotOf(task, data, key);
    if (!order || !order->m_zwTag) return;
    m_mapOrders[key] = order;
    // Without parameters there is no target; init has stopped the task already.
    if (!m_paramPtr) return;
    if (sumBusinessNum(m_mapOrders) >= m_paramPtr->m_nNum) {
        task->setCompleted(false, "");
        return;
    }
    const std::string message = order->m_strErrorMsg;
    for (const auto& entry : m_mapOrders) {
        if (isLive(*entry.second)) {
            if (!message.empty()) task->reportRunningStatus(message);
            return;
        }
    }
    // Every order ended below the target: said, not ended; the script may order again.
    task->reportRunningStatus("所报委托已全部终止");
}

// --- CWbrnBatchTrade ---

CWbrnBatchTrade::CWbrnBatchTrade()
    : CTrade(TRADE_KIND_WBRN_BATCH, CCodeOrderParamList::TYPE_ID),
      m_mutex(kTradeLogicLockRank, "CWbrnBatchTrade::m_mutex"),
      m_nUnfinishedCount(0),
      m_bSubscribed(false) {}

COrderInfoPtr CWbrnBatchTrade::prepareOrder(const COrderInfoPtr& order) { return prepareScriptOrder(order); }

std::string CWbrnBatchTrade::instrumentKey(const CCodeOrderParam& entry) {
    return (entry.m_account ? entry.m_account->m_strAccountId : std::string()) + entry.exchangeId() +
           entry.instrumentId();
}

std::string CWbrnBatchTrade::instrumentKey(const COrderInfo& order) {
    return (order.m_accountInfo ? order.m_accountInfo->m_strAccountId : std::string()) + order.m_strExchangeId +
           order.m_strInstrumentId;
}

int CWbrnBatchTrade::unfinishedCount() const {
    std::lock_guard<utils::RankedMutex> lock(m_mutex);
    return m_nUnfinishedCount;
}

int CWbrnBatchTrade::instrumentStatus(const std::string& key) const {
    std::lock_guard<utils::RankedMutex> lock(m_mutex);
    auto it = m_mapOrderStatus.find(key);
    return it == m_mapOrderStatus.end() ? INVALID_INT : it->second;
}

int CWbrnBatchTrade::dealtVolume(const std::string& key) const {
    auto it = m_mapOrders.find(key);
    return it == m_mapOrders.end() ? 0 : sumBusinessNum(it->second);
}

void CWbrnBatchTrade::init(IDataPtr param) {
    boost::shared_ptr<TaskImp> task = lockTask(kBatchInit);
    if (!task) return;
    CCommonTradeFunc::initErrors();
    std::lock_guard<utils::RankedMutex> lock(m_mutex);
    m_paramListPtr = boost::dynamic_pointer_cast<CCodeOrderParamList>(param);
    if (!m_paramListPtr) {
        refuseParam(task, kBatchInit, false);
        return;
    }
    for (const CCodeOrderParamPtr& entry : m_paramListPtr->m_params) {
        if (!entry || !entry->m_account) {
            task->setCompleted(true, "运行参数出错, 账户为空");
            return;
        }
    }
    if (m_mapOrders.empty()) {
        for (const COrderInfoPtr& order : task->getOrders()) {
            std::string key;
            COrderInfoPtr copy = snapshotOf(task, order, key);
            if (copy && copy->m_accountInfo && copy->m_zwTag)
                m_mapOrders[instrumentKey(*copy)].insert(std::make_pair(key, copy));
        }
    }
    for (const CCodeOrderParamPtr& entry : m_paramListPtr->m_params)
        m_mapParams.insert(std::make_pair(instrumentKey(*entry), *entry));
    // Counted afresh: a resumed task runs init again over the same instruments.
    m_nUnfinishedCount = 0;
    for (const auto& entry : m_mapParams) {
        m_mapOrders[entry.first];
        if (dealtVolume(entry.first) >= entry.second.m_nNum) {
            m_mapOrderStatus[entry.first] = WBRN_REACHED;
        } else {
            m_mapOrderStatus[entry.first] = WBRN_PENDING;
            ++m_nUnfinishedCount;
        }
    }
    // A basket without instruments has nothing to follow: it ends (once no order runs).
    if (m_mapParams.empty()) task->setCompleted(false, "");
    if (m_bSubscribed) return;
    m_bSubscribed = true;
    boost::shared_ptr<CWbrnBatchTrade> self = shared_from_this();
    followOrderInfo(task, [self](const IDataPtr& data) { self->onOrderInfo(data); });
}

void CWbrnBatchTrade::onOrderInfo(const IDataPtr& data) {
    std::lock_guard<utils::RankedMutex> lock(m_mutex);
    boost::shared_ptr<TaskImp> task = lockTask(kBatchOnOrderInfo);
    if (!task) return;
    std::string orderKey;
    COrderInfoPtr order = snapshotOf(task, data, orderKey);
    if (!order || !order->m_accountInfo) {
        logLine(utils::LOG_LEVEL_ERROR, kBatchOnOrderInfo,
                (boost::format("%1% %2%") % taskLogTag() % "orderInfo is NULL").str());
        return;
    }
    const std::string key = instrumentKey(*order);
    auto param = m_mapParams.find(key);
    if (param == m_mapParams.end()) {
        logLine(utils::LOG_LEVEL_ERROR, kBatchOnOrderInfo,
                (boost::format("%1% %2%") % taskLogTag() %
                 (boost::format("can't find orderInfo, key = %1%, param size = %2%") % key % m_mapParams.size()))
                    .str());
        // The empty basket asks again: its first request may have met running orders.
        if (m_mapParams.empty()) task->setCompleted(false, "");
        return;
    }
    m_mapOrders[key][orderKey] = order;
    int& status = m_mapOrderStatus[key];
    if (dealtVolume(key) >= param->second.m_nNum) {
        if (status == WBRN_PENDING) --m_nUnfinishedCount;
        status = WBRN_REACHED;
    } else {
        const int errorId = order->m_nErrorID;
        if (errorId == ORDER_ERROR_NONE || !CCommonTradeFunc::isFatalError(order->m_accountInfo->m_nPlatformId, errorId))
            return;
        if (status == WBRN_PENDING) --m_nUnfinishedCount;
        status = WBRN_FAILED;
    }
    endIfFinished(task);
}

void CWbrnBatchTrade::endIfFinished(const boost::shared_ptr<TaskImp>& task) {
    if (m_nUnfinishedCount > 0) return;
    for (const auto& entry : m_mapOrderStatus) {
        if (entry.second == WBRN_FAILED) {
            task->setCompleted(true, "任务结束, 部分委托异常");
            return;
        }
    }
    task->setCompleted(false, "");
}

}  // namespace zavodurez
