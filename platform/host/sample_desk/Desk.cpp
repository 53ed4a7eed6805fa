/*
 * Runs a planned trading morning against a simulated broker through the trading core and reports
 * it as text. start() files instruments, accounts and sub-accounts and brings back or creates the
 * tasks; runMorning() passes each quote to takeQuote(), which runs the steps due, publishes the
 * quote and settles; finish() or suspend() saves the state. Pushes and callbacks queue lines in
 * m_lines under m_mutex, and settle() writes them out. After a restart the plan index, kept in
 * order marks and command ids, tells which steps were already placed.
 */
#include "host/sample_desk/Desk.h"
#include "host/sample_desk/SubscribedQuotes.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <boost/make_shared.hpp>

#include "Dealcore/Dealcore.h"
#include "Dealcore/base/calculator/Calculator.h"
#include "Dealcore/base/calculator/positions/PositionCalculator.h"
#include "Dealcore/base/data/center/CoreAccess.h"
#include "Dealcore/base/data/center/DataCenter.h"
#include "Dealcore/base/data/center/PortfolioDealFeed.h"
#include "Dealcore/base/data/rules/DoubleCompare.h"
#include "Dealcore/base/data/store/AccountData.h"
#include "Dealcore/base/data/subaccount/SubAccount.h"
#include "Dealcore/base/data/subaccount/SubAccountRouter.h"
#include "Dealcore/base/task/BaseTask.h"
#include "Dealcore/base/task/TaskCenter.h"
#include "Dealcore/base/task/TaskImp.h"
#include "Dealcore/base/task/TaskStatistics.h"
#include "Dealcore/base/task/TaskThreadManager.h"
#include "recstore/RecordCodes.h"
#include "recstore/RecordEnums.h"
#include "recstore/records/CAccountDetail.h"
#include "recstore/records/CAccountInfo.h"
#include "recstore/records/CCodeOrderParam.h"
#include "recstore/records/CCodeOrderParamList.h"
#include "recstore/records/CCommissionRateDetail.h"
#include "recstore/records/CDealDetail.h"
#include "recstore/records/CExchangeDetail.h"
#include "recstore/records/CExchangeStatus.h"
#include "recstore/records/CFtConfigAccount.h"
#include "recstore/records/CInstrumentDetail.h"
#include "recstore/records/CInstrumentFee.h"
#include "recstore/records/CMarginRateDetail.h"
#include "recstore/records/COrderCommand.h"
#include "recstore/records/COrderCommandOpRecord.h"
#include "recstore/records/COrderDetail.h"
#include "recstore/records/COrderInfo.h"
#include "recstore/records/COrderTag.h"
#include "recstore/records/CPositionDetail.h"
#include "recstore/records/CPriceData.h"
#include "recstore/records/CStkExchangeRateLimit.h"
#include "recstore/records/CStockInfo.h"
#include "recstore/records/CTaskDetail.h"
#include "recstore/records/CTaskOpRecord.h"
#include "recstore/records/CZwOrderTag.h"
#include "host/panel_host/DemoDay.h"
#include "keepsake/PersistService.h"
#include "toolbox/Bson.h"
#include "toolbox/Clock.h"
#include "toolbox/DateTime.h"
#include "toolbox/DecimalText.h"
#include "wirelay/RPCEngine.h"

