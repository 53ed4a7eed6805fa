// The time-interval trade: the plan text, the slice step with its wait band, the slice close
// on the order's feedback, the next-slice timer, and the restore of a reloaded task.
// First: a constant of it shares its name with a macro of the system headers.
#include "Dealcore/ZwConstants.h"

#include <algorithm>
#include <cmath>
#include <map>

#include <boost/algorithm/string/classification.hpp>
#include <boost/algorithm/string/split.hpp>
#include <boost/asio/post.hpp>
#include <boost/bind/bind.hpp>
#include <boost/format.hpp>
#include <boost/make_shared.hpp>

#include "Dealcore/base/data/center/CoreAccess.h"
#include "Dealcore/base/data/helpers/orders/COrderDetailHelper.h"
#include "Dealcore/base/data/helpers/DataHelper.h"
#include "Dealcore/base/data/rules/DoubleCompare.h"
#include "Dealcore/base/data/rules/ZwAccountHelper.h"
#include "Dealcore/base/task/BaseTask.h"
#include "Dealcore/base/task/TaskImp.h"
#include "Dealcore/base/task/trade/CCommonTradeFunc.h"
#include "Dealcore/base/task/trade/CTimeIntervalAlgorithmTrade.h"
#include "recstore/RecordCodes.h"
#include "recstore/RecordConstants.h"
#include "recstore/RecordEnums.h"
#include "toolbox/Clock.h"
#include "toolbox/DecimalText.h"
#include "toolbox/LogCenter.h"
#include "wirelay/RPCEngine.h"
#include "Dealcore/base/data/helpers/instruments/TradingUnits.h"