namespace zavodurez {
namespace host {

namespace {

// The script name the plan's task is filed under (a callback task: the desk drives it).
const char* const kPlanScript = "desk_plan.lua";
// Also the name by which a restart recognises the desk's own tasks; with another name the saved
// ones would not be found.
const char* const kDeskUser = "desk";
// Who handed the plan's instructions to the desk, in the user's work flow.
const char* const kFundManager = "fm2";
const char* const kRiskControl = "risk1";
// Each plan order carries its step in the order's extra text, which the broker keeps with it.
const char* const kStepMark = "desk plan step ";

// Reads back the mark that place() writes: "desk plan step 7" gives 7. Another beginning, or a
// tail that is not a number, gives -1. The caller still has to check the step against the plan's
// size.
int stepOfMark(const std::string& extra) {
    const std::string::size_type n = std::strlen(kStepMark);
    int step = -1;
    if (extra.compare(0, n, kStepMark) != 0 || !utils::parseDecimalInt(extra.substr(n), step)) return -1;
    return step;
}

// INVALID_DOUBLE marks a figure that is not set and prints as a dash; 12.5 prints as 12.50.
std::string money(double value) {
    if (value == INVALID_DOUBLE) return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

// Takes seconds since midnight: 34215 is 9 hours, 30 minutes and 15 seconds and gives 09:30:15.
// secondsOfDayTime() reads this form back after a restart.
std::string dayTime(int seconds) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
    return text;
}

// A status not listed prints as pending, so a new final status needs its own case here.
const char* statusText(int status) {
    switch (status) {
        case ENTRUST_STATUS_REPORTED: return "reported";
        case ENTRUST_STATUS_7: return "part traded";
        case ENTRUST_STATUS_FINAL_8: return "traded";
        case ENTRUST_STATUS_CANCELED_5: return "part cancelled";
        case ENTRUST_STATUS_CANCELED_6: return "cancelled";
        case ENTRUST_STATUS_REJECTED: return "rejected";
        default: return "pending";
    }
}

// Relies on the order of the status values: an unlisted one below TASK_STATUS_RUNNING has not
// started yet, and the other unlisted ones are on their way to an end.
const char* taskStatusText(int status) {
    switch (status) {
        case TASK_STATUS_RUNNING: return "running";
        case TASK_STATUS_PAUSED: return "paused";
        case TASK_STATUS_COMPLETED: return "completed";
        case TASK_STATUS_STOPPED: return "stopped";
        case TASK_STATUS_EXCEPTION_STOPPED: return "stopped on an error";
        case TASK_STATUS_DROPPED: return "dropped";
        default: return status < TASK_STATUS_RUNNING ? "waiting" : "ending";
    }
}

// The time-interval trade's plan for even slices: one price band over every price, its volume
// band the slice, and the same wait whatever the market has moved.
std::string slicePlan(int slice, int seconds) {
    // The fields are joined by the character with code 1. A slice of 200 with a wait of 30 seconds
    // gives 6081=200-200 and puts 30 into 6088, 6089 and 6090 alike.
    const std::string soh(1, '\x01');
    const std::string volume = std::to_string(slice), wait = std::to_string(seconds);
    return "6077=0-1000000" + soh + "6081=" + volume + "-" + volume + soh + "6086=0.5-1.5" + soh + "6088=" + wait +
           soh + "6089=" + wait + soh + "6090=" + wait;
}

// How long the end of the morning waits for the statistics' tick to mirror the last task
// messages into their instructions (it ticks every half second).
const int kMirrorWaitRounds = 200;
// Rounds times this pause bound the waits: 200 rounds make 5 seconds, 400 make 10 and 800 make 20,
// plus the time settle() takes in the loops that call it.
const int kMirrorWaitMs = 25;
// How long the end of the morning waits for instructions that trade over time (a sliced trade
// may outlast the quotes), in rounds of kMirrorWaitMs.
const int kEndWaitRounds = 800;
// The algorithmic trade's cycle and the age at which it checks a live order, in seconds.
const double kAlgorithmOrderSeconds = 1.0;
const double kAlgorithmCancelSeconds = 1.0;
// How long the replay holds a quote for an algorithmic trade to act on it, in rounds of
// kMirrorWaitMs.
const int kHoldRounds = 400;

// What an instruction trades in all (a basket: its volume of each of its two instruments).
int plannedVolume(const DeskStep& step) { return step.kind == DeskStep::BASKET ? 2 * step.volume : step.volume; }

// An operation of the desk's user on a task, carried out on the task's strand.
void dispatchAsDesk(TaskImp& task, int operation) {
    // Returns before the operation has run. A caller that needs its effect posts an empty job to
    // the strand afterwards and waits for it.
    auto op = boost::make_shared<CTaskOpRecord>();
    op->m_eOperation = operation;
    op->m_strOperator = kDeskUser;
    task.dispatch(op);
}

// One plan action as the three codes an order carries side by side. They have to agree with each
// other, so operationOf() picks them together.
struct Operation {
    int type;
    int direction;
    int offset;
};

// Direction and offset are separate: closing a short position is a buy that closes, opening one a
// sell that opens. The last return serves "close-short" and whatever is not named above, so a new
// action needs its own line before it.
Operation operationOf(const std::string& action) {
    if (action == "buy") return {OPT_BUY, ENTRUST_BUY, OFFSET_OPEN};
    if (action == "sell") return {OPT_SELL, ENTRUST_SELL, OFFSET_CLOSE};
    if (action == "open-long") return {OPT_OPEN_LONG, ENTRUST_BUY, OFFSET_OPEN};
    if (action == "close-long") return {OPT_CLOSE_LONG_HISTORY, ENTRUST_SELL, OFFSET_CLOSE};
    if (action == "open-short") return {OPT_OPEN_SHORT, ENTRUST_SELL, OFFSET_OPEN};
    return {OPT_CLOSE_SHORT_HISTORY, ENTRUST_BUY, OFFSET_CLOSE};
}

// Decides which kind of rates an account's instruments get in fileStore() and which trade type its
// instructions show.
bool tradesOnMargin(int brokerType) { return brokerType == BROKER_TYPE_FUTURE; }

// A set, so a market shared by several instruments gets one exchange record and one status record.
std::set<std::string> marketsOf(const DeskConfig& config) {
    std::set<std::string> markets;
    for (const DeskInstrument& i : config.instruments) markets.insert(i.market);
    return markets;
}

// A position sold out can stay in the store with volume 0, so records are counted by their volume
// and not by their presence.
size_t heldCount(CAccountData& store) {
    size_t held = 0;
    for (const IDataPtr& record : store.getVector(CPositionDetail::TYPE_ID)) {
        auto p = boost::dynamic_pointer_cast<CPositionDetail>(record);
        held += p && p->m_nVolume > 0;
    }
    return held;
}

}  // namespace

Desk::Desk(const DeskConfig& config, std::ostream& out, const DeskOptions& options)
    : m_config(config), m_options(options), m_out(out), m_broker(boost::make_shared<BrokerSimulator>()) {}

// Connections are cut first, because their callbacks use this object. Then the broker stops, and
// after that the core gives up what the desk registered with it.
Desk::~Desk() {
    m_statsMessageConnection.disconnect();
    m_statsUploadConnection.disconnect();
    m_pushConnection.disconnect();
    m_batchConnection.disconnect();
    m_portfolioFeed.reset();
    m_broker->stop();
    // The core may be gone already, and then there is nothing to withdraw from.
    if (DealcorePtr core = Dealcore::instance()) {
        SubAccountRouterPtr router = core->getDataCenter()->getSubAccountRouter();
        for (const Sub& s : m_subs) {
            router->removeSubAccount(s.parentKey, s.sub->getTag());
            // An empty list replaces the parent's routed orders, so they are not left behind in a
            // core that outlives the desk.
            router->setOrderInfos(s.parentKey, {});
        }
        for (const auto& entry : m_stores) core->getDataCenter()->removeAccount(entry.second->getAccountInfo()->getKey());
        // Comes last, after the accounts that traded through the broker have been removed from the
        // data centre.
        core->setPrimitive(IPrimitivePtr());
    }
}

// The order of the steps matters. Quotes give the settlements that the instrument, fee and
// sub-account records need; the stores exist before the broker answers into them; the tasks come
// back once the day's orders are known. Throws when the core, the address, the broker's books or
// the plan's task fail, and returns early when waitForEveryInstrument() does.
void Desk::start() {
    DealcorePtr core = Dealcore::instance();
    if (!core) throw std::runtime_error("the trading core is not available");
    const int day = m_options.tradingDay > 0 ? m_options.tradingDay : utils::d8_secondToDate(utils::currentSeconds());
    // Seconds at midnight of the trading day. Plan and quote times count from midnight, so m_day
    // plus such a time is what the broker's clock takes.
    m_day = utils::d8_datetimeToSecond(day, 0);
    if (subscribed()) {
        // The morning opens at yesterday's settlement, which each instrument's quotes carry.
        const std::string::size_type colon = m_options.quoteServer.rfind(':');
        int port = 0;
        // The port is what follows the last colon. A missing colon, text that is not a number or a
        // value outside 1 to 65535 ends the start with an error.
        if (colon == std::string::npos || !utils::parseDecimalInt(m_options.quoteServer.substr(colon + 1), port) ||
            port <= 0 || port > 65535)
            throw std::runtime_error("bad quote server address '" + m_options.quoteServer + "' (HOST:PORT)");
        {
            // A signal's stop reads the pointer from its own thread.
            std::lock_guard<std::mutex> lock(m_subscriptionMutex);
            m_subscription.reset(new SubscribedQuotes(net::RPCEngine::instance()->getIOService(),
                                                      m_options.quoteServer.substr(0, colon),
                                                      static_cast<unsigned short>(port), m_options.quotePlatform,
                                                      m_config.instruments));
        }
        m_subscription->start();
        m_out << "quotes by subscription from the quote server at " << m_options.quoteServer << ", platform "
              << m_options.quotePlatform << std::endl;
        // Nothing is filed yet at this point, so an early return leaves no accounts and no plan
        // task in the core.
        if (!m_subscription->waitForEveryInstrument()) return;
        int opening = -1;
        // Finds the earliest of the instruments' first quotes for the broker's clock: first quotes
        // at 34203 and 34200 open the morning at 34200.
        for (const DeskInstrument& i : m_config.instruments) {
            DeskQuote q;
            m_subscription->firstOf(i.market, i.code, q);
            // A quote that carries no settlement lets its own last price stand in, so the price
            // limits and profits have something to start from.
            m_lastSettlements[i.code] = q.preSettlement != INVALID_DOUBLE ? q.preSettlement : q.last;
            if (opening < 0 || q.seconds < opening) opening = q.seconds;
        }
        m_broker->setNow(m_day + opening);
    } else {
        // With no quotes the clock starts at midnight. In the loop below, insert() leaves an
        // existing key alone, so the later quotes of a code do not replace its first price.
        m_broker->setNow(m_day + (m_config.quotes.empty() ? 0 : m_config.quotes.front().seconds));
        // The morning opens at yesterday's settlement: the first quote of each instrument stands in.
        for (const DeskQuote& q : m_config.quotes) m_lastSettlements.insert(std::make_pair(q.code, q.last));
    }
    // The two lists run in parallel: entry n of each belongs to the same instrument, so both are
    // filled in the same pass.
    std::vector<std::string> markets;
    std::vector<boost::shared_ptr<CInstrumentDetail> > details;
    for (const DeskInstrument& i : m_config.instruments) {
        m_broker->addInstrument(i.market, i.code, i.multiple);
        auto detail = boost::make_shared<CInstrumentDetail>();
        detail->m_strExchangeID = i.market;
        detail->m_strInstrumentID = i.code;
        detail->m_strInstrumentName = i.name;
        detail->m_nVolumeMultiple = i.multiple;
        detail->m_dLastSettlementPrice = lastSettlement(i.code);
        details.push_back(detail);
        markets.push_back(i.market);
    }
    core->getDataCenter()->setInstrumentDetail(markets, details);
    // The exchanges' trading day: the day the task centre files its tasks under.
    std::vector<boost::shared_ptr<CExchangeDetail> > exchanges;
    for (const std::string& market : marketsOf(m_config)) {
        auto exchange = boost::make_shared<CExchangeDetail>();
        exchange->m_strExchangeID = market;
        exchange->m_strTradingDay = tradeDate();
        exchanges.push_back(exchange);
    }
    core->getDataCenter()->setExchanges(exchanges);
    // From here on the core's orders and queries go to the simulated broker, so it is set before
    // any account is filed.
    core->setPrimitive(m_broker);
    m_positions = boost::make_shared<PositionCalculator>();
    core->setCalculator(boost::make_shared<Calculator>(m_positions));
    for (const DeskAccount& account : m_config.accounts) fileStore(account);
    // fileStore() has added the accounts to the broker by now. The books are read back before the
    // broker starts, so it does not begin the day with empty ones.
    m_continued = restoreBroker();
    m_broker->start();

    DataCenterPtr dataCenter = core->getDataCenter();
    // Connected before the queries below. The lines their answers queue are thrown away at the end
    // of start(), so a restart does not print the earlier orders again.
    m_pushConnection = dataCenter->sigUpdateData.connect(
        [this](boost::shared_ptr<CAccountInfo> account, IDataPtr record, utils::YVError) { onPush(account, record); });
    m_batchConnection = dataCenter->sigUpdateDatas.connect(
        [this](boost::shared_ptr<CAccountInfo> account, std::vector<IDataPtr> records) {
            for (const IDataPtr& record : records) onPush(account, record);
        });
    m_portfolioFeed.reset(new PortfolioDealFeed(*dataCenter, dataCenter->getPortfolioManager()));

    // As a host does after its login: the broker answers with the day's orders and deals, the
    // positions and the funds it holds.
    for (const auto& entry : m_stores) {
        const boost::shared_ptr<CAccountInfo> info = entry.second->getAccountInfo();
        m_broker->queryOrder(info, IDataPtr(), PrimitiveCallback(), false, false);
        m_broker->queryBusiness(info, IDataPtr(), PrimitiveCallback(), false, false);
        m_broker->queryPosition(info, IDataPtr(), PrimitiveCallback(), false, false);
        m_broker->queryFund(info, IDataPtr(), PrimitiveCallback(), false, false);
    }
    // The answers have to be in the stores before the next steps, which look there for orders,
    // positions and funds.
    m_broker->drain();
    for (const DeskSubAccount& sub : m_config.subAccounts) fileSubAccount(sub);
    // One flag for each plan step, in plan order. A set flag keeps runStep() from placing that
    // step a second time.
    m_placed.assign(m_config.plan.size(), false);
    // Must run before resumeOrStartTask(), which offers the orders collected here to the task
    // centre.
    if (m_continued) findPlacedSteps();
    recalcSubAccounts();
    reconcile();
    resumeOrStartTask();
    fileFairTrades();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // What was queued so far tells of the state brought back and not of new trading.
        m_lines.clear();
    }
}

const char* Desk::user() { return kDeskUser; }

// The broker's books, the stores and the task tags all take the day from here, so they agree on
// its form when a restart looks them up.
std::string Desk::tradeDate() const { return std::to_string(utils::d8_secondToDate(m_day)); }

// True just when earlier books were read back. Without a path nothing is kept and the morning
// counts as new; a path without earlier books of the day is new as well, but no error.
bool Desk::restoreBroker() {
    if (m_options.brokerBooks.empty()) return false;
    std::string why;
    const BrokerSimulator::BooksOutcome outcome = m_broker->keepBooksIn(m_options.brokerBooks, tradeDate(), why);
    // Trading on without the broker's books would place the day's orders again.
    if (outcome == BrokerSimulator::BOOKS_BROKEN) throw std::runtime_error(why);
    return outcome == BrokerSimulator::BOOKS_RESTORED;
}

// Leaves m_task set or throws. The task is saved, flushed and written out before it is told to
// run, and the instructions are found before the plan's own task is looked for.
void Desk::resumeOrStartTask() {
    boost::shared_ptr<TaskCenter> center = Dealcore::instance()->getTaskCenter();
    // Reads back the day's tasks (and arms the centre's flushes); the broker's orders of the day
    // are offered too, so an order placed but not yet saved with its task is the task's again.
    center->load(m_brokerOrders);
    // The stores were ready before the tasks came back: each task is told, as a host tells them
    // at an account's login, and finds its orders' states in them (fills while the desk was down
    // included).
    for (const boost::shared_ptr<TaskImp>& task : center->getTasks())
        for (const auto& entry : m_stores)
            if (task) task->onAccountInited(entry.second->getAccountInfo());
    // Waits for what the reload put on the strand, so the statuses read below are not half brought
    // up to date.
    net::RPCEngine::instance()->postAndWait([] {});
    // Connected before findInstructions() files and resumes the instructions, so the messages that
    // follow from it are not missed.
    watchStatistics();
    findInstructions();
    for (const boost::shared_ptr<TaskImp>& task : center->getTasks()) {
        // The plan's task is known by script name and user together: instructions share the user
        // but not this script name, and tasks of other users may be kept by the same centre.
        CTaskDetailPtr detail = task ? task->getTaskDetail() : CTaskDetailPtr();
        if (detail && detail->m_strScript == kPlanScript && detail->m_zwTag && detail->m_zwTag->m_strUser == kDeskUser)
            m_task = task;
    }
    const bool found = m_task != nullptr;
    if (!m_task) {
        // No task of the plan came back, so a new one is made under the day's tag. Its parameters
        // are empty, as the desk hands it each order itself.
        CZwOrderTagPtr tag = boost::make_shared<CZwOrderTag>();
        tag->m_strUser = kDeskUser;
        tag->m_strDate = tradeDate();
        m_task = center->createTask(kPlanScript, tag, bson::BSONObj(), false, ESCRIPT_RUN_TYPE(1));
        if (!m_task) throw std::runtime_error("the task centre refused the plan's task");
        center->save();
    }
    // The task is on disk before its first order goes out, so a restart finds it.
    net::RPCEngine::instance()->postAndWait([center] { center->flushQueues(); });
    // Second of two stages: the call before it empties the task centre's queues, and this one
    // flushes the persistence service that stores what came out of them.
    persist::CPersistService::instance()->flush();
    CTaskDetailPtr detail = m_task->getTaskDetail();
    // The orders the desk follows are the task's own where it has them (a cancel goes through it).
    for (auto& entry : m_orders)
        for (const COrderInfoPtr& own : detail->m_orders)
            if (own && own->getKey() == entry.second->getKey()) entry.second = own;
    // A task that was found makes this a continued morning even when the broker's books were not
    // kept.
    if (m_continued || found) {
        m_continued = true;
        size_t positions = 0;
        for (const auto& entry : m_stores) positions += heldCount(*entry.second);
        for (const Sub& s : m_subs) positions += heldCount(*s.store);
        size_t placed = 0;
        // Counts plain orders alone; the steps that run tasks are already in the number of
        // instructions printed before it.
        for (size_t i = 0; i < m_placed.size(); ++i) placed += m_placed[i] && m_config.plan[i].kind == DeskStep::ORDER;
        m_out << "continuing from persistence: the morning of " << tradeDate() << " is back (" << positions
              << " positions held, task " << detail->m_nTaskId << " with " << detail->m_orders.size()
              << " orders, " << m_instructions.size() << " instructions with their tasks); " << placed
              << " plan orders are at the broker, the morning goes on after quote ";
        if (subscribed())
            m_out << m_broker->quoteSequence() << "\n";
        else
            m_out << std::min<int64_t>(m_broker->quoteSequence(), m_config.quotes.size()) << "/"
                  << m_config.quotes.size() << "\n";
    }
    m_out << "task " << detail->m_nTaskId << " of the plan is kept\n";
    // The desk's user runs the task, as a trader does, or resumes it where a restart paused it;
    // the operation is carried out on the task's strand, and the plan goes on once it has.
    const int status = taskStatus(*detail);
    // A task that has not started is run and a paused one is resumed. A task already running or
    // ended gets no operation.
    if (status < TASK_STATUS_RUNNING || status == TASK_STATUS_PAUSED) {
        dispatchAsDesk(*m_task, status == TASK_STATUS_PAUSED ? TASK_OP_RESUME : TASK_OP_RUN);
        net::RPCEngine::instance()->postAndWait([] {});
    }
}

namespace {

// The broker's order as the order information a task keeps of it.
boost::shared_ptr<COrderInfo> orderInfoOf(const COrderDetail& order, int operationType) {
    // Reads order.m_orderTag without a test, so callers check it first, as findPlacedSteps() does.
    // The tag is copied, which keeps the task's later changes out of the broker's record.
    auto info = boost::make_shared<COrderInfo>();
    info->m_accountInfo = order.m_accountInfo;
    info->m_zwTag = boost::dynamic_pointer_cast<CZwOrderTag>(order.m_orderTag->copy());
    // These four ids name the order at the broker. They let the task match the order again and the
    // router assign its deals.
    info->m_orderTag = boost::make_shared<COrderTag>();
    info->m_orderTag->m_nRespId1 = order.m_nFrontID;
    info->m_orderTag->m_nRespId2 = order.m_nSessionID;
    info->m_orderTag->m_strOrderRef = order.m_strOrderRef;
    info->m_orderTag->m_strOrderSysID = order.m_strOrderSysID;
    info->m_strExchangeId = order.m_strExchangeID;
    info->m_strInstrumentId = order.m_strInstrumentID;
    info->m_eOperationType = operationType;
    info->m_nDirection = order.m_nDirection;
    info->m_nOffsetFlag = order.m_nOffsetFlag;
    info->m_nHedgeFlag = order.m_nHedgeFlag;
    info->m_eBrokerPriceType = order.m_eBrokerPriceType;
    info->m_dPrice = order.m_dLimitPrice;
    info->m_nOrderNum = order.m_nVolumeTotalOriginal;
    info->m_nBusinessNum = order.m_nVolumeTraded;
    info->m_strOrderExtra = order.m_orderTag->m_strOrderExtra;
    // Not complete and no deals counted yet: the task brings both up to date from the store's
    // order and deals (an unset completion time would read as complete, and the task would not
    // follow a resting order).
    info->m_dCompleteTime = 0.0;
    info->m_nDealNum = 0;
    return info;
}

}  // namespace

// Splits the broker's orders in two. Those of instructions go to m_brokerOrders for their tasks;
// those with a step mark also set m_placed, join m_orders and, for a sub-account, are made known
// to the router. Orders with neither are left alone.
void Desk::findPlacedSteps() {
    std::vector<std::pair<size_t, boost::shared_ptr<COrderInfo> > > found;
    for (const auto& entry : m_stores) {
        for (const IDataPtr& record : entry.second->getVector(COrderDetail::TYPE_ID)) {
            auto order = boost::dynamic_pointer_cast<COrderDetail>(record);
            if (!order || !order->m_orderTag) continue;
            // An instruction's order is its task's: offered to the task centre, which hands it to
            // the task even when the task was saved before it.
            const int command = order->m_orderTag->m_nCommandID;
            // A command id is the step's index plus one, so id 3 belongs to plan[2]. An id outside
            // the plan, or of a step without a task of its own, falls through to the test of the
            // mark.
            if (command > 0 && static_cast<size_t>(command) <= m_config.plan.size() &&
                m_config.plan[command - 1].runsTask()) {
                m_brokerOrders.push_back(orderInfoOf(*order, operationOf(m_config.plan[command - 1].action).type));
                continue;
            }
            const int step = stepOfMark(order->m_orderTag->m_strOrderExtra);
            // The first order found for a step is taken; a mark outside the plan or a step already
            // set is passed over.
            if (step < 0 || static_cast<size_t>(step) >= m_config.plan.size() || m_placed[step]) continue;
            m_placed[step] = true;
            found.emplace_back(step, orderInfoOf(*order, operationOf(m_config.plan[step].action).type));
        }
    }
    // The stores were walked account by account, which is not the plan's order. Sorting restores
    // it, and cancelRest() and runStep() depend on that, since they search m_orders from the back
    // for the latest order.
    std::sort(found.begin(), found.end(),
              [](const std::pair<size_t, boost::shared_ptr<COrderInfo> >& a,
                 const std::pair<size_t, boost::shared_ptr<COrderInfo> >& b) { return a.first < b.first; });
    SubAccountRouterPtr router = Dealcore::instance()->getDataCenter()->getSubAccountRouter();
    for (const auto& entry : found) {
        const DeskStep& step = m_config.plan[entry.first];
        m_orders.emplace_back(step, entry.second);
        m_brokerOrders.push_back(entry.second);
        // Whose the parent's order is: the router hands its deals to that sub-account.
        for (const Sub& s : m_subs)
            if (s.config.name == step.account) router->addOrderInfo(s.parentKey, routedOrder(s, *entry.second));
    }
}

// Compares what the core holds for each parent account with the broker's own position records. It
// reports the outcome and corrects nothing.
void Desk::reconcile() {
    for (const auto& entry : m_stores) {
        const std::vector<IDataPtr> queried = m_broker->positionRecords(entry.second->getAccountInfo()->getKey());
        // Differences are logged by the check, one line each.
        const bool same = m_positions->checkParentAccount(entry.second, queried, "");
        m_out << "positions of " << entry.first << (same ? " agree with the broker's" : " differ from the broker's (see the log)")
              << "\n";
    }
}

void Desk::fileSubAccount(const DeskSubAccount& config) {
    boost::shared_ptr<CAccountData> parent = store(config.parent);
    // A copy, because setting the sub-account's id and name on the parent's own record would
    // rename the parent. The parent must have been filed before, as its store is used without a
    // test.
    auto info = boost::dynamic_pointer_cast<CAccountInfo>(parent->getAccountInfo()->copy());
    info->m_strSubAccountId = config.subId;
    info->m_strAccountName = config.name;
    // Its store takes its quotes itself, through the gateway, each applied as it comes.
    auto own = boost::make_shared<CAccountData>(0);
    own->setAccountInfo(info);
    own->setTradeDate(tradeDate());
    CFtConfigAccount settings;
    settings.m_bEnable = true;
    // The sub-account's cash is its own opening amount and does not come out of a calculation on
    // the parent's funds.
    settings.m_dInitialFunds = config.cash;
    Sub entry;
    entry.config = config;
    entry.parentKey = parent->getAccountInfo()->getKey();
    entry.store = own;
    entry.sub = boost::make_shared<SubAccount>(own, settings);
    SubAccountRouterPtr router = Dealcore::instance()->getDataCenter()->getSubAccountRouter();
    // Given before the sub-account is added, so that its first calculation already has the
    // settlement prices to value positions at.
    router->setLastSettlements(entry.parentKey, m_lastSettlements);
    router->addSubAccount(entry.parentKey, entry.sub);
    // place() keeps pointers to these entries in m_unrouted, so they have to stay put while orders
    // wait there to be routed.
    m_subs.push_back(entry);
}

void Desk::recalcSubAccounts() {
    std::set<std::string> parents;
    // A set, so that a parent with two sub-accounts is calculated once and not twice.
    for (const Sub& s : m_subs) parents.insert(s.parentKey);
    SubAccountRouterPtr router = Dealcore::instance()->getDataCenter()->getSubAccountRouter();
    // The sub-accounts are driven from the strand, as the router drives them.
    net::RPCEngine::instance()->postAndWait([&] {
        for (const std::string& key : parents) router->calcNow(key);
    });
}

boost::shared_ptr<COrderInfo> Desk::routedOrder(const Sub& sub, const COrderInfo& placed) {
    // Which parent order is the sub-account's: the broker's ids the task received.
    auto info = boost::make_shared<COrderInfo>();
    // The account is the sub-account's while the ids are those of the parent's order at the
    // broker. That pairing is how the router can tell whose deals they are.
    info->m_accountInfo = sub.store->getAccountInfo();
    // Both tags are copied, so the router's record does not change along with the one the task
    // goes on using.
    if (placed.m_orderTag) info->m_orderTag = boost::dynamic_pointer_cast<COrderTag>(placed.m_orderTag->copy());
    if (placed.m_zwTag) info->m_zwTag = boost::dynamic_pointer_cast<CZwOrderTag>(placed.m_zwTag->copy());
    info->m_eOperationType = placed.m_eOperationType;
    info->m_strExchangeId = placed.m_strExchangeId;
    info->m_strInstrumentId = placed.m_strInstrumentId;
    info->m_dPrice = placed.m_dPrice;
    info->m_nOrderNum = placed.m_nOrderNum;
    return info;
}

// Called from settle() once the broker has been drained, because the copy made by routedOrder()
// needs the ids an order gets on its way there. The list is emptied afterwards, so an order is
// routed once, and the sub-accounts are then calculated again.
void Desk::routeSubOrders() {
    if (m_unrouted.empty()) return;
    SubAccountRouterPtr router = Dealcore::instance()->getDataCenter()->getSubAccountRouter();
    for (const auto& entry : m_unrouted) router->addOrderInfo(entry.first->parentKey, routedOrder(*entry.first, *entry.second));
    m_unrouted.clear();
    recalcSubAccounts();
}

void Desk::fileStore(const DeskAccount& account) {
    auto info = boost::make_shared<CAccountInfo>();
    info->m_nBrokerType = account.brokerType;
    info->m_nPlatformId = 1;
    info->m_strAccountId = account.accountId;
    info->m_strAccountName = account.name;
    // The broker gets the same cash and rates as the store below, so the two sides can agree on
    // funds when start() queries them.
    m_broker->addAccount(info, account.cash, account.commissionRate, account.marginRate);

    // The morning replays faster than it was traded: each quote is applied as it comes, not
    // gathered for the store's price timer.
    auto store = boost::make_shared<CAccountData>(0);
    store->setAccountInfo(info);
    store->setTradeDate(tradeDate());
    auto funds = boost::make_shared<CAccountDetail>();
    funds->m_accountInfo = info;
    // The opening figures: the whole cash as balance and as available, and zero for what is
    // frozen, held, owed or paid.
    funds->m_dPreBalance = funds->m_dBalance = funds->m_dAvailable = funds->m_dInitFunds = account.cash;
    funds->m_dFrozenMargin = funds->m_dFrozenCommission = funds->m_dCurrMargin = funds->m_dFrozenCash = 0.0;
    funds->m_dCommission = funds->m_dCloseProfit = funds->m_dCloseProfitBase = funds->m_dPositionProfit = 0.0;
    funds->m_dInstrumentValue = funds->m_dRateInstrumentValue = funds->m_dStockValue = funds->m_dBondValue = 0.0;
    funds->m_dFundValue = funds->m_dRepoValue = funds->m_dLongValue = funds->m_dShortValue = funds->m_dNetValue = 0.0;
    funds->m_dDeposit = funds->m_dWithdraw = funds->m_dPreCredit = funds->m_dPreMortgage = 0.0;
    funds->m_dRepurchaseBalance = funds->m_dCredit = funds->m_dAssetBalance = funds->m_dTotalDebt = 0.0;
    store->setData(funds);
    // The exchanges' states, as a host files them: continuous trading all morning. A store
    // applies a futures quote only while its exchange trades (the sub-accounts take them over).
    for (const std::string& market : marketsOf(m_config)) {
        auto status = boost::make_shared<CExchangeStatus>();
        status->m_strExchangeID = market;
        status->m_nTimeDelta = 0;
        status->m_eExchangeStatus = EXCHANGE_CONTINUOUS;
        store->setData(status);
    }
    for (const DeskInstrument& i : m_config.instruments) {
        auto fee = boost::make_shared<CInstrumentFee>();
        fee->m_accountInfo = info;
        auto detail = boost::make_shared<CInstrumentDetail>();
        detail->m_strExchangeID = i.market;
        detail->m_strInstrumentID = i.code;
        detail->m_nVolumeMultiple = i.multiple;
        // The fee record carries its own instrument detail, with the same multiple and settlement
        // as the one filed at the data centre in start().
        detail->m_dLastSettlementPrice = lastSettlement(i.code);
        fee->m_instrumentDetail = detail;
        // Futures accounts get commission and margin rates, the others a stock rate. The futures
        // rates go by amount: the ratios by volume are zero, opening and closing cost the same,
        // and long and short take the same margin.
        if (tradesOnMargin(account.brokerType)) {
            auto rates = boost::make_shared<CCommissionRateDetail>();
            rates->m_dOpenRatioByMoney = rates->m_dCloseRatioByMoney = rates->m_dCloseTodayRatioByMoney =
                account.commissionRate;
            rates->m_dOpenRatioByVolume = rates->m_dCloseRatioByVolume = rates->m_dCloseTodayRatioByVolume = 0.0;
            fee->m_commissionRate = rates;
            auto margin = boost::make_shared<CMarginRateDetail>();
            margin->m_strInstrumentID = i.code;
            margin->m_dLongMarginRatioByMoney = margin->m_dShortMarginRatioByMoney = account.marginRate;
            margin->m_dLongMarginRatioByVolume = margin->m_dShortMarginRatioByVolume = 0.0;
            fee->m_marginRates.push_back(margin);
        } else {
            auto rates = boost::make_shared<CStkExchangeRateLimit>();
            rates->m_dCommissionRate = account.commissionRate;
            fee->m_stkRate = rates;
        }
        store->setData(fee);
    }
    // Added after the funds, states and fees are filed, so whoever hears of the account finds them
    // in its store. It is marked as initialised once the core knows it.
    Dealcore::instance()->getDataCenter()->addAccount(info->getKey(), store);
    store->setInitialized(true);
    // Kept in the order of the configuration, which is also the order of the accounts in the
    // printed funds and tables.
    m_stores.emplace_back(account.name, store);
}

// Looks up by code without the market, so the codes of a configuration must differ between
// markets. A code for which no quote was seen gives INVALID_DOUBLE, and the price limits are then
// left as the quote has them.
double Desk::lastSettlement(const std::string& code) const {
    auto it = m_lastSettlements.find(code);
    return it == m_lastSettlements.end() ? INVALID_DOUBLE : it->second;
}

// Searches the parent accounts first and the sub-accounts second; an unknown name gives an empty
// pointer.
boost::shared_ptr<CAccountData> Desk::store(const std::string& accountName) const {
    for (const auto& entry : m_stores)
        if (entry.first == accountName) return entry.second;
    for (const Sub& s : m_subs)
        if (s.config.name == accountName) return s.store;
    return boost::shared_ptr<CAccountData>();
}

// The key is compared with the parent accounts alone. An account not among them, such as a
// sub-account, is shown by its account id, and a missing one as a question mark.
std::string Desk::accountName(const boost::shared_ptr<CAccountInfo>& account) const {
    if (!account) return "?";
    for (const auto& entry : m_stores)
        if (entry.second->getAccountInfo()->getKey() == account->getKey()) return entry.first;
    return account->m_strAccountId;
}

// May be called from another thread than the one that drives the morning, so it formats the line
// and queues it; settle() writes it. A record that is neither an order nor a deal adds no line.
void Desk::onPush(const boost::shared_ptr<CAccountInfo>& account, const IDataPtr& record) {
    std::ostringstream line;
    if (auto order = boost::dynamic_pointer_cast<COrderDetail>(record)) {
        line << "order " << order->m_strOrderSysID << "  " << accountName(account) << "  "
             << (order->m_nDirection == ENTRUST_BUY ? "buy " : "sell ") << order->m_strExchangeID << " "
             << order->m_strInstrumentID << "  " << order->m_nVolumeTraded << "/" << order->m_nVolumeTotalOriginal
             << " @ " << money(order->m_dLimitPrice) << "  " << statusText(order->m_nOrderStatus);
    } else if (auto deal = boost::dynamic_pointer_cast<CDealDetail>(record)) {
        line << "deal  " << deal->m_strTradeID << "  " << accountName(account) << "  "
             << (deal->m_nDirection == ENTRUST_BUY ? "buy " : "sell ") << deal->m_strExchangeID << " "
             << deal->m_strInstrumentID << "  " << deal->m_nVolume << " @ " << money(deal->m_dPrice)
             << "  amount " << money(deal->m_dTradeAmount) << "  commission " << money(deal->m_dComssion);
    } else {
        return;
    }
    // Taken after the line is complete, so the lock covers the queueing alone and no store is read
    // while it is held.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_lines.push_back(line.str());
}

void Desk::settle() {
    // One pass is not enough, because work bounces between the two sides: a broker's answer puts
    // work on the strand, a task there may order again, and that order has to be drained and
    // answered in turn.
    for (int round = 0; round < 3; ++round) {
        m_broker->drain();
        net::RPCEngine::instance()->postAndWait([] {});
    }
    routeSubOrders();
    std::vector<std::string> lines;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Swapping leaves the queue empty and ends the lock at once, so pushes are not held up
        // while the lines are written.
        lines.swap(m_lines);
    }
    for (const std::string& line : lines) m_out << line << "\n";
    writeInstructionProgress();
    // Funds follow just when an order, a deal or a refusal was reported, which keeps quiet quotes
    // from filling the output.
    if (!lines.empty()) writeFunds();
}

void Desk::writeFunds() {
    // The quotes the figures stand on: the replay's last one.
    m_out << "    after quote " << m_quotesReplayed;
    // A subscribed morning has no known length, so the total is left out there.
    if (!subscribed()) m_out << "/" << m_config.quotes.size();
    // Negative until the first quote has been taken; no time is shown then.
    if (m_lastQuoteSeconds >= 0) m_out << " (" << dayTime(m_lastQuoteSeconds) << ")";
    m_out << "\n";
    // Each sub-account is printed indented below its parent, since its trading is part of the
    // parent's at the broker.
    for (const auto& entry : m_stores) {
        writeFundsLine(entry.first, entry.second);
        for (const Sub& s : m_subs)
            if (s.config.parent == entry.first) writeFundsLine("  " + s.config.name, s.store);
    }
}

void Desk::writeFundsLine(const std::string& name, const boost::shared_ptr<CAccountData>& store) {
    boost::shared_ptr<CAccountDetail> funds = store->getAccountDetail();
    if (!funds) return;
    m_out << "    " << name << ": balance " << money(funds->m_dBalance) << ", available " << money(funds->m_dAvailable)
          << ", frozen " << money(funds->m_dFrozenCash) << ", margin " << money(funds->m_dCurrMargin)
          << ", position profit " << money(funds->m_dPositionProfit) << "\n";
}