namespace zavodurez {

namespace {

const char* const kInit = "zavodurez::CTimeIntervalAlgorithmTrade::init";
const char* const kPriceParser = "zavodurez::CTimeIntervalAlgorithmTrade::getOrderPriceAndVolumeInterval";
const char* const kRatioParser = "zavodurez::CTimeIntervalAlgorithmTrade::getRatioAndTimeInterval";
const char* const kOnPriceData = "zavodurez::CTimeIntervalAlgorithmTrade::onPriceData";
const char* const kOnTimer = "zavodurez::CTimeIntervalAlgorithmTrade::onTimer";
const char* const kOnOrderInfo = "zavodurez::CTimeIntervalAlgorithmTrade::onOrderInfo";
const char* const kOnOrderCallback = "zavodurez::CTimeIntervalAlgorithmTrade::onOrderCallback";
const char* const kOnHandleNextOrder = "zavodurez::CTimeIntervalAlgorithmTrade::onHandleNextOrder";

// Tags of the plan text: four price bands, their four volume bands, the wait-band edges in
// percent and the three waits in seconds.
const int kFirstPriceBandTag = 6077;
const int kLastPriceBandTag = 6080;
const int kFirstVolumeBandTag = 6081;
const int kLastVolumeBandTag = 6084;
const int kRatioTag = 6086;
const int kFirstWaitTag = 6088;
const int kLastWaitTag = 6090;
// Has to match the two tag ranges above, each of which spans four tags. The plan reader compares
// the number of bands it has read with it.
const size_t kPlanBands = 4;
const char* const kItemSeparator = "\x01";
const char* const kTagSeparator = "=";
const char* const kRangeSeparator = "-";
const double kPercent = 100.0;
const int kInitQuoteWaitMs = 5;
const int kMsPerSecond = 1000;
// Entries of the wait-band step: two edges, three waits.
const size_t kWaitEdges = 2;
// One more than the edges: a wait below the first edge, one between the two and one from the
// second edge on.
const size_t kWaits = 3;

// The separator text is a set of characters, and neighbouring separators count as one. The result
// has at least one element, an empty text giving one empty part, so callers may read parts[0]
// without a size test.
std::vector<std::string> splitText(const std::string& text, const char* separator) {
    std::vector<std::string> parts;
    boost::algorithm::split(parts, text, boost::algorithm::is_any_of(separator), boost::algorithm::token_compress_on);
    return parts;
}

// "low-high" as two numbers; false when either part is missing or no number.
template <typename T, bool (*Parse)(const std::string&, T&)>
bool parseRange(const std::string& text, std::pair<T, T>& range) {
    // Because the dash separates the two numbers, a bound cannot carry a minus sign. Parts after
    // the second are ignored: "10-20-30" reads as 10 to 20. After a false return the range may be
    // half written and must not be used.
    const std::vector<std::string> parts = splitText(text, kRangeSeparator);
    return parts.size() >= 2 && Parse(parts[0], range.first) && Parse(parts[1], range.second);
}

// In seconds, from the gateway's clock or, without a gateway, from the local one. It serves the
// log lines only; no decision rests on it.
double gatewayNow() {
    boost::shared_ptr<IPrimitive> gateway = coreGateway();
    return static_cast<double>(gateway ? gateway->getCurrentTime() : utils::currentSeconds());
}

// "cmd <command> task [<group>-<task id>]" of the task's record.
std::string cmdText(const boost::shared_ptr<TaskImp>& task) {
    // A missing record or tag shows as 0 in the text, so the log line can be built in either case.
    const CTaskDetailPtr record = task->getTaskDetail();
    const CZwOrderTagPtr tag = record ? record->m_zwTag : CZwOrderTagPtr();
    return (boost::format("cmd %1% task [%2%-%3%]") % (tag ? tag->m_nCommandID : 0) % (tag ? tag->m_nGroupID : 0) %
            (record ? record->m_nTaskId : 0))
        .str();
}

// A copy of the task's order taken under the task's lock: the task updates its orders in place
// on the gateway's threads.
COrderInfoPtr snapshotOf(const boost::shared_ptr<TaskImp>& task, const COrderInfoPtr& order) {
    // Without a task there is no lock to read under, and the order is handed back itself. The same
    // happens when no copy came about, so the result is null only for a null order, but it is not
    // guaranteed to be a separate object.
    if (!task || !order) return order;
    COrderInfoPtr copy;
    task->readOrder(order, [&copy](const COrderInfoPtr& live) {
        copy = boost::dynamic_pointer_cast<COrderInfo>(live->copy());
    });
    return copy ? copy : order;
}

// A task without a record counts as not running, so nothing is sent for it.
bool isRunning(const boost::shared_ptr<TaskImp>& task) {
    const CTaskDetailPtr record = task->getTaskDetail();
    return record && taskStatus(*record) == TASK_STATUS_RUNNING;
}

}  // namespace

bool chooseSliceWait(double distance, double price, const std::vector<double>& ratios,
                     const std::vector<double>& waits, double& wait) {
    // An incomplete plan or a negative distance leaves wait as it was; the caller goes on with its
    // earlier value.
    if (ratios.size() < kWaitEdges || waits.size() < kWaits || !isGreaterOrEqual(distance, 0)) return false;
    const double first = ratios[0] * price;
    const double second = ratios[1] * price;
    if (isLessThan(distance, first))
        wait = waits[0];
    else if (isLessThan(distance, second))
        wait = waits[1];
    else
        wait = waits[2];
    return true;
}

// Both counters start at 0 and are therefore equal, which makes the first slice due at once.
// m_mutex covers the orders, the parameters and the slice that is out; m_sliceMutex covers the
// remaining volume, the counters and the pause flag. Code that needs both takes m_mutex first, and
// the slice mutex is not re-entrant.
CTimeIntervalAlgorithmTrade::CTimeIntervalAlgorithmTrade()
    : CTrade(TRADE_KIND_TIME_INTERVAL, CCodeOrderParam::TYPE_ID),
      m_mutex(kTradeLogicLockRank, "CTimeIntervalAlgorithmTrade::m_mutex"),
      m_dWaitTime(0.0),
      m_nOrderTimes(0),
      m_timerStrand(boost::make_shared<utils::Strand>(net::RPCEngine::instance()->getIOService())),
      m_nLastDealNum(0),
      m_nTimerTimes(0),
      m_nRemainNum(0),
      m_nSliceNum(0),
      m_nDealtNum(0),
      m_bPausing(false),
      m_bStarted(false),
      m_bTimerErrorLogged(false),
      m_random(std::random_device()()) {}

CTimeIntervalAlgorithmTrade::~CTimeIntervalAlgorithmTrade() {}

// Makes the drawn slice volumes repeatable. It takes the mutex under which getOrderVolume draws
// from the generator.
void CTimeIntervalAlgorithmTrade::seed(unsigned value) {
    std::unique_lock<std::shared_timed_mutex> lock(m_sliceMutex);
    m_random.seed(value);
}

// A negative rest is stored as 0. The value lasts only until restore or closeSlice works it out
// again from the target and the deals.
void CTimeIntervalAlgorithmTrade::setRemainNum(int remain) {
    std::unique_lock<std::shared_timed_mutex> lock(m_sliceMutex);
    m_nRemainNum = std::max(0, remain);
}

// The map is a copy, the orders in it are not: a slice just sent is the task's own object, which
// the task goes on updating.
OrderMap CTimeIntervalAlgorithmTrade::orders() const {
    std::lock_guard<utils::RankedMutex> lock(m_mutex);
    return m_mapOrders;
}

int CTimeIntervalAlgorithmTrade::remainNum() const {
    std::shared_lock<std::shared_timed_mutex> lock(m_sliceMutex);
    return m_nRemainNum;
}

// Counts slices sent, and after a reload also the restored order that is still working.
int CTimeIntervalAlgorithmTrade::orderTimes() const {
    std::shared_lock<std::shared_timed_mutex> lock(m_sliceMutex);
    return m_nOrderTimes;
}

double CTimeIntervalAlgorithmTrade::waitTime() const {
    std::lock_guard<utils::RankedMutex> lock(m_mutex);
    return m_dWaitTime;
}

// True from the send until closeSlice. It is false during the wait between two slices, although no
// slice is due then either.
bool CTimeIntervalAlgorithmTrade::sliceOut() const {
    std::lock_guard<utils::RankedMutex> lock(m_mutex);
    return static_cast<bool>(m_sliceOrder);
}

int CTimeIntervalAlgorithmTrade::dealtNum() const {
    std::lock_guard<utils::RankedMutex> lock(m_mutex);
    return m_nDealtNum;
}

// The two counters form the gate of the slice cycle. They start at 0 and 0, due; sending makes it
// 1 and 0, closed while the slice works and while the wait runs; the fired wait makes it 1 and 1,
// due again.
bool CTimeIntervalAlgorithmTrade::sliceDue() const {
    std::shared_lock<std::shared_timed_mutex> lock(m_sliceMutex);
    return m_nOrderTimes == m_nTimerTimes;
}

void CTimeIntervalAlgorithmTrade::logAt(int level, const char* function, const std::string& text) const {
    logLine(level, function,
            (boost::format("%1% %2% %3%") % taskLogTag() % (m_paramPtr ? paramLogTag(*m_paramPtr) : "[] []") % text)
                .str());
}

// Expects m_mutex to be held. On false the task has already been refused, so the caller only has
// to return.
bool CTimeIntervalAlgorithmTrade::checkParam(const boost::shared_ptr<TaskImp>& task, const char* function) {
    if (m_paramPtr && m_paramPtr->m_account) return true;
    refuseParam(task, function);
    return false;
}

// Turns the plan text into price and volume bands that belong together by position: the first
// price band, tag 6077, goes with the first volume band, tag 6081. The bands are appended to the
// members, so this may run only once per trade; init guards it with m_bStarted.
void CTimeIntervalAlgorithmTrade::getOrderPriceAndVolumeInterval(CCodeOrderParam param) {
    // A later item of a tag replaces an earlier one; the bands come out in tag order.
    std::map<int, std::string> byTag;
    // Items that are not exactly "tag=value" are passed over here without a message.
    for (const std::string& item : splitText(param.m_strAlgoParam, kItemSeparator)) {
        const std::vector<std::string> parts = splitText(item, kTagSeparator);
        int tag = 0;
        if (parts.size() == 2 && utils::parseDecimalInt(parts[0], tag)) byTag[tag] = parts[1];
    }
    // The map's order by tag, not the order in the text, decides the position of a band.
    for (const auto& entry : byTag) {
        if (entry.first >= kFirstPriceBandTag && entry.first <= kLastPriceBandTag) {
            std::pair<double, double> band;
            if (parseRange<double, utils::parseDecimalDouble>(entry.second, band)) m_vPriceInterval.push_back(band);
        } else if (entry.first >= kFirstVolumeBandTag && entry.first <= kLastVolumeBandTag) {
            std::pair<int, int> band;
            if (parseRange<int, utils::parseDecimalInt>(entry.second, band)) m_vVolumeInterval.push_back(band);
        }
    }
    // A wrong number of bands is logged but does not stop the task. A price that finds no complete
    // pair of bands then gets -1 from getOrderVolume, and the trade waits.
    if (m_vPriceInterval.size() != kPlanBands || m_vVolumeInterval.size() != kPlanBands)
        logAt(utils::LOG_LEVEL_ERROR, kPriceParser,
              "price interval or volume interval size are wrong, check ccodeorderparam...");
}

// Reads the same text for the wait edges and the waits. Both lists are used by position, and the
// waits keep their order in the text, so the text has to name the wait for the nearest band first.
// Like the band reader it appends and must run only once.
void CTimeIntervalAlgorithmTrade::getRatioAndTimeInterval(CCodeOrderParam param) {
    // In text order; the first item that does not read ends the reading, keeping what came before.
    for (const std::string& item : splitText(param.m_strAlgoParam, kItemSeparator)) {
        const std::vector<std::string> parts = splitText(item, kTagSeparator);
        int tag = 0;
        bool read = utils::parseDecimalInt(parts[0], tag);
        // The edges come as percent and are kept as fractions: "1-2" becomes 0.01 and 0.02, ready
        // to be multiplied by the order price.
        if (read && tag == kRatioTag) {
            std::pair<double, double> edges;
            read = parts.size() >= 2 && parseRange<double, utils::parseDecimalDouble>(parts[1], edges);
            if (read) {
                m_vRatio.push_back(edges.first / kPercent);
                m_vRatio.push_back(edges.second / kPercent);
            }
        } else if (read && tag >= kFirstWaitTag && tag <= kLastWaitTag) {
            double wait = 0;
            read = parts.size() >= 2 && utils::parseDecimalDouble(parts[1], wait);
            if (read) m_vTimeInterval.push_back(wait);
        }
        // Items of other tags need only a readable tag number to get past this point; their values
        // are left to the band reader.
        if (!read) {
            logAt(utils::LOG_LEVEL_ERROR, kRatioParser, "boost::algorithm::split error...");
            break;
        }
    }
    if (m_vRatio.empty() || m_vTimeInterval.empty())
        logAt(utils::LOG_LEVEL_ERROR, kRatioParser, "m_vRatio or time interval are null...");
}

// Draws the next slice and takes it off the remaining volume in the same step. The result is -1
// when the price lies in no band, 0 when nothing orderable is left, else the volume. A caller that
// gets a volume has to send it, because the deduction is corrected only when a slice closes.
int CTimeIntervalAlgorithmTrade::getOrderVolume(CCodeOrderParam param, double orderPrice) {
    std::unique_lock<std::shared_timed_mutex> lock(m_sliceMutex);
    size_t band = 0;
    // A band leaves out its lower bound and includes its upper one. With bands 5-10 and 10-15 a
    // price of 10 belongs to the first, so adjoining bands do not both claim it.
    while (band < m_vPriceInterval.size() && !(orderPrice - m_vPriceInterval[band].first > PRICE_TOLERANCE &&
                                               orderPrice - m_vPriceInterval[band].second <= PRICE_TOLERANCE))
        ++band;
    // A price band without its volume band holds no slice either.
    if (band >= m_vPriceInterval.size() || band >= m_vVolumeInterval.size()) return -1;
    const int low = m_vVolumeInterval[band].first;
    const int high = m_vVolumeInterval[band].second;
    // At least 1, because the volumes below are divided by it.
    const int unit = std::max(1, getTradeMinUnit(param.exchangeId(), param.instrumentId()));
    // Whole units only: a fixed band is rounded down to the unit (one unit at least).
    int units = 0;
    // With a unit of 100, a fixed band of 250 gives 2 units, and one of 50 still gives 1.
    if (low == high) {
        units = std::max(1, low / unit);
    } else {
        // The lower bound is rounded up and the upper one down, so that whole units stay inside
        // the band: 150 to 480 with a unit of 100 gives 2 to 4 units.
        const int lo = std::max(1, static_cast<int>(std::ceil(static_cast<double>(low) / unit)));
        // Keeps the upper end from falling below the lower one, which the distribution requires.
        // For 110 to 150 with a unit of 100 both ends become 2, and the slice is 200.
        const int hi = std::max(lo, high / unit);
        // Both ends can be drawn.
        units = std::uniform_int_distribution<int>(lo, hi)(m_random);
    }
    int volume = units * unit;
    // With 250 left and 300 drawn, the slice is 200 and 50 remain. On the next call the 50 make no
    // whole unit of 100: a sell then orders 50, a buy gets 0.
    if (m_nRemainNum < volume) {
        // The last slices: whole units of what is left, and a rest below one unit only for a
        // sell (odd lots are sold whole; a buy cannot order them).
        volume = m_nRemainNum / unit * unit;
        const bool isBuy = DataHelper::isBuy(static_cast<EOperationType>(param.m_eOperationType));
        if (volume == 0 && !isBuy) volume = m_nRemainNum;
    }
    // For a result of 0 the rest stays as it is, and onTimer can still name it in its message.
    m_nRemainNum -= volume;
    return volume;
}

// Serves the first start and each resume. m_bStarted separates what may happen once, namely
// restore, plan and subscriptions, from what a resume needs again: new parameters, a fresh quote
// and one run of the slice step.
void CTimeIntervalAlgorithmTrade::init(IDataPtr param) {
    boost::shared_ptr<TaskImp> task = lockTask(kInit);
    if (!task) return;
    // The error tables have to be loaded before order feedback arrives, since followOrder asks
    // isFatalError.
    CCommonTradeFunc::initErrors();
    boost::shared_ptr<CTimeIntervalAlgorithmTrade> self = shared_from_this();
    std::lock_guard<utils::RankedMutex> lock(m_mutex);
    m_paramPtr = boost::dynamic_pointer_cast<CCodeOrderParam>(param);
    if (!m_paramPtr || !m_paramPtr->m_account || m_paramPtr->m_strAlgoParam.empty()) {
        // Cleared so that later calls find no parameters and stop at their own checks instead of
        // working with unusable ones.
        m_paramPtr.reset();
        refuseParam(task, kInit);
        return;
    }
    if (!m_bStarted) restore(task);
    // Tested after restore, which supplies the dealt volume of a reloaded task.
    if (m_nDealtNum >= m_paramPtr->m_nNum) {
        task->setCompleted(false, "");
        logAt(utils::LOG_LEVEL_INFO, kInit, "task already completed");
        return;
    }
    const int platform = m_paramPtr->m_account->m_nPlatformId;
    const std::string market = m_paramPtr->exchangeId();
    const std::string code = m_paramPtr->instrumentId();
    // A resume runs init again: plan, subscriptions and the slice cycle are still in place.
    if (!m_bStarted) {
        getOrderPriceAndVolumeInterval(*m_paramPtr);
        getRatioAndTimeInterval(*m_paramPtr);
        task->subscribePrice(platform, market, code,
                             boost::bind(&CTimeIntervalAlgorithmTrade::onPriceData, self, boost::placeholders::_1));
    }
    // A fixed-price trade does not fetch a quote here and waits for the first push. If no quote
    // comes in time, an earlier one is kept.
    if (m_paramPtr->m_ePriceType != PRICE_TYPE_FIX) {
        boost::shared_ptr<CPriceData> price = task->getPrice(platform, market, code, kInitQuoteWaitMs);
        if (price) m_priceDataPtr = price;
    }
    if (!m_bStarted) {
        // A snapshot taken under the task's lock (the task updates its records in place), handled
        // on the strand, never inside the task's lock.
        TaskStrandPtr strand = task->getStrand();
        // The task holds the subscription, so a strong pointer to the task inside it would keep
        // the task alive through itself.
        boost::weak_ptr<TaskImp> weak = task;
        task->subscribe(COrderInfo::TYPE_ID, [self, strand, weak](const IDataPtr& data) {
            COrderInfoPtr order = boost::dynamic_pointer_cast<COrderInfo>(data);
            IDataPtr snapshot = order ? IDataPtr(snapshotOf(weak.lock(), order)) : data;
            boost::asio::post(*strand, [self, snapshot]() { self->onOrderInfo(snapshot); });
        });
    }
    // Set before the slice step and only on this path: an init that ended early leaves it false,
    // and a later one still does the full start.
    m_bStarted = true;
    // Called with m_mutex held, and onTimer takes it again: the cycle relies on this mutex being
    // re-entrant for its thread.
    onTimer();
}

// Rebuilds the slice state from the task's orders, with m_mutex held. Example: target 1000, one
// order ended with 300 dealt, another of 200 still live with 50 dealt. Dealt is 350, working 150,
// and 500 are left to slice.
void CTimeIntervalAlgorithmTrade::restore(const boost::shared_ptr<TaskImp>& task) {
    if (m_mapOrders.empty())
        for (const COrderInfoPtr& live : task->getOrders()) {
            // Restored orders are stored as snapshots, because the task may change its own objects
            // while they are read here.
            const COrderInfoPtr order = snapshotOf(task, live);
            if (order && m_mapOrders.find(order->getKey()) == m_mapOrders.end()) storeOrder(order);
        }
    // What is dealt stays dealt, what is still working counts as the slice out; only the rest
    // is sliced again.
    int working = 0;
    for (const auto& entry : m_mapOrders) {
        const COrderInfo& order = *entry.second;
        if (orderCompleted(order)) continue;
        working += std::max(0, order.m_nOrderNum - std::max(0, order.m_nBusinessNum));
        m_sliceOrder = entry.second;
        m_sliceKey = entry.first;
    }
    // The base from which the deals of the slice still out are measured. In the example it is 350,
    // and the slice counts as filled at 500, which is 150 more.
    m_nLastDealNum = m_nDealtNum;
    std::unique_lock<std::shared_timed_mutex> lock(m_sliceMutex);
    m_nRemainNum = std::max(0, m_paramPtr->m_nNum - m_nDealtNum - working);
    // Puts the sent counter one ahead, as after a send. Without that the first quote would send
    // another slice beside the one still working.
    if (m_sliceOrder) {
        m_nSliceNum = working;
        m_nOrderTimes = m_nTimerTimes + 1;
    }
}

// Keeps m_nDealtNum as a running total, without summing the map on each push. Only the change
// against the figure last counted for the key is added: pushes of 100, 300 and 300 add 100, 200
// and 0. An order seen for the first time starts from 0. The caller holds m_mutex.
void CTimeIntervalAlgorithmTrade::storeOrder(const COrderInfoPtr& order) {
    const std::string key = order->getKey();
    m_mapOrders[key] = order;
    int& counted = m_countedDealt[key];
    // The marker for a missing number counts as nothing dealt; taken as a volume it would distort
    // the total.
    const int dealt = std::max(0, order->m_nBusinessNum == INVALID_INT ? 0 : order->m_nBusinessNum);
    m_nDealtNum += dealt - counted;
    counted = dealt;
}

void CTimeIntervalAlgorithmTrade::onPriceData(const boost::shared_ptr<CPriceData>& price) {
    boost::shared_ptr<TaskImp> task = lockTask(kOnPriceData);
    if (!task) return;
    std::lock_guard<utils::RankedMutex> lock(m_mutex);
    if (!checkParam(task, kOnPriceData)) return;
    // A null quote is reported and the last good one stays in place.
    if (!price) {
        const std::string text = paramLogTag(*m_paramPtr) + " 当前价格无效!";
        task->reportRunningStatus(text);
        logLine(utils::LOG_LEVEL_ERROR, kOnPriceData, (boost::format("%1% %2%") % taskLogTag() % text).str());
        return;
    }
    // Kept even when no slice is due, because the step after the next wait works with the newest
    // quote stored here.
    m_priceDataPtr = price;
    onTimer();
}

// The slice step, reached from init, from each quote and from the fired wait. It tests whether a
// slice is due and sensible, draws the volume, sends it and closes the gate. A return before the
// send leaves the counters equal, so the next quote simply tries again.
void CTimeIntervalAlgorithmTrade::onTimer() {
    std::lock_guard<utils::RankedMutex> lock(m_mutex);
    boost::shared_ptr<TaskImp> task = m_taskImp.lock();
    // Comes first because most quotes arrive while a slice or its wait is running; those should
    // leave no message.
    if (!sliceDue()) return;
    if (!task) {
        logAt(utils::LOG_LEVEL_ERROR, kOnTimer, "task is NULL");
        return;
    }
    if (!checkParam(task, kOnTimer)) return;
    // Paused or ended: nothing goes out; a resume's init runs the step again.
    if (!isRunning(task)) return;
    const CCodeOrderParam& param = *m_paramPtr;
    const std::string tag = paramLogTag(param);
    const bool fixed = param.m_ePriceType == PRICE_TYPE_FIX;
    if (!fixed && (!m_priceDataPtr || m_priceDataPtr->m_dLastPrice == INVALID_DOUBLE)) {
        const std::string text = tag + " 当前价格无效!";
        task->reportRunningStatus(text);
        logLine(utils::LOG_LEVEL_ERROR, kOnTimer, (boost::format("%1% %2%") % taskLogTag() % text).str());
        return;
    }
    // A fixed-price trade still waits for a quote: the slice goes out at the last price.
    const double last = m_priceDataPtr ? m_priceDataPtr->m_dLastPrice : INVALID_DOUBLE;
    // This also proves that a quote is present, since without one the price is set to invalid
    // above. The pricing and plvtAlgorithmTrade below depend on it.
    if (last == INVALID_DOUBLE || isZero(last)) {
        task->reportRunningStatus(tag + " 最新价非法，暂缓报单");
        logAt(utils::LOG_LEVEL_INFO, kOnTimer,
              (boost::format("wait to send orders for %1%, last price %2% is invalid, fix price %3%....") %
               cmdText(task) % last % param.m_dFixPrice)
                  .str());
        return;
    }
    const bool isBuy = DataHelper::isBuy(static_cast<EOperationType>(param.m_eOperationType));
    double price = INVALID_DOUBLE, basePrice = INVALID_DOUBLE;
    calcBasePrice(m_priceDataPtr, param.m_ePriceType, isBuy, param.m_dFixPrice, param.m_dSuperPrice, price, basePrice);
    if (price == INVALID_DOUBLE) {
        const std::string text = tag + " 当前价格无效!";
        task->reportRunningStatus(text);
        logLine(utils::LOG_LEVEL_ERROR, kOnTimer, (boost::format("%1% %2%") % taskLogTag() % text).str());
        return;
    }
    // The price gate and the choice of the wait apply to plain buys and sells. For other
    // operations the slice goes out without them and m_dWaitTime keeps its value, 0 at the start.
    if (param.m_eOperationType == OPT_BUY || param.m_eOperationType == OPT_SELL) {
        const bool buy = param.m_eOperationType == OPT_BUY;
        // A buy at 10.00 is held back while the last price is 10.05, and goes ahead at 10.00 or
        // below.
        if (buy && isGreaterThan(last, price)) {
            task->reportRunningStatus(
                (boost::format("%1% 最新价 %2% 高于委托价格 %3%，暂缓报单!") % tag % last % price).str());
            logAt(utils::LOG_LEVEL_DEBUG, kOnTimer,
                  (boost::format("wait to send orders for %1%, last price %2%, fix price %3%....") % cmdText(task) %
                   last % price)
                      .str());
            return;
        }
        if (!buy && isLessThan(last, price)) {
            logAt(utils::LOG_LEVEL_DEBUG, kOnTimer,
                  (boost::format("wait to send orders for %1%, last price %2% is invalid, fix price %3%....") %
                   cmdText(task) % last % price)
                      .str());
            task->reportRunningStatus(
                (boost::format("%1% 最新价 %2% 低于委托价格 %3%!，暂缓报单") % tag % last % price).str());
            return;
        }
        // Not negative once the gates above are passed, as chooseSliceWait demands.
        const double distance = buy ? price - last : last - price;
        // The wait is fixed now, from the price at which the slice goes out, and used only after
        // the slice has closed. If the plan has no usable edges or waits, the earlier wait stays.
        if (chooseSliceWait(distance, price, m_vRatio, m_vTimeInterval, m_dWaitTime)) {
            // Reading the first edge is covered by the true result above, which requires two
            // edges.
            const bool firstBand = isLessThan(distance, m_vRatio[0] * price);
            const char* const line = buy && firstBand
                                         ? "start to send orders for %1%, last price %2% , fix price %3%...."
                                         : "start to send orders for %1%, last price %2%, fix price %3%....";
            logAt(utils::LOG_LEVEL_INFO, kOnTimer, (boost::format(line) % cmdText(task) % last % price).str());
        }
    }
    // From here on the volume is already taken off the rest, which is why the price checks come
    // before it.
    const int volume = getOrderVolume(param, price);
    if (volume < 0) {
        task->reportRunningStatus((boost::format("委托价格%1%不在四档价格范围，暂缓报单!") % price).str());
        return;
    }
    if (volume == 0) {
        // Only a buy's rest below one unit is left: nothing can be ordered of it.
        const int rest = remainNum();
        if (rest > 0)
            task->reportRunningStatus((boost::format("%1% 可委托量为%2%, 小于最小委托单位%3%, 停止下单!") % tag % rest %
                                       getTradeMinUnit(param.exchangeId(), param.instrumentId()))
                                          .str());
        return;
    }
    // The volume that followOrder compares with the deals made since the last close to recognise a
    // filled slice.
    m_nSliceNum = volume;
    int next = TRADE_NEXT_WAIT;
    COrderInfoPtr sent;
    const std::string message = CCommonTradeFunc::plvtAlgorithmTrade(
        volume, param, m_mapOrders, m_priceDataPtr, task,
        boost::bind(&CTimeIntervalAlgorithmTrade::onOrderCallback, shared_from_this(), boost::placeholders::_1,
                    boost::placeholders::_2),
        next, sent);
    {
        // The log shows the count before the increase; closeSlice subtracts one to print the same
        // number for the same slice.
        std::unique_lock<std::shared_timed_mutex> slice(m_sliceMutex);
        logAt(utils::LOG_LEVEL_INFO, kOnTimer,
              (boost::format("start to send orders for %1%, [order time: %2%], [order times: %3%]....") %
               cmdText(task) % static_cast<int64_t>(gatewayNow()) % m_nOrderTimes)
                  .str());
        // Closes the gate: sliceDue stays false until the slice has closed and its wait has fired.
        ++m_nOrderTimes;
    }
    m_sliceOrder = sent;
    // Dropped first, so that a sent order without a tag is not matched by the key of the slice
    // before it.
    m_sliceKey.clear();
    // Stored as sent: its figures are read from the snapshots of its pushes.
    if (sent && sent->m_zwTag) {
        m_sliceKey = sent->getKey();
        m_mapOrders[m_sliceKey] = sent;
        // insert leaves a figure that is already there. Setting it back to 0 would count the same
        // deals again on the next push.
        m_countedDealt.insert(std::make_pair(m_sliceKey, 0));
    }
    if (next == TRADE_NEXT_STOP)
        task->setCompleted(true, message);
    else if (!message.empty())
        task->reportRunningStatus(message);
}

void CTimeIntervalAlgorithmTrade::onOrderInfo(const IDataPtr& data) {
    std::lock_guard<utils::RankedMutex> lock(m_mutex);
    boost::shared_ptr<TaskImp> task = lockTask(kOnOrderInfo);
    if (!task) return;
    COrderInfoPtr order = boost::dynamic_pointer_cast<COrderInfo>(data);
    if (!order || !order->m_zwTag) {
        logAt(utils::LOG_LEVEL_ERROR, kOnOrderInfo, "order is NULL");
        return;
    }
    followOrder(task, order);
}

// Takes one order state, with m_mutex held, through a fixed sequence: book the deals, end the task
// if the target is reached, close the slice if it is finished, then report an error. Completion is
// tested before the slice, so that the last one arms no further wait.
void CTimeIntervalAlgorithmTrade::followOrder(const boost::shared_ptr<TaskImp>& task, const COrderInfoPtr& order) {
    const std::string key = order->m_zwTag ? order->getKey() : std::string();
    if (order->m_zwTag) storeOrder(order);
    // Init has already stopped a task without parameters.
    if (!m_paramPtr) return;
    const int dealt = m_nDealtNum;
    if (dealt >= m_paramPtr->m_nNum) {
        logAt(utils::LOG_LEVEL_ERROR, kOnOrderInfo,
              (boost::format("[%1%] bizNum = %2%, total = %3%, return") % key % dealt % m_paramPtr->m_nNum).str());
        task->setCompleted(false, "");
        return;
    }
    // closeSlice clears m_sliceOrder, so a repeated final push gets past this test only once and
    // cannot arm two waits.
    if (m_sliceOrder) {
        // Filled needs both: this order is complete, and the deals since the last close make up
        // the whole slice. With 350 dealt before and a slice of 150, that is the case at 500.
        const bool filled = order->m_nBusinessNum == order->m_nOrderNum && dealt - m_nLastDealNum == m_nSliceNum;
        // Refused, cancelled or ended part dealt: the slice closes and its rest is sliced again.
        const bool ended = (order == m_sliceOrder || (!key.empty() && key == m_sliceKey)) &&
                           orderCompleted(*order);
        // The ended case matches mainly by key: pushes arrive as copies, whose address differs
        // from that of the order sent.
        if (filled || ended) closeSlice(task);
    }
    // Reached also after the slice was closed, so a refused slice is both sliced again and
    // reported, unless its error is fatal for the platform and ends the task.
    if (order->m_nErrorID == ORDER_ERROR_NONE) return;
    logAt(utils::LOG_LEVEL_ERROR, kOnOrderInfo,
          (boost::format("[%1%] error_id = %2%, error_msg = %3%") % key % order->m_nErrorID % order->m_strErrorMsg)
              .str());
    if (order->m_strErrorMsg.empty()) return;
    // Without the order's account the error cannot be fatal for a platform: it is reported.
    const bool fatal =
        order->m_accountInfo && CCommonTradeFunc::isFatalError(order->m_accountInfo->m_nPlatformId, order->m_nErrorID);
    if (fatal)
        task->setCompleted(false, order->m_strErrorMsg);
    else
        task->reportRunningStatus(order->m_strErrorMsg);
}

// Ends the slice that is out and starts the wait before the next. The caller holds m_mutex and has
// checked that parameters are present.
void CTimeIntervalAlgorithmTrade::closeSlice(const boost::shared_ptr<TaskImp>& task) {
    // Has to stay outside the block below: orderTimes takes m_sliceMutex itself, and that mutex
    // cannot be taken twice by one thread.
    logAt(utils::LOG_LEVEL_INFO, kOnOrderInfo,
          (boost::format("complete orders for %1%, [receive complete info time: %2%], [order times: %3%], "
                         "[wait time: %4%]....") %
           cmdText(task) % static_cast<int64_t>(gatewayNow()) % (orderTimes() - 1) % m_dWaitTime)
              .str());
    // The deals of the next slice are measured from this total.
    m_nLastDealNum = m_nDealtNum;
    m_sliceOrder.reset();
    m_sliceKey.clear();
    {
        // One slice at a time: with it closed, whatever is not dealt is left to slice.
        std::unique_lock<std::shared_timed_mutex> lock(m_sliceMutex);
        // Worked out anew from the deals, which gives back the unfilled part of the slice. With a
        // target of 1000, a first slice of 300 cancelled after 100 leaves 900, where the deduction
        // at the draw had left 700.
        m_nRemainNum = std::max(0, m_paramPtr->m_nNum - m_nDealtNum);
        // Allows exactly one firing to move the cycle on; onHandleNextOrder clears it.
        m_bPausing = m_nLastDealNum < m_paramPtr->m_nNum;
    }
    if (m_nLastDealNum < m_paramPtr->m_nNum) armNextSlice();
}

void CTimeIntervalAlgorithmTrade::armNextSlice() {
    // Whole seconds, truncated.
    const int seconds = saturateToInt32(std::trunc(m_dWaitTime), 0);
    // The wait holds the trade weakly: the trade holds the wait, and a wait dropped unfired
    // (its task gone, the test time cleared) must not keep the two alive.
    boost::weak_ptr<CTimeIntervalAlgorithmTrade> weak = shared_from_this();
    // Runs on the trade's own strand. A wait of 2.9 seconds becomes 2000 milliseconds, and one
    // below a second becomes 0, so the next slice follows without a pause.
    m_nextOrderTimer = utils::async_wait_milSeconds(m_timerStrand, seconds * kMsPerSecond,
                                                    [weak](const boost::system::error_code& error) {
                                                        if (auto self = weak.lock()) self->onHandleNextOrder(error);
                                                    });
}

// The answer to the send, beside the pushes that come through the subscription. A failure may
// close the slice; a success only makes sure that the order is stored and reports its error text.
void CTimeIntervalAlgorithmTrade::onOrderCallback(const IDataPtr& data, const utils::YVError& error) {
    const COrderInfoPtr live = boost::dynamic_pointer_cast<COrderInfo>(data);
    const boost::shared_ptr<TaskImp> task = m_taskImp.lock();
    if (!error.isSuccess()) {
        // A slice the task or the broker refused ends here: no push follows it.
        std::lock_guard<utils::RankedMutex> lock(m_mutex);
        // Compared by address, since this callback gets the task's own object and not a copy. The
        // answer for an earlier slice must not close the present one.
        if (!task || !live || live != m_sliceOrder) return;
        const COrderInfoPtr order = snapshotOf(task, live);
        // A failed answer for an order that has not ended closes nothing; the slice stays out and
        // its later pushes decide.
        if (orderCompleted(*order)) followOrder(task, order);
        return;
    }
    if (!live) {
        logAt(utils::LOG_LEVEL_ERROR, kOnOrderCallback, "order is NULL");
        return;
    }
    // Taken before m_mutex is locked, so this path does not hold the logic's mutex while it waits
    // for the task's lock.
    const COrderInfoPtr order = snapshotOf(task, live);
    {
        // Not replacing what is kept: the snapshot of a later push may be there already.
        std::lock_guard<utils::RankedMutex> lock(m_mutex);
        // Storing an older state over a newer one would also take dealt volume off the total
        // again.
        if (order->m_zwTag && m_mapOrders.find(order->getKey()) == m_mapOrders.end()) storeOrder(order);
    }
    if (order->m_nErrorID == ORDER_ERROR_NONE) return;
    logAt(utils::LOG_LEVEL_ERROR, kOnOrderCallback,
          (boost::format("[%1%] error_id = %2%, error_msg = %3%") % order->getKey() % order->m_nErrorID %
           order->m_strErrorMsg)
              .str());
    if (task && !order->m_strErrorMsg.empty()) task->reportRunningStatus(order->m_strErrorMsg);
}

// Opens the gate for the next slice when the wait has fired. If onTimer then finds the price
// unsuitable, the slice stays due and later quotes repeat the step without another wait.
void CTimeIntervalAlgorithmTrade::onHandleNextOrder(const boost::system::error_code& error) {
    if (error) {
        // The wait is armed again: a failed wait must not leave the trade pausing for good.
        std::lock_guard<utils::RankedMutex> lock(m_mutex);
        // Logged once per trade, because a wait that fails and is armed again could fail
        // repeatedly.
        if (!m_bTimerErrorLogged) logAt(utils::LOG_LEVEL_ERROR, kOnHandleNextOrder, "timer error...");
        m_bTimerErrorLogged = true;
        bool pausing = false;
        {
            std::shared_lock<std::shared_timed_mutex> slice(m_sliceMutex);
            pausing = m_bPausing;
        }
        // Only while the pause lasts; once a firing has ended it, a late error must not start
        // another wait.
        if (pausing) armNextSlice();
        return;
    }
    {
        // The block releases m_sliceMutex before onTimer, which locks m_mutex first and then needs
        // the slice mutex itself.
        std::unique_lock<std::shared_timed_mutex> lock(m_sliceMutex);
        // A second firing of one pause (a wait armed again) moves nothing.
        if (!m_bPausing) return;
        m_bPausing = false;
        // Brings the counter of fired waits level with that of sent slices, which is what sliceDue
        // tests.
        ++m_nTimerTimes;
    }
    onTimer();
}

}  // namespace zavodurez