// Marks the step, reports it and hands the order to the plan's task. One order record is shared by
// m_orders, m_unrouted and the task, so what the task fills in is there for a later cancel and for
// routing.
void Desk::place(size_t stepIndex) {
    const DeskStep& step = m_config.plan[stepIndex];
    const DeskAccount* account = m_config.tradingAccount(step.account);
    // A sub-account's order is the parent's at the broker; the router is told whose it is.
    boost::shared_ptr<CAccountData> target = store(account->name);
    const Operation op = operationOf(step.action);
    auto order = boost::make_shared<COrderInfo>();
    order->m_accountInfo = target->getAccountInfo();
    order->m_strExchangeId = step.market;
    order->m_strInstrumentId = step.code;
    order->m_eOperationType = op.type;
    order->m_nDirection = op.direction;
    order->m_nOffsetFlag = op.offset;
    order->m_nHedgeFlag = HEDGE_SPECULATION;
    order->m_eBrokerPriceType = BROKER_PRICE_LIMIT;
    order->m_dPrice = step.price;
    order->m_nOrderNum = step.volume;
    // stepOfMark() reads this back from the broker's orders after a restart, which is how the step
    // is known as placed. Both sides must use the same mark.
    order->m_strOrderExtra = kStepMark + std::to_string(stepIndex);
    // Set before the outcome is known. A refused order is counted and reported but not placed
    // again.
    m_placed[stepIndex] = true;
    m_out << dayTime(step.seconds) << "  plan: " << step.account << " " << step.action << " " << step.market << " "
          << step.code << " " << step.volume << " @ " << money(step.price) << "\n";
    m_orders.emplace_back(step, order);
    for (const Sub& s : m_subs)
        if (s.config.name == step.account) m_unrouted.emplace_back(&s, order);
    // The callback may come on another thread, so it queues its line under the lock for settle()
    // to write.
    m_task->order_async(order, [this](IDataPtr, const utils::YVError& error) {
        if (error.isSuccess()) return;
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_refused;
        m_lines.push_back("refused: " + error.errorMsg());
    });
}

void Desk::cancelRest(const DeskStep& step) {
    m_out << dayTime(step.seconds) << "  plan: " << step.account << " cancels the rest of " << step.market << " "
          << step.code << "\n";
    // Searches from the newest order back and cancels the first that matches account, market and
    // code. After orders from steps 2 and 5 on the same code, the one from step 5 is cancelled.
    // Without a match nothing is sent.
    for (auto it = m_orders.rbegin(); it != m_orders.rend(); ++it) {
        if (it->first.account != step.account || it->first.market != step.market || it->first.code != step.code)
            continue;
        m_task->cancel_async(it->second, [this](IDataPtr, const utils::YVError& error) {
            if (error.isSuccess()) return;
            std::lock_guard<std::mutex> lock(m_mutex);
            ++m_refused;
            m_lines.push_back("cancel refused: " + error.errorMsg());
        });
        return;
    }
}

COrderCommandPtr Desk::commandRecord(int id, int status, int seconds) const {
    // The instruction as the host files it in the global store, where the task statistics
    // follow it and mirror its task's messages into it, and the panels show it: handed from the
    // fund manager through risk control to the desk, which carries it out.
    auto command = boost::make_shared<COrderCommand>();
    command->m_nID = id;
    command->m_eStatus = status;
    command->m_strTradingDay = tradeDate();
    command->m_nProductID = DemoDay::PRODUCT;
    command->m_nWorkFlowID = DemoDay::WORK_FLOW;
    command->m_eTradeType = TRADER_TYPE_STOCK;
    command->m_eZwHedgeType = ZW_HEDGE_NONE;
    command->m_eStopLossType = STOP_LOSS_NONE;
    // An absolute time in seconds: midnight of the trading day plus the step's time of day.
    command->m_startTime = static_cast<int>(m_day + seconds);
    command->m_vUsers = {kFundManager, kRiskControl, kDeskUser};
    // The history starts with the fund manager's order, stamped with the step's time and not with
    // the clock of the machine, which the replay does not follow.
    auto placed = boost::make_shared<COrderCommandOpRecord>();
    placed->m_strTime = dayTime(seconds);
    placed->m_strUserName = kFundManager;
    placed->m_nOperation = COMMAND_OP_ORDER;
    command->m_opHistory.push_back(placed);
    return command;
}

CCodeOrderParamPtr Desk::shownParam(const std::string& account, const std::string& action, const std::string& market,
                                    const std::string& code, int volume) const {
    // The account must be a configured one, as the parameter is filled from its store without a
    // test.
    CCodeOrderParamPtr param = lastPriceParam(store(account), operationOf(action).type, market, code, volume);
    for (const DeskInstrument& i : m_config.instruments)
        if (i.market == market && i.code == code) param->m_stock->m_strInstrumentName = i.name;
    // Started at zero because fileCommand() adds the dealt volumes on top.
    param->m_nDealNum = 0;
    param->m_dFrozenNum = 0;
    return param;
}

// Builds the whole record anew and files it under the same id, step index plus one, in place of
// the version before. Whatever should survive, such as the mirrored message and the dealt volumes,
// must therefore be passed in or taken from the task.
void Desk::fileCommand(size_t stepIndex, int status, const std::string& message, const boost::shared_ptr<TaskImp>& task) {
    const DeskStep& step = m_config.plan[stepIndex];
    COrderCommandPtr command = commandRecord(static_cast<int>(stepIndex) + 1, status, step.seconds);
    command->m_bServerRun = true;
    command->m_executer = kDeskUser;
    command->m_strMsg = message;
    // A futures account sets the trade type first. A basket sets its own after that and so has the
    // last word.
    if (tradesOnMargin(m_config.account(step.account)->brokerType)) command->m_eTradeType = TRADER_TYPE_FUTURE;
    if (step.kind == DeskStep::BASKET) {
        command->m_eTradeType = TRADER_TYPE_BASKET;
        command->m_eZwHedgeType = ZW_HEDGE_BASKET;
    }
    command->m_stockParams.push_back(shownParam(step.account, step.action, step.market, step.code, step.volume));
    if (step.kind == DeskStep::BASKET)
        command->m_stockParams.push_back(shownParam(step.account, step.action, step.market2, step.code2, step.volume));
    // The volume handed to the task, and what it has dealt of each instrument.
    const COrderInfoVec orders = task ? task->getOrders() : COrderInfoVec();
    command->m_dDeltNum = 0;
    for (const CCodeOrderParamPtr& param : command->m_stockParams) {
        // Without a task, as when the instruction is first filed, nothing has been handed over and
        // the frozen volume stays 0. With one, the full volume counts as handed over.
        if (task) param->m_dFrozenNum = param->m_nNum;
        for (const COrderInfoPtr& order : orders)
            if (order && order->m_nBusinessNum > 0 && order->m_strExchangeId == param->exchangeId() &&
                order->m_strInstrumentId == param->instrumentId())
                param->m_nDealNum += order->m_nBusinessNum;
        // Sums over the instruments. In a basket, two orders that dealt 300 and 200 of the first
        // give it 500; with 400 of the second the instruction shows 900.
        command->m_dDeltNum += param->m_nDealNum;
    }
    Dealcore::instance()->getDataCenter()->updateData("", command);
}

void Desk::fileFairTrades() {
    // Waiting for the fair-trade panel's split: ids after the plan's steps.
    int id = static_cast<int>(m_config.plan.size());
    const int seconds = m_config.quotes.empty() ? 0 : m_config.quotes.front().seconds;
    for (const DeskFairTrade& fair : m_config.fairTrades) {
        // Counts on from the plan's size: with five steps the first fair trade gets id 6, so it
        // cannot meet an id made from a step.
        COrderCommandPtr command = commandRecord(++id, COMMAND_WAITING, seconds);
        CCodeOrderParamPtr param = shownParam(fair.account, fair.action, fair.market, fair.code, fair.volume);
        // Replaces the latest-price setting from lastPriceParam(), as these instructions come with
        // a price of their own.
        param->m_ePriceType = PRICE_TYPE_FIX;
        param->m_dFixPrice = fair.price;
        command->m_stockParams.push_back(param);
        command->m_dDeltNum = 0;
        command->m_bServerRun = false;
        Dealcore::instance()->getDataCenter()->updateData("", command);
    }
}

// Prefers the first algorithmic trade, then the first instruction of any kind. 0 means there is
// none, and no instruction has that id because ids start at 1.
int Desk::richestInstruction() const {
    int richest = 0;
    for (const Instruction& instruction : m_instructions) {
        const DeskStep::Kind kind = m_config.plan[instruction.step].kind;
        if (kind == DeskStep::ALGORITHM) return instruction.commandId;
        if (richest == 0) richest = instruction.commandId;
    }
    return richest;
}

// With basketAndSliced off, steps of these two kinds are passed over and the rest of the plan runs
// as usual.
bool Desk::runs(const DeskStep& step) const {
    return m_config.basketAndSliced || (step.kind != DeskStep::BASKET && step.kind != DeskStep::SLICED);
}

// The common base of the parameters: one account, one instrument, the latest price, an ordinary
// order. Callers then overwrite what their kind of trade needs. The account is read without a
// test.
CCodeOrderParamPtr Desk::lastPriceParam(const boost::shared_ptr<CAccountData>& account, int operation,
                                        const std::string& market, const std::string& code, int volume) {
    auto stock = boost::make_shared<CStockInfo>();
    stock->m_strExchangeID = market;
    stock->m_strInstrumentID = code;
    auto param = boost::make_shared<CCodeOrderParam>();
    param->m_account = account->getAccountInfo();
    param->m_stock = stock;
    param->m_eOperationType = operation;
    param->m_nHedgeFlag = HEDGE_SPECULATION;
    param->m_nNum = volume;
    param->m_ePriceType = PRICE_TYPE_LATEST;
    param->m_eOrderType = ORDER_TYPE_ORDINARY;
    param->m_eUnfilledPriceType = PRICE_TYPE_NONE;
    return param;
}

// Builds tag and parameters for the step's kind, files the instruction, creates its task, writes
// it to disk and then runs it. The instruction is filed before its task exists, so messages of the
// task find a record to go into.
void Desk::startInstruction(size_t stepIndex) {
    const DeskStep& step = m_config.plan[stepIndex];
    boost::shared_ptr<CAccountData> target = store(step.account);
    const Operation op = operationOf(step.action);
    // Plus one, so that step 0 does not get id 0, which findInstructions() and findPlacedSteps()
    // take as no instruction.
    const int commandId = static_cast<int>(stepIndex) + 1;
    CZwOrderTagPtr tag = boost::make_shared<CZwOrderTag>();
    tag->m_strUser = kDeskUser;
    tag->m_strDate = tradeDate();
    tag->m_nCommandID = commandId;
    tag->m_nGroupID = 0;  // in no task group
    // Stays empty for the built-in kinds. createTask() below is told by this where the task runs.
    std::string script;
    bson::BSONObj params;
    m_out << dayTime(step.seconds) << "  plan: instruction " << commandId << ": " << step.account << " " << step.action
          << " " << step.market << " " << step.code << " " << step.volume;
    tag->m_eTradePlatform = TRADE_PLATFORM_BUILTIN;  // the task centre's own trade logics
    if (step.kind == DeskStep::BASKET) {
        auto legs = boost::make_shared<CCodeOrderParamList>();
        legs->m_params.push_back(lastPriceParam(target, op.type, step.market, step.code, step.volume));
        legs->m_params.push_back(lastPriceParam(target, op.type, step.market2, step.code2, step.volume));
        params = BSON("m_param" << legs->toBson());
        tag->m_eOrderType = ORDER_TYPE_ORDINARY;
        tag->m_eTraderType = TRADER_TYPE_BASKET;
        tag->m_eZwHedgeType = ZW_HEDGE_BASKET;
        m_out << " and " << step.market2 << " " << step.code2 << " " << step.volume << " (a basket)\n";
    } else if (step.kind == DeskStep::SLICED) {
        CCodeOrderParamPtr param = lastPriceParam(target, op.type, step.market, step.code, step.volume);
        param->m_eOrderType = ORDER_TYPE_TIME_SLICED;
        param->m_nMaxOrderTimes = step.slices;
        param->m_dOrderInterval = step.interval;
        // A volume of 1000 in 5 slices 30 seconds apart gives a total time of 150 seconds and a
        // slice plan of 200 with a wait of 30.
        param->m_dTotalTime = static_cast<double>(step.slices) * step.interval;
        param->m_strAlgoParam = slicePlan(step.volume / step.slices, step.interval);
        params = BSON("m_param" << param->toBson());
        tag->m_eOrderType = ORDER_TYPE_TIME_SLICED;
        tag->m_eTradePlatform = TRADE_PLATFORM_TIME_SLICED;
        m_out << " in " << step.slices << " slices " << step.interval << " s apart (a time-interval trade)\n";
    } else if (step.kind == DeskStep::ALGORITHM) {
        CCodeOrderParamPtr param = lastPriceParam(target, op.type, step.market, step.code, step.volume);
        // The trigger is set on the same parameter that tells how to order, so the trade logic
        // holds both the condition and the volume.
        param->m_eTriggerType = step.triggerUp ? TRIGGER_UP : TRIGGER_DOWN;
        param->m_dTriggerPrice = step.trigger;
        param->m_eOrderType = ORDER_TYPE_ALGORITHM;
        param->m_eVolumeType = VOLUME_TYPE_REMAIN;  // each order takes the whole rest
        param->m_eUnfilledPriceType = PRICE_TYPE_LATEST;
        param->m_dOrderInterval = kAlgorithmOrderSeconds;
        param->m_dCancelInterval = kAlgorithmCancelSeconds;
        params = BSON("m_param" << param->toBson());
        tag->m_eOrderType = ORDER_TYPE_ALGORITHM;
        m_out << " once the last price is " << (step.triggerUp ? "up at " : "down at ") << money(step.trigger)
              << " (a price-triggered algorithmic trade)\n";
    } else if (step.kind == DeskStep::INSTRUCTION) {
        CCodeOrderParamPtr param = lastPriceParam(target, op.type, step.market, step.code, step.volume);
        param->m_eTriggerType = step.triggerUp ? TRIGGER_UP : TRIGGER_DOWN;
        param->m_dTriggerPrice = step.trigger;
        params = BSON("m_param" << param->toBson());
        tag->m_eOrderType = ORDER_TYPE_ORDINARY;
        m_out << " once the last price is " << (step.triggerUp ? "up at " : "down at ") << money(step.trigger)
              << " (an ordinary trade)\n";
    } else {
        script = step.script;
        // A script gets plain named fields in place of a parameter record. The casts put the
        // enumeration values in as integers, the form in which the type, direction and offset of
        // the operation are passed too.
        bson::BSONObjBuilder b;
        b.append("account", target->getAccountInfo()->getKey());
        b.append("market", step.market);
        b.append("code", step.code);
        b.append("op", op.type);
        b.append("direction", op.direction);
        b.append("buy", static_cast<int>(ENTRUST_BUY));
        b.append("offset", op.offset);
        b.append("hedge", static_cast<int>(HEDGE_SPECULATION));
        b.append("priceType", static_cast<int>(BROKER_PRICE_LIMIT));
        b.append("price", step.price);
        b.append("volume", step.volume);
        params = b.obj();
        m_out << " @ " << money(step.price) << " (the script " << script << ")\n";
    }
    fileCommand(stepIndex, COMMAND_RUNNING, std::string());

    boost::shared_ptr<TaskCenter> center = Dealcore::instance()->getTaskCenter();
    Instruction instruction;
    instruction.step = stepIndex;
    instruction.commandId = commandId;
    // A built-in trade runs on the server; a script is the installation's, run by the desk's core.
    instruction.task = center->createTask(script, tag, params, script.empty(), SCRIPT_RUN_CALLBACK);
    // Set whether or not the task was made, so a refused instruction is reported once and not
    // tried again at a later quote.
    m_placed[stepIndex] = true;
    if (!instruction.task) {
        ++m_refused;
        m_out << "refused: the task centre took no task for instruction " << instruction.commandId << "\n";
        return;
    }
    // On disk before the logic's first order, so a restart finds the task and not a second one.
    center->save();
    net::RPCEngine::instance()->postAndWait([center] { center->flushQueues(); });
    persist::CPersistService::instance()->flush();
    dispatchAsDesk(*instruction.task, TASK_OP_RUN);
    net::RPCEngine::instance()->postAndWait([] {});
    // Appended after the run has been handled on the strand. A refused instruction never gets
    // here, so each entry has a task, and the methods that walk the list use it without a test.
    m_instructions.push_back(instruction);
}

// Rebuilds m_instructions from the tasks that came back. A task counts when it is the desk's, its
// command id lies within the plan and belongs to a step that runs a task, and the step has no task
// yet. Each one found is marked as placed, filed again and set going where it had stopped.
void Desk::findInstructions() {
    boost::shared_ptr<TaskCenter> center = Dealcore::instance()->getTaskCenter();
    for (const boost::shared_ptr<TaskImp>& task : center->getTasks()) {
        CTaskDetailPtr detail = task ? task->getTaskDetail() : CTaskDetailPtr();
        if (!detail || !detail->m_zwTag || detail->m_zwTag->m_strUser != kDeskUser) continue;
        const int command = detail->m_zwTag->m_nCommandID;
        // The id is tested for being positive before it is turned into an index, since id 0 would
        // give plan[-1].
        if (command <= 0 || static_cast<size_t>(command) > m_config.plan.size() ||
            !m_config.plan[command - 1].runsTask() || m_placed[command - 1])
            continue;
        Instruction instruction;
        instruction.step = static_cast<size_t>(command) - 1;
        instruction.commandId = command;
        instruction.task = task;
        m_placed[instruction.step] = true;
        const int status = taskStatus(*detail);
        // The instruction comes back as the host kept it: with the message mirrored into it last.
        std::string message;
        {
            IData::Lock lock(detail);
            message = detail->m_strMsg;
        }
        fileCommand(instruction.step, status >= TASK_STATUS_COMPLETED ? COMMAND_COMPLETED : COMMAND_RUNNING, message,
                    task);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Entered by hand, because the statistics may not repeat a message from before the
            // restart and instructionsMirrored() would then wait for it in vain.
            m_mirrored[command] = message;
        }
        // A task a restart paused goes on where it was.
        if (status == TASK_STATUS_PAUSED || status < TASK_STATUS_RUNNING) {
            dispatchAsDesk(*task, status == TASK_STATUS_PAUSED ? TASK_OP_RESUME : TASK_OP_RUN);
        }
        m_instructions.push_back(instruction);
    }
    net::RPCEngine::instance()->postAndWait([] {});
    // The task centre's order need not be the plan's; the reports and richestInstruction() go by
    // the order of this list.
    std::sort(m_instructions.begin(), m_instructions.end(),
              [](const Instruction& a, const Instruction& b) { return a.step < b.step; });
}

// Prints an instruction when its status, traded volume or message differs from what was shown
// last, and stays silent otherwise. On the first showing of an end it files the instruction again
// with its final volumes.
void Desk::writeInstructionProgress() {
    for (Instruction& instruction : m_instructions) {
        CTaskDetailPtr detail = instruction.task->getTaskDetail();
        int status = 0;
        int traded = 0;
        std::string message;
        {
            // The three values are read under one lock, so a line does not pair a new status with
            // an old volume.
            IData::Lock lock(detail);
            status = taskStatus(*detail);
            traded = detail->m_nBusinessNum;
            message = detail->m_strMsg;
        }
        if (status == instruction.shownStatus && traded == instruction.shownTraded && message == instruction.shownMsg)
            continue;
        // True once for each instruction: shownStatus is updated right after it, so a later change
        // of the message does not file the end again.
        const bool ended = status >= TASK_STATUS_COMPLETED && instruction.shownStatus < TASK_STATUS_COMPLETED;
        instruction.shownStatus = status;
        instruction.shownTraded = traded;
        instruction.shownMsg = message;
        m_out << "instruction " << instruction.commandId << " (task " << detail->m_nTaskId << "): "
              << taskStatusText(status) << ", " << traded << "/" << plannedVolume(m_config.plan[instruction.step]) << " traded"
              << (message.empty() ? std::string() : ": " + message) << "\n";
        if (ended) {
            std::string mirrored;
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                // The text the statistics delivered, not the task's own, so filing the record does
                // not run ahead of them. It is read in a block of its own, which frees m_mutex
                // before fileCommand() sends the record out.
                mirrored = m_mirrored[instruction.commandId];
            }
            // A task that completed ends its instruction as completed. Stopped, dropped or failed
            // ones end it as ended.
            fileCommand(instruction.step, status == TASK_STATUS_COMPLETED ? COMMAND_COMPLETED : COMMAND_ENDED, mirrored,
                        instruction.task);
        }
    }
}

void Desk::watchStatistics() {
    TaskStatistics* statistics = TaskStatistics::instance();
    // Without statistics nothing is connected, and the counters printed in instructionTable() stay
    // as they are.
    if (!statistics) return;
    m_statsMessageConnection = statistics->sigCommandMessage.connect([this](int id, std::string message, bool) {
        // Counted outside the lock, which guards the map alone; instructionTable() reads the
        // counter without the lock as well.
        ++m_statsMessages;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_mirrored[id] = message;
    });
    m_statsUploadConnection = statistics->sigUploadTask.connect([this](IDataPtr) { ++m_statsUploads; });
}

boost::shared_ptr<CPriceData> Desk::quoteRecord(const DeskQuote& q) {
    auto price = boost::make_shared<CPriceData>();
    price->m_nPlatformId = 1;
    price->m_strExchangeID = q.market;
    price->m_strInstrumentID = q.code;
    price->m_dLastPrice = q.last;
    price->m_dBidPrice1 = q.bid;
    price->m_nBidVolume1 = q.bidVolume;
    price->m_dAskPrice1 = q.ask;
    price->m_nAskVolume1 = q.askVolume;
    // Written as hh:mm:ss. The broker keeps it with its last quote, and runSubscribedMorning()
    // turns it back into seconds to learn how far the matching had come.
    price->m_strUpdateTime = dayTime(q.seconds);
    price->m_dUpperLimitPrice = q.upperLimit;
    price->m_dLowerLimitPrice = q.lowerLimit;
    return price;
}

void Desk::runStep(size_t stepIndex) {
    const DeskStep& step = m_config.plan[stepIndex];
    if (step.kind != DeskStep::CANCEL) {
        // Covers steps found at the broker or with a task after a restart, and kinds switched off
        // in the configuration.
        if (m_placed[stepIndex] || !runs(step)) return;
        if (step.kind == DeskStep::ORDER)
            place(stepIndex);
        else
            startInstruction(stepIndex);
        return;
    }
    // A cancel already carried out left its order cancelled at the broker.
    for (auto it = m_orders.rbegin(); it != m_orders.rend(); ++it) {
        if (it->first.account != step.account || it->first.market != step.market || it->first.code != step.code)
            continue;
        // Empty as long as the order has no id from the broker. It cannot be looked up then, and
        // the cancel goes ahead.
        const std::string sysId = it->second->m_orderTag ? it->second->m_orderTag->m_strOrderSysID : std::string();
        // A sub-account's order is kept under its parent at the broker, so the parent's store is
        // the one to ask.
        boost::shared_ptr<CAccountData> parent = store(m_config.tradingAccount(step.account)->name);
        boost::shared_ptr<COrderDetail> order = sysId.empty() ? nullptr : parent->getOrderById(sysId);
        if (order && (order->m_nOrderStatus == ENTRUST_STATUS_CANCELED_5 ||
                      order->m_nOrderStatus == ENTRUST_STATUS_CANCELED_6))
            return;
        // Just the newest matching order counts, the same one that cancelRest() would pick.
        break;
    }
    cancelRest(step);
}

void Desk::takeQuote(const DeskQuote& q, size_t& nextStep, size_t progressEvery) {
    // Steps due up to the quote's time run before it is published, so their orders are already at
    // the broker when the quote is matched. With steps at 34200 and 34260, a quote at 34230 runs
    // the first and leaves the second for later.
    while (nextStep < m_config.plan.size() && m_config.plan[nextStep].seconds <= q.seconds) {
        // Moved on before the step runs, so a step is taken up once whatever becomes of it.
        const size_t step = nextStep++;
        m_broker->setNow(m_day + m_config.plan[step].seconds);
        runStep(step);
        settle();
    }
    m_broker->setNow(m_day + q.seconds);
    m_broker->publishQuote(quoteRecord(q));
    ++m_quotesReplayed;
    m_lastQuoteSeconds = q.seconds;
    // ordersLeftBehind() compares live orders with this price, so it must be set before
    // holdForAlgorithms() below.
    m_lastPrices[q.market + " " + q.code] = q.last;
    settle();
    holdForAlgorithms();
    const bool last = !subscribed() && m_quotesReplayed == m_config.quotes.size();
    // progressEvery must not be 0, as it divides here. The last quote of a configured morning gets
    // its line even when the count does not come out even.
    if (m_quotesReplayed % progressEvery == 0 || last) {
        m_out << "replaying quotes: " << m_quotesReplayed;
        if (!subscribed()) m_out << "/" << m_config.quotes.size();
        m_out << " (" << dayTime(q.seconds) << ")\n";
        writeFunds();
    }
}

// Starts after the quotes the broker's books already count, moves past the steps due by then and
// replays the rest. Returns the number of refusals, which includes orders, cancels and
// instructions.
int Desk::runMorning() {
    if (subscribed()) return runSubscribedMorning();
    const std::vector<DeskQuote>& quotes = m_config.quotes;
    // The quotes the broker matched before a restart are history, and so are the steps due
    // before the last of them: placed then (the broker has them) or refused then.
    const size_t first = static_cast<size_t>(std::min<int64_t>(m_broker->quoteSequence(), quotes.size()));
    size_t nextStep = 0;
    // The count goes on from the earlier run. With 120 of 300 quotes matched before, the next one
    // taken is number 121.
    m_quotesReplayed = first;
    if (first > 0) {
        m_lastQuoteSeconds = quotes[first - 1].seconds;
        while (nextStep < m_config.plan.size() && m_config.plan[nextStep].seconds <= quotes[first - 1].seconds)
            ++nextStep;
        // The broker's last quotes, as its books kept them, reach the core again: the stores
        // value their holdings at them even when nothing is left to replay.
        for (const DeskInstrument& instrument : m_config.instruments) {
            boost::shared_ptr<CPriceData> last = m_broker->queryQuote(0, instrument.market, instrument.code);
            // An instrument the broker has had no quote for is left out and gets its price from
            // the replay.
            if (!last) continue;
            m_lastPrices[instrument.market + " " + instrument.code] = last->m_dLastPrice;
            m_broker->deliverQuote(last);
        }
        settle();
    }
    // Ten progress lines or so for a morning: 250 quotes give one every 25. Below ten quotes the
    // division would give 0, so each quote gets a line.
    const size_t progressEvery = quotes.size() >= 10 ? quotes.size() / 10 : 1;
    for (size_t i = first; i < quotes.size() && !m_stopRequested; ++i) {
        DeskQuote q = quotes[i];
        // The file has no limits: the exchange's 10% either side of yesterday's settlement.
        const double settlement = lastSettlement(q.code);
        if (settlement != INVALID_DOUBLE) {
            // Rounds to the cent. A settlement of 12.34 gives 1357.4, rounded to 1357 and so 13.57
            // above, and 1110.6, rounded to 1111 and so 11.11 below.
            q.upperLimit = std::round(settlement * 110) / 100;
            q.lowerLimit = std::round(settlement * 90) / 100;
        }
        takeQuote(q, nextStep, progressEvery);
    }
    settle();
    return m_refused;
}

namespace {
// Quotes between progress lines when the morning's length is not known beforehand.
const size_t kSubscribedProgressEvery = 60;

// The reverse of dayTime(): 09:30:15 gives 34215. A text without three numbers, such as an empty
// one, gives -1, which the caller takes as no quote matched.
int secondsOfDayTime(const std::string& t) {
    int h = 0, m = 0, s = 0;
    if (std::sscanf(t.c_str(), "%d:%d:%d", &h, &m, &s) != 3) return -1;
    return h * 3600 + m * 60 + s;
}
}  // namespace

// Takes quotes as they arrive until each instrument has one at or after morningEnd, a stop is
// asked for, or next() gives no more. The steps and the output then follow takeQuote() as in a
// morning from the configuration.
int Desk::runSubscribedMorning() {
    if (m_stopRequested) return m_refused;
    // After a restart the broker's last quote of each instrument tells what was matched: those
    // quotes, and the steps due before the latest of them, are history.
    m_quotesReplayed = static_cast<size_t>(m_broker->quoteSequence());
    int matchedUpTo = -1;
    std::set<std::string> ended;
    for (const DeskInstrument& i : m_config.instruments) {
        boost::shared_ptr<CPriceData> last = m_broker->queryQuote(0, i.market, i.code);
        const int seconds = last ? secondsOfDayTime(last->m_strUpdateTime) : -1;
        if (seconds < 0) continue;
        // Tells the subscription up to what time this instrument was matched. Each has its own
        // time, since one may have got further than another before the restart.
        m_subscription->takenUpTo(i.market, i.code, seconds);
        matchedUpTo = std::max(matchedUpTo, seconds);
        // An instrument that had reached the end before the restart may send nothing more, and the
        // loop below would wait for it without this entry.
        if (seconds >= m_options.morningEnd) ended.insert(i.market + " " + i.code);
    }
    size_t nextStep = 0;
    if (m_quotesReplayed > 0) {
        m_lastQuoteSeconds = matchedUpTo;
        while (nextStep < m_config.plan.size() && m_config.plan[nextStep].seconds <= matchedUpTo) ++nextStep;
    }
    DeskQuote q;
    while (ended.size() < m_config.instruments.size() && !m_stopRequested && m_subscription->next(q)) {
        takeQuote(q, nextStep, kSubscribedProgressEvery);
        // One instrument reaching the end does not stop the others. Being a set, it counts an
        // instrument once however many late quotes follow.
        if (q.seconds >= m_options.morningEnd) ended.insert(q.market + " " + q.code);
    }
    if (!m_stopRequested) {
        m_out << "replaying quotes: " << m_quotesReplayed << " (" << dayTime(m_lastQuoteSeconds) << ")\n";
        writeFunds();
    }
    settle();
    return m_refused;
}

void Desk::requestStop() {
    // Set before the lock is asked for, so the replay and hold loops see the stop even when there
    // is no subscription. The call below ends the subscription, on which next() may be waiting.
    m_stopRequested = true;
    std::lock_guard<std::mutex> lock(m_subscriptionMutex);
    if (m_subscription) m_subscription->stop();
}

// Goes from the inside out: the task centre's queues, the sub-accounts, then the flush of the
// persistence service, which has to come last to include what the first two handed over.
void Desk::persistNow() {
    boost::shared_ptr<TaskCenter> center = Dealcore::instance()->getTaskCenter();
    net::RPCEngine::instance()->postAndWait([center] { center->flushQueues(); });
    // The sub-accounts save as they are calculated; what the quotes since moved is saved here.
    net::RPCEngine::instance()->postAndWait([this] {
        for (const Sub& s : m_subs) {
            // The parent's store stays locked while its sub-account is saved, so others that take
            // this lock cannot change the parent in between.
            CAccountData::Lock parentLock(store(s.config.parent));
            s.sub->save();
        }
    });
    persist::CPersistService::instance()->flush();
}

// Ends the run but not the trading day: tasks are saved as they stand, without being completed or
// waited for, so a later start can resume them. It shares m_finished with finish(), and whichever
// comes first decides.
void Desk::suspend() {
    if (m_finished) return;
    m_finished = true;
    settle();
    persistNow();
}

// Completes the plan's task, waits a limited time for the instructions and for their last
// messages, and saves. An instruction still running after the wait is reported and saved as it is.
void Desk::finish() {
    if (m_finished) return;
    m_finished = true;
    settle();
    if (m_task && taskStatus(*m_task->getTaskDetail()) < TASK_STATUS_COMPLETED) {
        // The plan is done: the task completes, and is kept with its orders.
        dispatchAsDesk(*m_task, TASK_OP_COMPLETE);
    }
    // Settling in each round lets fills and progress through while waiting. The loop ends as soon
    // as no instruction runs, so the full 20 seconds are spent just when one does not end.
    for (int round = 0; round < kEndWaitRounds && runningInstructions() > 0; ++round) {
        std::this_thread::sleep_for(std::chrono::milliseconds(kMirrorWaitMs));
        settle();
    }
    for (const Instruction& instruction : m_instructions)
        if (taskStatus(*instruction.task->getTaskDetail()) < TASK_STATUS_COMPLETED)
            m_out << "instruction " << instruction.commandId << " still runs at the end of the morning\n";
    // The statistics mirror each task's last message into its instruction at their next tick.
    for (int round = 0; round < kMirrorWaitRounds && !instructionsMirrored(); ++round)
        std::this_thread::sleep_for(std::chrono::milliseconds(kMirrorWaitMs));
    persistNow();
}

namespace {

void positionRows(std::ostringstream& table, const std::string& name, const boost::shared_ptr<CAccountData>& store) {
    char row[256];
    for (const IDataPtr& record : store->getVector(CPositionDetail::TYPE_ID)) {
        auto p = boost::dynamic_pointer_cast<CPositionDetail>(record);
        if (!p || p->m_nVolume == 0) continue;
        // The position cost is used where it is set, the opening cost otherwise.
        const double cost = p->m_dPositionCost != INVALID_DOUBLE ? p->m_dPositionCost : p->m_dOpenCost;
        std::snprintf(row, sizeof row, "  %-10s %-6s %-8s %5s %8d %12s %14s %12s\n", name.c_str(),
                      p->m_strExchangeID.c_str(), p->m_strInstrumentID.c_str(),
                      p->m_nDirection == ENTRUST_BUY ? "long" : "short", p->m_nVolume, money(p->m_dOpenPrice).c_str(),
                      money(cost).c_str(), money(p->m_dPositionProfit).c_str());
        table << row;
    }
}

void fundsRow(std::ostringstream& table, const std::string& name, const boost::shared_ptr<CAccountData>& store) {
    boost::shared_ptr<CAccountDetail> f = store->getAccountDetail();
    // A store without a funds record gets no row.
    if (!f) return;
    char row[256];
    std::snprintf(row, sizeof row, "  %-10s %14s %14s %12s %12s %12s %14s\n", name.c_str(), money(f->m_dBalance).c_str(),
                  money(f->m_dAvailable).c_str(), money(f->m_dFrozenCash).c_str(), money(f->m_dCurrMargin).c_str(),
                  money(f->m_dCommission).c_str(), money(f->m_dPositionProfit).c_str());
    table << row;
}

// An order still working at the broker: neither complete nor wholly dealt.
bool liveOrder(const COrderInfoPtr& order) {
    // An order for 500 with 300 dealt and no completion time is live; a cancelled one has a
    // completion time and is not, though 200 are missing.
    return order && order->m_dCompleteTime <= 0.0 && order->m_nBusinessNum < order->m_nOrderNum;
}

}  // namespace

// The status is read under the record's lock, because the task may be changing it on its strand.
// Values from TASK_STATUS_COMPLETED on count as ended, however the task ended.
bool Desk::running(const Instruction& instruction) {
    CTaskDetailPtr detail = instruction.task->getTaskDetail();
    IData::Lock lock(detail);
    return taskStatus(*detail) < TASK_STATUS_COMPLETED;
}

// Lists, by key, what the replay should still wait for: a running sliced trade between two slices,
// and a live order of an algorithmic trade whose price is no longer the last one. Keys in
// m_heldOut were waited for before and are left out.
std::vector<std::string> Desk::ordersLeftBehind() const {
    std::vector<std::string> behind;
    for (const Instruction& instruction : m_instructions) {
        const DeskStep& step = m_config.plan[instruction.step];
        if (step.kind == DeskStep::SLICED) {
            // Its slices wait in real time while the replay runs faster than the market: with
            // its last slice ended, the replay waits for the next one, so each slice trades at
            // the quotes of its own time, not at whatever quote the replay has reached.
            const std::vector<COrderInfoPtr> orders = instruction.task->getOrders();
            const bool live = std::any_of(orders.begin(), orders.end(), liveOrder);
            // The number of orders is part of the key, so giving up on one slice does not give up
            // on the next: step 2 with three orders is "slice 2 3", and after its fourth order
            // "slice 2 4".
            const std::string key = "slice " + std::to_string(instruction.step) + " " + std::to_string(orders.size());
            // Waits while the trade runs, has no live order and has placed fewer orders than its
            // slices. With 5 slices and 5 orders no further one is expected.
            if (running(instruction) && !live && orders.size() < static_cast<size_t>(step.slices) &&
                !m_heldOut.count(key))
                behind.push_back(key);
            continue;
        }
        if (step.kind != DeskStep::ALGORITHM) continue;
        auto last = m_lastPrices.find(step.market + " " + step.code);
        // No price has come for this instrument yet, so there is nothing to compare its orders
        // with.
        if (last == m_lastPrices.end()) continue;
        for (const COrderInfoPtr& order : instruction.task->getOrders()) {
            if (!liveOrder(order)) continue;
            if (!isZero(order->m_dPrice - last->second) && !m_heldOut.count(order->getKey()))
                behind.push_back(order->getKey());
        }
    }
    return behind;
}

void Desk::holdForAlgorithms() {
    // The market the desk replays moves faster than it traded: it waits, as the market's pace
    // would, for an algorithmic trade to cancel a live order the last price has left and to
    // order its remainder again, and for a sliced trade's next slice.
    // A stop does not wait: the daemon's grace before its kill is shorter than a full hold.
    for (int round = 0; round < kHoldRounds && !m_stopRequested && !ordersLeftBehind().empty(); ++round) {
        // Gives the trade real time to act; settle() then carries its cancel or new order through
        // the broker before the list is looked at again.
        std::this_thread::sleep_for(std::chrono::milliseconds(kMirrorWaitMs));
        settle();
    }
    // An order the trade did not act on in time is not waited for again.
    for (const std::string& key : ordersLeftBehind()) m_heldOut.insert(key);
}

// Each running instruction adds one; the method's name is spelled out because the local variable
// hides it.
size_t Desk::runningInstructions() const {
    size_t running = 0;
    for (const Instruction& instruction : m_instructions) running += Desk::running(instruction);
    return running;
}

// Compares each task's message with the one the statistics delivered last. An instruction without
// a message has nothing to wait for. One difference is enough to answer false, and finish() then
// asks again after a pause.
bool Desk::instructionsMirrored() {
    // A copy first: no record lock is taken under m_mutex, which the pushes take.
    std::map<int, std::string> mirrored;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        mirrored = m_mirrored;
    }
    for (const Instruction& instruction : m_instructions) {
        CTaskDetailPtr detail = instruction.task->getTaskDetail();
        std::string message;
        {
            IData::Lock recordLock(detail);
            message = detail->m_strMsg;
        }
        auto it = mirrored.find(instruction.commandId);
        if (!message.empty() && (it == mirrored.end() || it->second != message)) return false;
    }
    return true;
}

std::string Desk::instructionTable() {
    std::ostringstream table;
    table << "instructions\n";
    for (const Instruction& instruction : m_instructions) {
        const DeskStep& step = m_config.plan[instruction.step];
        CTaskDetailPtr detail = instruction.task->getTaskDetail();
        int status = 0;
        int traded = 0;
        {
            // Status and volume are copied under the record's lock, and the lock is let go before
            // m_mutex is taken below, so the two are not held together.
            IData::Lock lock(detail);
            status = taskStatus(*detail);
            traded = detail->m_nBusinessNum;
        }
        std::string mirrored;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            auto it = m_mirrored.find(instruction.commandId);
            if (it != m_mirrored.end()) mirrored = it->second;
        }
        table << "  " << instruction.commandId << " " << step.account << " " << step.action << " " << step.market << " "
              << step.code << " " << plannedVolume(step) << " task " << detail->m_nTaskId << " " << taskStatusText(status)
              << " traded " << traded << " orders " << instruction.task->getOrders().size() << "\n";
        if (!mirrored.empty()) table << "    instruction message: " << mirrored << "\n";
    }
    TaskStatistics* statistics = TaskStatistics::instance();
    table << "task statistics: " << m_instructions.size() << " instructions followed, " << m_statsMessages.load()
          << " task messages mirrored into them, " << m_statsUploads.load() << " task records handed out; "
          << "stop-profit/stop-loss watch " << (statistics && statistics->stopProfitLoss() ? "on" : "off") << "\n";
    // The task centre may have no thread manager, which the table then says in place of the
    // counts.
    boost::shared_ptr<TaskThreadManager> workers = Dealcore::instance()->getTaskCenter()->getThreadManager();
    if (workers)
        table << "task workers: " << workers->threadCount() << " threads, " << workers->runningCount() << " running, "
              << workers->waitingCount() << " waiting\n";
    else
        table << "task workers: none started\n";
    return table.str();
}

std::string Desk::finalTable() {
    std::ostringstream table;
    char row[256];
    table << "positions\n";
    // The widths repeat those in positionRows(), and the funds heading those in fundsRow(); a
    // change to one needs the same change in the other, or the columns no longer line up.
    std::snprintf(row, sizeof row, "  %-10s %-6s %-8s %5s %8s %12s %14s %12s\n", "account", "market", "code", "side",
                  "volume", "open price", "cost", "profit");
    table << row;
    for (const auto& entry : m_stores) {
        positionRows(table, entry.first, entry.second);
        for (const Sub& s : m_subs)
            if (s.config.parent == entry.first) positionRows(table, s.config.name, s.store);
    }
    table << "funds\n";
    std::snprintf(row, sizeof row, "  %-10s %14s %14s %12s %12s %12s %14s\n", "account", "balance", "available",
                  "frozen", "margin", "commission", "pos. profit");
    table << row;
    for (const auto& entry : m_stores) {
        fundsRow(table, entry.first, entry.second);
        for (const Sub& s : m_subs)
            if (s.config.parent == entry.first) fundsRow(table, s.config.name, s.store);
    }
    size_t orders = 0;
    // Parent stores alone are counted: a sub-account's order is its parent's at the broker and
    // would otherwise count twice.
    for (const auto& entry : m_stores) orders += entry.second->getVector(COrderDetail::TYPE_ID).size();
    table << "orders at the broker: " << orders << "\n";
    table << instructionTable();
    return table.str();
}

}  // namespace host
}  // namespace zavodurez
