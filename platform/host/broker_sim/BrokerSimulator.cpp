/*
 * Plays a broker in memory: it takes orders and cancels, fills them against the last quotes, and
 * keeps the cash, holdings, orders and deals of each account. Orders, cancels, queries and
 * published quotes are posted to one worker thread, which runs them one after another in the order
 * they were posted. Each piece of work changes the books under m_mutex and collects its records in
 * an Outcome; the callback and the pushes follow once the mutex is released. m_queueMutex guards
 * just the queue and the worker. Accounts have to be added before keepBooksIn, which fills the
 * accounts it finds and can write the books to a file after each later change.
 */
#include "host/broker_sim/BrokerSimulator.h"

#include <cerrno>
#include <cmath>
#include <algorithm>
#include <cstdio>
#include <future>
#include <limits>

#include <boost/make_shared.hpp>
#include <mongo/bson/bson_validate.h>

#include "Dealcore/Dealcore.h"
#include "Dealcore/base/data/center/DataCenter.h"
#include "recstore/RecordCodes.h"
#include "recstore/RecordEnums.h"
#include "recstore/StructDes.h"
#include "recstore/records/CAccountDetail.h"
#include "recstore/records/CAccountInfo.h"
#include "recstore/records/CDealDetail.h"
#include "recstore/records/COrderDetail.h"
#include "recstore/records/COrderInfo.h"
#include "recstore/records/COrderTag.h"
#include "recstore/records/CPositionDetail.h"
#include "recstore/records/CPriceData.h"
#include "recstore/records/CZwOrderTag.h"
#include "recstore/records/OrderResp.h"
#include "toolbox/Clock.h"
#include "toolbox/DateTime.h"
#include "toolbox/LogCenter.h"
#include "toolbox/SafeFile.h"
#include "toolbox/StringUtil.h"

namespace zavodurez {
namespace host {

namespace {

// The same front and session numbers go into an order's record and into the answer to its request,
// so the two can be matched.
const int kFrontId = 1;
const int kSessionId = 1;
// The largest volume one order may have; place refuses anything above it.
const int kMaxVolume = 100000000;
// The books of a day are a few hundred kilobytes at most; a larger file is not ours.
const std::size_t kMaxBooksBytes = 64u << 20;

// The upper bound matters as much as the others: the largest double, often used as an unset price,
// is finite and positive, and would pass without it.
bool usable(double price) { return std::isfinite(price) && price > 0 && price < 1e12; }

// Splits the accounts into two kinds: these types pay margin and hold long and short sides, the
// others pay the full value and hold one side.
bool tradesOnMargin(int brokerType) {
    return brokerType == BROKER_TYPE_FUTURE || brokerType == BROKER_TYPE_GOLD || brokerType == BROKER_TYPE_FUTURE_LIKE;
}

// Any direction other than ENTRUST_BUY counts as a sell throughout the simulator.
bool isBuy(int direction) { return direction == ENTRUST_BUY; }

// The side of the holding a closing order takes from: a margin account's sell closes its long
// holding, its buy the short one; a stock account holds one side.
int sideClosed(bool margin, int direction) {
    return margin ? (isBuy(direction) ? ENTRUST_SELL : ENTRUST_BUY) : ENTRUST_BUY;
}

// Pads with zeros to eight digits, so that ids sort as text in the order of their numbers: 42
// gives 00000042, which comes before 00000100.
std::string pad(int number) {
    char text[16];
    std::snprintf(text, sizeof text, "%08d", number);
    return text;
}

// Anything but an array gives an empty list, and elements that are not objects are skipped. Each
// object is owned, so it does not depend on the buffer of the array.
std::vector<bson::BSONObj> objectsOf(const bson::BSONElement& array) {
    std::vector<bson::BSONObj> out;
    if (array.type() != bson::Array) return out;
    bson::BSONObjIterator it(array.embeddedObject());
    while (it.more()) {
        bson::BSONElement e = it.next();
        if (e.type() == bson::Object) out.push_back(e.embeddedObject().getOwned());
    }
    return out;
}

// The record must not be null. The copy lets a record leave the books without its receiver sharing
// the object the simulator goes on changing.
template <class T>
boost::shared_ptr<T> copyOf(const boost::shared_ptr<T>& record) {
    return boost::dynamic_pointer_cast<T>(record->copy());
}

}  // namespace

BrokerSimulator::BrokerSimulator(PushFunc push) : m_push(std::move(push)) {
    if (!m_push) {
        // The core and its data centre are looked up at each push, not once here, so the simulator
        // can be made before them; a push that finds either absent is dropped.
        m_push = [](const std::string& accountKey, IDataPtr record) {
            DealcorePtr core = Dealcore::instance();
            if (!core) return;
            if (DataCenterPtr dataCenter = core->getDataCenter()) dataCenter->updateData(accountKey, record);
        };
    }
}

// Joins the worker before the members go, since posted work uses them through this.
BrokerSimulator::~BrokerSimulator() { stop(); }

void BrokerSimulator::start() {
    std::lock_guard<std::mutex> lock(m_queueMutex);
    // A second start while the worker exists does nothing. After stop the thread is no longer
    // joinable, so the simulator can be started again.
    if (m_worker.joinable()) return;
    m_stopping = false;
    m_worker = std::thread([this] { run(); });
}

// Work already posted still runs before this returns. It joins the worker, so it has to be called
// from another thread.
void BrokerSimulator::stop() {
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        if (!m_worker.joinable()) return;
        m_stopping = true;
    }
    m_queueReady.notify_all();
    // Joined without m_queueMutex: the worker needs that mutex to take the rest of the queue, and
    // holding it here would block both threads.
    m_worker.join();
}

// Work posted before start stays in the queue and runs once there is a worker.
void BrokerSimulator::post(std::function<void()> work) {
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        m_queue.push_back(std::move(work));
    }
    m_queueReady.notify_one();
}

void BrokerSimulator::run() {
    for (;;) {
        std::function<void()> work;
        {
            std::unique_lock<std::mutex> lock(m_queueMutex);
            // The condition is tested before waiting as well, so work posted before the worker got
            // here is not missed.
            m_queueReady.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            if (m_queue.empty()) return;  // stopping, and everything posted has run
            work = std::move(m_queue.front());
            m_queue.pop_front();
        }
        // Runs without m_queueMutex, so the work may itself post more.
        work();
    }
}

// Waits until everything posted before this call has run. It posts a marker at the end of the
// queue; as the queue is first in, first out, the marker runs last.
void BrokerSimulator::drain() {
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        // Without a worker nobody would run the marker, and on the worker itself the wait would
        // block the one thread that could; both cases return at once.
        if (!m_worker.joinable() || std::this_thread::get_id() == m_worker.get_id()) return;
    }
    std::promise<void> done;
    std::future<void> waited = done.get_future();
    post([&done] { done.set_value(); });
    waited.wait();
}

// --- set-up ---

void BrokerSimulator::addAccount(boost::shared_ptr<CAccountInfo> account, double cash, double commissionRate,
                                 double marginRate) {
    // The account must not be null, as its key is read here. The margin kind is settled once from
    // the broker type, and the starting cash is kept apart from the cash that trading changes,
    // since fundsRecord reports both.
    std::lock_guard<std::mutex> lock(m_mutex);
    Account& entry = m_accounts[account->getKey()];
    entry.info = account;
    entry.margin = tradesOnMargin(account->m_nBrokerType);
    entry.cash = entry.startCash = cash;
    entry.commissionRate = commissionRate;
    entry.marginRate = marginRate;
}

void BrokerSimulator::addInstrument(const std::string& market, const std::string& code, int multiple) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // A multiple of zero or less is stored as 1, so values are never multiplied by zero or turned
    // negative.
    m_multiples[utils::zwStockKey(market, code)] = multiple > 0 ? multiple : 1;
}

// The cost is the value of the whole holding, not a price per unit: 2 lots at 3000 with a multiple
// of 10 cost 60000. What is frozen stays as it is, and an unknown account is ignored. Books
// restored later replace what is set here.
void BrokerSimulator::setHolding(const std::string& accountKey, const std::string& market, const std::string& code,
                                 int direction, int volume, double cost) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_accounts.find(accountKey);
    if (it == m_accounts.end()) return;
    SimHolding& held = holdingOf(it->second, market, code, direction);
    held.volume = volume;
    held.cost = cost;
}

// A negative value returns to the system clock, as getCurrentTime takes only values from 0 up.
void BrokerSimulator::setNow(int64_t seconds) { m_now.store(seconds); }

// This is the cash before anything frozen is taken off; an unknown account gives 0.
double BrokerSimulator::cash(const std::string& accountKey) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_accounts.find(accountKey);
    return it == m_accounts.end() ? 0.0 : it->second.cash;
}

// Looks up without creating an entry, unlike holdingOf; an unknown account or holding gives a
// default SimHolding.
SimHolding BrokerSimulator::holding(const std::string& accountKey, const std::string& market, const std::string& code,
                                    int direction) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_accounts.find(accountKey);
    if (it == m_accounts.end()) return SimHolding();
    auto held = it->second.holdings.find(holdingKey(utils::zwStockKey(market, code), it->second.margin, direction));
    return held == it->second.holdings.end() ? SimHolding() : held->second;
}

// Finds or creates the holding, and records its market, code and side under the same key. The
// books and the position records need that identity, so a holding that may be new has to be made
// here and not straight in the holdings map.
SimHolding& BrokerSimulator::holdingOf(Account& account, const std::string& market, const std::string& code,
                                       int direction) {
    // A stock account holds one side, so its holding is always recorded as bought, whatever
    // direction was passed.
    const bool buy = account.margin ? isBuy(direction) : true;
    const std::string key = holdingKey(utils::zwStockKey(market, code), account.margin, direction);
    HoldingId& id = account.ids[key];
    id.market = market;
    id.code = code;
    id.direction = buy ? ENTRUST_BUY : ENTRUST_SELL;
    return account.holdings[key];
}

// For a margin account the side is part of the key, 0 for long and 1 for short, so both can be
// held in one instrument at once. For a stock account the direction is ignored.
std::string BrokerSimulator::holdingKey(const std::string& instrumentKey, bool margin, int direction) {
    if (!margin) return instrumentKey;
    return instrumentKey + KEY_SPLITTER + (isBuy(direction) ? "0" : "1");
}

// An instrument that was never added counts with a multiple of 1.
int BrokerSimulator::multipleOf(const std::string& instrumentKey) const {
    auto it = m_multiples.find(instrumentKey);
    return it == m_multiples.end() ? 1 : it->second;
}

// Takes no lock, because place and fill reach it through nowDate and nowTime while they hold
// m_mutex.
int64_t BrokerSimulator::getCurrentTime() const {
    const int64_t now = m_now.load();
    return now >= 0 ? now : utils::currentSeconds();
}

std::string BrokerSimulator::nowDate() const { return std::to_string(utils::d8_secondToDate(getCurrentTime())); }

std::string BrokerSimulator::nowTime() const {
    return utils::getStrTimeByTime(utils::d8_secondToTime(getCurrentTime()));
}

// --- quotes ---

int64_t BrokerSimulator::subscribeQuote(int platformId, std::string market, std::string code,
                                        const QuoteCallback& callback) {
    // The platform id is recorded but is no part of the key: a quote goes to the subscribers of
    // its market and code on any platform.
    std::lock_guard<std::mutex> lock(m_mutex);
    const int64_t id = m_nextSubscription++;
    m_subscribers[id] = std::make_pair(utils::zwStockKey(market, code), callback);
    m_subscribed.push_back(QuoteCall{platformId, market, code, id});
    return id;
}

// The log of the subscribe calls made; ending a subscription does not remove its call, whereas
// liveSubscriptions counts those still open.
std::vector<BrokerSimulator::QuoteCall> BrokerSimulator::subscribed() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_subscribed;
}

size_t BrokerSimulator::liveSubscriptions() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_subscribers.size();
}

// Stores the quote quietly: no order is matched, no subscriber is called and the quote count stays
// the same. The quote must not be null, as match and booksLocked read through the stored pointer.
void BrokerSimulator::setQuote(int, const std::string& market, const std::string& code,
                               boost::shared_ptr<CPriceData> quote) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_quotes[utils::zwStockKey(market, code)] = quote;
}

// Calls the subscribers on the caller's thread and does nothing else: the quote is not stored and
// fills no order. publishQuote is the way in that does all of it.
void BrokerSimulator::deliverQuote(boost::shared_ptr<CPriceData> quote) {
    if (!quote) return;
    const std::string key = utils::zwStockKey(quote->m_strExchangeID, quote->m_strInstrumentID);
    std::vector<QuoteCallback> targets;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const auto& entry : m_subscribers)
            if (entry.second.first == key) targets.push_back(entry.second.second);
    }
    // The callbacks were copied so that they run without m_mutex and may themselves subscribe,
    // unsubscribe or ask for a quote.
    for (const QuoteCallback& callback : targets) callback(quote);
}

void BrokerSimulator::unSubscribeQuote(int, std::string, std::string, int64_t subscriptionId) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_subscribers.erase(subscriptionId);
}

// Answers at once on the caller's thread with the stored quote, or with a null pointer when there
// is none.
boost::shared_ptr<CPriceData> BrokerSimulator::queryQuote(int, std::string market, std::string code) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_quotes.find(utils::zwStockKey(market, code));
    return it == m_quotes.end() ? boost::shared_ptr<CPriceData>() : it->second;
}

// Goes through the queue, so a quote takes its place among the orders and cancels posted before
// and after it. The pointer itself is kept and handed on, so the caller must not change the quote
// afterwards.
void BrokerSimulator::publishQuote(boost::shared_ptr<CPriceData> quote) {
    if (!quote) return;
    post([this, quote] {
        const std::string key = utils::zwStockKey(quote->m_strExchangeID, quote->m_strInstrumentID);
        std::vector<QuoteCallback> targets;
        Outcome out;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_quotes[key] = quote;
            ++m_quoteSequence;
            // The last quotes and their count are part of the books: a restart takes up the
            // market where it was, not at the quotes of the last fill.
            m_booksChanged = true;
            for (const auto& entry : m_subscribers)
                if (entry.second.first == key) targets.push_back(entry.second.second);
            // The quote is stored first, because match reads it from m_quotes.
            match(key, out);
            // Comes after the fills and under the same lock, so what is written holds the quote
            // together with the fills it caused.
            keepBooksLocked();
        }
        // Subscribers get the quote before the pushes of the orders it filled.
        for (const QuoteCallback& callback : targets) callback(quote);
        deliver(out);
    });
}

std::string BrokerSimulator::getSessionTag(boost::shared_ptr<CAccountInfo>) {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_sessionTag;
}

void BrokerSimulator::setSessionTag(const std::string& tag) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_sessionTag = tag;
}

// Sets the id the next getRequestId returns; from there the ids go up by one.
void BrokerSimulator::setNextRequestId(int64_t id) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_nextRequest = id;
}

// For the pair (3, 7) this gives sim-3-7.
std::string BrokerSimulator::getTaskLocalInfo(std::pair<int, int> info) const {
    return "sim-" + std::to_string(info.first) + "-" + std::to_string(info.second);
}

// --- scripted answers and the request logs ---

void BrokerSimulator::scriptOrder(const ScriptedAnswer& answer) {
    // Scripted answers wait in a queue for each kind of request; each one serves a single request,
    // the oldest first.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_scripted[ORDER_REQUEST].push_back(answer);
}

void BrokerSimulator::scriptCancel(const ScriptedAnswer& answer) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_scripted[CANCEL_REQUEST].push_back(answer);
}

void BrokerSimulator::scriptQuery(const ScriptedAnswer& answer) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_scripted[QUERY_REQUEST].push_back(answer);
}

// kind must be one of ORDER_REQUEST, CANCEL_REQUEST and QUERY_REQUEST.
std::vector<IDataPtr> BrokerSimulator::requests(int kind) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests[kind];
}

// Runs on the caller's thread, so a request is in the log as soon as the call returns, scripted or
// not. Without a scripted answer it returns false and leaves answer as it was.
bool BrokerSimulator::takeScripted(int kind, const IDataPtr& request, ScriptedAnswer& answer) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_requests[kind].push_back(request);
    if (m_scripted[kind].empty()) return false;
    answer = m_scripted[kind].front();
    m_scripted[kind].pop_front();
    return true;
}

void BrokerSimulator::answerScripted(const ScriptedAnswer& scripted, const PrimitiveCallback& callback) {
    // Even a ready answer goes through the queue, so it arrives on the worker and in turn with the
    // real ones. The books stay untouched.
    answer([scripted](IDataPtr& response, Outcome&) {
        response = scripted.response;
        return scripted.error;
    }, callback);
}

void BrokerSimulator::queryOrderInfo(boost::shared_ptr<CAccountInfo>, IDataPtr request, const PrimitiveCallback& callback,
                                     bool, bool) {
    // There is no simulated result for this query: unless one was scripted, a default
    // ScriptedAnswer is sent.
    ScriptedAnswer scripted;
    if (!takeScripted(QUERY_REQUEST, request, scripted)) scripted = ScriptedAnswer();
    answerScripted(scripted, callback);
}

int64_t BrokerSimulator::getRequestId(boost::shared_ptr<CAccountInfo>) {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_nextRequest++;
}

// --- orders ---

void BrokerSimulator::answer(std::function<utils::YVError(IDataPtr&, Outcome&)> work,
                             const PrimitiveCallback& callback) {
    // The one road by which a request is answered: work runs on the worker under m_mutex, returns
    // the error, fills in the response and adds its pushes to out. As the mutex is held, work must
    // not call the public methods that lock it.
    post([this, work, callback] {
        Outcome out;
        IDataPtr response;
        utils::YVError error;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            error = work(response, out);
            // Before the callback, so the books have been written, if they can be, when the caller
            // learns the result.
            keepBooksLocked();
        }
        // The callback comes before the pushes: a caller knows the order id from the answer when
        // the records carrying it arrive. Neither runs under m_mutex, so both may call the
        // simulator again.
        if (callback) callback(error, response);
        deliver(out);
    });
}

// Turns an asynchronous request into a blocking one. The answer comes from the worker, so the
// worker must be running and this must not be called on it, or the wait would not end.
void BrokerSimulator::waitFor(const std::function<void(const PrimitiveCallback&)>& start, IDataPtr& response,
                              utils::YVError* error) {
    std::promise<std::pair<utils::YVError, IDataPtr> > answered;
    std::future<std::pair<utils::YVError, IDataPtr> > waited = answered.get_future();
    start([&answered](utils::YVError e, IDataPtr r) { answered.set_value(std::make_pair(e, r)); });
    const auto result = waited.get();
    response = result.second;
    // A caller that does not want the error passes null.
    if (error) *error = result.first;
}

void BrokerSimulator::order(boost::shared_ptr<CAccountInfo> account, IDataPtr request,
                            const PrimitiveCallback& callback, bool, bool) {
    ScriptedAnswer scripted;
    // A scripted answer replaces the simulation as a whole: no order is placed, nothing is frozen
    // and no number is used.
    if (takeScripted(ORDER_REQUEST, request, scripted)) return answerScripted(scripted, callback);
    answer([this, account, request](IDataPtr& response, Outcome& out) { return place(account, request, response, out); },
           callback);
}

void BrokerSimulator::order_sync(boost::shared_ptr<CAccountInfo> account, IDataPtr request, IDataPtr& response,
                                 utils::YVError* error) {
    // Built on the asynchronous call, so the request log, the scripted answers and the order of
    // the queue apply here as well.
    waitFor([&](const PrimitiveCallback& done) { order(account, request, done, false, false); }, response, error);
}

void BrokerSimulator::cancel(boost::shared_ptr<CAccountInfo>, IDataPtr request, const PrimitiveCallback& callback,
                             bool, bool) {
    ScriptedAnswer scripted;
    if (takeScripted(CANCEL_REQUEST, request, scripted)) return answerScripted(scripted, callback);
    // The account is not looked at here; withdraw finds the order from the request alone.
    answer([this, request](IDataPtr& response, Outcome& out) { return withdraw(request, response, out); }, callback);
}

void BrokerSimulator::cancel_sync(boost::shared_ptr<CAccountInfo> account, IDataPtr request, IDataPtr& response,
                                  utils::YVError* error) {
    waitFor([&](const PrimitiveCallback& done) { cancel(account, request, done, false, false); }, response, error);
}

// Checks an order, freezes what it needs, lets it rest and tries to fill it at once. It runs as
// the work of answer, with m_mutex held. Each refusal returns before anything is frozen or an
// order number is used.
utils::YVError BrokerSimulator::place(const boost::shared_ptr<CAccountInfo>& accountInfo, const IDataPtr& request,
                                      IDataPtr& response, Outcome& out) {
    boost::shared_ptr<COrderInfo> info = boost::dynamic_pointer_cast<COrderInfo>(request);
    if (!info || !accountInfo) return utils::YVError(BROKER_SIM_REFUSED, "委托请求无效");
    auto accountIt = m_accounts.find(accountInfo->getKey());
    if (accountIt == m_accounts.end()) return utils::YVError(BROKER_SIM_REFUSED, "资金账号不存在");
    Account& account = accountIt->second;
    const int volume = info->m_nOrderNum;
    if (volume <= 0 || volume > kMaxVolume) return utils::YVError(BROKER_SIM_REFUSED, "委托数量无效");

    const std::string instrument = utils::zwStockKey(info->m_strExchangeId, info->m_strInstrumentId);
    const bool marketOrder = info->m_eBrokerPriceType == BROKER_PRICE_MARKET;
    double reference = info->m_dPrice;
    // A market order carries no price to go by, so the last price stands in for it when its value
    // is worked out; without a usable one the order is refused.
    if (marketOrder) {
        auto quote = m_quotes.find(instrument);
        reference = quote == m_quotes.end() ? 0.0 : quote->second->m_dLastPrice;
        if (!usable(reference)) return utils::YVError(BROKER_SIM_REFUSED, "无行情, 不能市价委托");
    } else if (!usable(reference)) {
        return utils::YVError(BROKER_SIM_REFUSED, "委托价格无效");
    }

    const bool buy = isBuy(info->m_nDirection);
    // A margin account says by its offset flag whether it opens or closes. For a stock account the
    // flag is not read: a buy opens and a sell closes.
    const bool opening = account.margin ? info->m_nOffsetFlag == OFFSET_OPEN : buy;
    // The multiple turns a price into money: 2 lots at 3000 with a multiple of 10 are worth 60000.
    const double value = reference * volume * multipleOf(instrument);
    Resting resting;
    resting.accountKey = accountInfo->getKey();
    // A limit of 0 marks a market order for match, which then skips the price test.
    resting.limit = marketOrder ? 0.0 : reference;
    if (opening) {
        // With a value of 60000, a margin rate of 0.1 and a commission rate of 0.0001, a margin
        // account needs 6000 + 6 = 6006; a stock account would need 60006.
        const double need = value * (account.margin ? account.marginRate : 1.0) + value * account.commissionRate;
        // Cash frozen for other resting orders is not available twice. The small tolerance keeps a
        // rounding error from refusing an order that takes exactly what is left.
        if (need > account.cash - account.frozenCash + 1e-9) return utils::YVError(BROKER_SIM_REFUSED, "可用资金不足");
        account.frozenCash += need;
        resting.frozenCash = need;
    } else {
        const int heldSide = sideClosed(account.margin, info->m_nDirection);
        SimHolding& held = holdingOf(account, info->m_strExchangeId, info->m_strInstrumentId, heldSide);
        // Volume frozen by other closing orders is taken off first: with 10 held and 6 frozen, an
        // order for 5 is refused and one for 4 goes through.
        if (volume > held.volume - held.frozen) return utils::YVError(BROKER_SIM_REFUSED, "可用持仓不足");
        held.frozen += volume;
        resting.frozenVolume = volume;
    }

    // One number serves twice: 12 becomes the system id 00000012 and the order reference 12.
    // withdraw finds an order by either.
    const int number = m_nextOrder++;
    boost::shared_ptr<COrderDetail> detail = boost::make_shared<COrderDetail>();
    detail->m_accountInfo = accountInfo;
    detail->m_strExchangeID = info->m_strExchangeId;
    detail->m_strProductId = info->m_strProductId;
    detail->m_strInstrumentID = info->m_strInstrumentId;
    detail->m_strInstrumentName = info->m_strInstrumentName;
    detail->m_nDirection = info->m_nDirection;
    detail->m_nOffsetFlag = info->m_nOffsetFlag;
    detail->m_nHedgeFlag = info->m_nHedgeFlag;
    // For a market order the record shows the last price it was valued at, while the limit of 0 in
    // resting is what match goes by.
    detail->m_dLimitPrice = reference;
    detail->m_nVolumeTotalOriginal = volume;
    detail->m_nVolumeTraded = 0;
    detail->m_nVolumeTotal = volume;
    detail->m_nOrderStatus = ENTRUST_STATUS_REPORTED;
    detail->m_strOrderSysID = pad(number);
    detail->m_strOrderRef = std::to_string(number);
    detail->m_nFrontID = kFrontId;
    detail->m_nSessionID = kSessionId;
    // Copied so that the order's tag does not change with the caller's request.
    if (info->m_zwTag) detail->m_orderTag = copyOf(info->m_zwTag);
    detail->m_eBrokerPriceType = info->m_eBrokerPriceType;
    detail->m_strInsertDate = nowDate();
    detail->m_strInsertTime = nowTime();
    detail->m_eEntrustType = info->m_eEntrustType;
    detail->m_dTradeAmount = 0;
    detail->m_dCancelVolume = 0;
    detail->m_bCompleted = false;
    resting.detail = detail;

    boost::shared_ptr<OrderResp> answer = boost::make_shared<OrderResp>();
    answer->m_bSuccess = true;
    answer->m_nRespId1 = kFrontId;
    answer->m_nRespId2 = kSessionId;
    answer->m_nRespId3 = number;
    answer->m_strOrderRef = detail->m_strOrderRef;
    response = answer;

    // Queued before match runs, so the receiver sees the order as reported before it sees any
    // fill.
    out.pushes.emplace_back(resting.accountKey, dayOrder(account, *detail));
    // The entry shares the record in detail, so the fills made by match below show in that same
    // object.
    m_resting[detail->m_strOrderSysID] = resting;
    m_booksChanged = true;
    // The quote already held may fill the order now, in full or in part; what remains rests until
    // a later match.
    match(instrument, out);
    return utils::YVError();
}

// Fills the resting orders of one instrument as far as its current quote allows. Orders are
// matched against the quote, not against each other. The caller holds m_mutex.
void BrokerSimulator::match(const std::string& instrumentKey, Outcome& out) {
    auto quoteIt = m_quotes.find(instrumentKey);
    if (quoteIt == m_quotes.end()) return;
    const CPriceData& quote = *quoteIt->second;
    const int unlimited = std::numeric_limits<int>::max();
    // What the quote offers on each side; an unset size offers everything.
    int askLeft = quote.m_nAskVolume1 > 0 && quote.m_nAskVolume1 != INVALID_INT ? quote.m_nAskVolume1 : unlimited;
    int bidLeft = quote.m_nBidVolume1 > 0 && quote.m_nBidVolume1 != INVALID_INT ? quote.m_nBidVolume1 : unlimited;
    // A quote without a usable ask or bid trades at its last price on that side; if that is
    // unusable too, the orders of the side wait.
    const double ask = usable(quote.m_dAskPrice1) ? quote.m_dAskPrice1 : quote.m_dLastPrice;
    const double bid = usable(quote.m_dBidPrice1) ? quote.m_dBidPrice1 : quote.m_dLastPrice;
    // Erasing a finished order inside the loop would invalidate the loop's own iterator, so the
    // ids are collected and erased afterwards.
    std::vector<std::string> ended;
    for (auto& entry : m_resting) {
        Resting& order = entry.second;
        const COrderDetail& d = *order.detail;
        if (utils::zwStockKey(d.m_strExchangeID, d.m_strInstrumentID) != instrumentKey) continue;
        const bool buy = isBuy(d.m_nDirection);
        const double price = buy ? ask : bid;
        // A reference, because the orders of one side share what the quote offers: what one takes
        // is gone for the next.
        int& left = buy ? askLeft : bidLeft;
        if (!usable(price) || left <= 0) continue;
        // A buy waits while the price is above its limit, a sell while it is below. The tolerance
        // lets equal prices that differ by rounding trade. The fill is made at the quote's price:
        // a buy limited to 10.05 with an ask of 10.00 pays 10.00.
        if (order.limit > 0 && (buy ? price > order.limit + 1e-9 : price < order.limit - 1e-9)) continue;
        // An order for 10 against an offer of 4 fills 4 and leaves 6 resting. An unlimited side is
        // never used up, which is why the next line leaves it alone.
        const int volume = std::min(d.m_nVolumeTotal, left);
        if (left != unlimited) left -= volume;
        fill(order, price, volume, out);
        if (order.detail->m_nVolumeTotal == 0) ended.push_back(entry.first);
    }
    for (const std::string& id : ended) m_resting.erase(id);
}

// Books one trade: it moves the cash and the holding, updates the order, and adds the deal and the
// pushes. The volume must be above 0 and no more than the order has left, as match sees to; the
// division for share relies on it.
void BrokerSimulator::fill(Resting& order, double price, int volume, Outcome& out) {
    Account& account = m_accounts[order.accountKey];
    COrderDetail& d = *order.detail;
    const std::string instrument = utils::zwStockKey(d.m_strExchangeID, d.m_strInstrumentID);
    const int multiple = multipleOf(instrument);
    const double amount = price * volume * multiple;
    const double commission = amount * account.commissionRate;
    const bool buy = isBuy(d.m_nDirection);
    const bool opening = account.margin ? d.m_nOffsetFlag == OFFSET_OPEN : buy;
    // Worked out from the volume still open, before it is reduced below. With 1000 frozen for 10,
    // a fill of 4 releases 400; a later fill of the remaining 6 has a share of 1 and releases the
    // other 600, so nothing stays frozen.
    const double share = static_cast<double>(volume) / d.m_nVolumeTotal;

    if (opening) {
        const double released = order.frozenCash * share;
        // The part filled is no longer held back, because its actual cost is taken from the cash
        // below, at the fill price.
        order.frozenCash -= released;
        account.frozenCash -= released;
        SimHolding& held = holdingOf(account, d.m_strExchangeID, d.m_strInstrumentID, d.m_nDirection);
        held.volume += volume;
        if (account.margin) {
            // Margin moves from cash to usedMargin and is not spent; only the commission is. The
            // holding's cost is the full value of the trade, from which margin and profit are
            // worked out on closing.
            const double margin = amount * account.marginRate;
            account.cash -= margin + commission;
            account.usedMargin += margin;
            held.cost += amount;
        } else {
            account.cash -= amount + commission;
            held.cost += amount + commission;
        }
    } else {
        const int heldSide = sideClosed(account.margin, d.m_nDirection);
        // The identity of this holding was recorded by holdingOf when the order was placed or the
        // books were restored, so the map can be used directly.
        SimHolding& held = account.holdings[holdingKey(instrument, account.margin, heldSide)];
        // Has to be read before the volume goes down. For 10 lots that cost 300000, closing 4
        // takes a share of 120000.
        const double costShare = held.volume > 0 ? held.cost * volume / held.volume : 0.0;
        held.volume -= volume;
        held.frozen -= volume;
        order.frozenVolume -= volume;
        // Futures keep the opening value of what stays open; a stock holding's cost is diluted:
        // what was paid less what the sales brought in, so its profit counts the sales.
        held.cost -= account.margin ? costShare : amount - commission;
        if (account.margin) {
            const double margin = costShare * account.marginRate;
            // A long holding gains when it is sold above its cost, a short one when it is bought
            // back below it: 4 lots with a cost share of 120000 sold for 124000 earn 4000.
            const double profit = heldSide == ENTRUST_BUY ? amount - costShare : costShare - amount;
            account.usedMargin -= margin;
            account.closeProfit += profit;
            // The margin comes back together with the result: at a rate of 0.1 that trade returns
            // 12000 + 4000, less the commission.
            account.cash += margin + profit - commission;
        } else {
            account.cash += amount - commission;
        }
    }
    account.commission += commission;
    m_booksChanged = true;

    // The order record changes only after share was taken from its open volume. Traded and open
    // volume together stay equal to the original volume.
    d.m_nVolumeTraded += volume;
    d.m_nVolumeTotal -= volume;
    d.m_dTradeAmount += amount;
    // An open volume of 0 is also what makes match take the order out of the resting ones.
    d.m_nOrderStatus = d.m_nVolumeTotal == 0 ? ENTRUST_STATUS_FINAL_8 : ENTRUST_STATUS_7;
    d.m_bCompleted = d.m_nVolumeTotal == 0;

    boost::shared_ptr<CDealDetail> deal = boost::make_shared<CDealDetail>();
    deal->m_accountInfo = d.m_accountInfo;
    deal->m_strExchangeID = d.m_strExchangeID;
    deal->m_strProductId = d.m_strProductId;
    deal->m_strInstrumentID = d.m_strInstrumentID;
    deal->m_strInstrumentName = d.m_strInstrumentName;
    // Deals are numbered in a sequence of their own; the order they belong to is given by the
    // system id and the reference.
    deal->m_strTradeID = pad(m_nextTrade++);
    deal->m_strOrderRef = d.m_strOrderRef;
    deal->m_strOrderSysID = d.m_strOrderSysID;
    deal->m_nDirection = d.m_nDirection;
    deal->m_nOffsetFlag = d.m_nOffsetFlag;
    deal->m_nHedgeFlag = d.m_nHedgeFlag;
    deal->m_dPrice = price;
    deal->m_nVolume = volume;
    deal->m_strTradeDate = nowDate();
    deal->m_strTradeTime = nowTime();
    deal->m_dTradeAmount = amount;
    deal->m_dComssion = commission;
    deal->m_eBrokerPriceType = d.m_eBrokerPriceType;
    if (d.m_orderTag) deal->m_orderTag = copyOf(d.m_orderTag);
    deal->m_eEntrustType = d.m_eEntrustType;

    // The day's list keeps this object for queryBusiness and the books, so the push below takes a
    // copy.
    account.deals.push_back(deal);
    out.pushes.emplace_back(order.accountKey, IDataPtr(copyOf(deal)));
    // Each fill pushes the deal, the order, the position and the funds, in this order, and all of
    // them show the state after the fill.
    out.pushes.emplace_back(order.accountKey, dayOrder(account, *order.detail));
    // Opening on margin changes the side that was bought or sold; closing changes the opposite
    // one.
    const int heldSide = opening && account.margin ? d.m_nDirection : sideClosed(account.margin, d.m_nDirection);
    pushPosition(order.accountKey, account, holdingKey(instrument, account.margin, heldSide), out);
    out.pushes.emplace_back(order.accountKey, fundsRecord(account));
}

// Gives back what the order still holds, which after a partial fill is the rest alone. The order's
// amounts are set to 0, so releasing twice does no harm to the account.
void BrokerSimulator::release(Resting& order) {
    Account& account = m_accounts[order.accountKey];
    account.frozenCash -= order.frozenCash;
    order.frozenCash = 0;
    if (order.frozenVolume > 0) {
        const COrderDetail& d = *order.detail;
        const int heldSide = sideClosed(account.margin, d.m_nDirection);
        account.holdings[holdingKey(utils::zwStockKey(d.m_strExchangeID, d.m_strInstrumentID), account.margin, heldSide)]
            .frozen -= order.frozenVolume;
        order.frozenVolume = 0;
    }
}

// Cancels a resting order, named either by the tag of a COrderInfo or by a COrderDetail. An order
// that is filled or already cancelled rests no more, so cancelling it gives the same error as an
// unknown one.
utils::YVError BrokerSimulator::withdraw(const IDataPtr& request, IDataPtr& response, Outcome& out) {
    std::string sysId;
    std::string orderRef;
    if (auto info = boost::dynamic_pointer_cast<COrderInfo>(request)) {
        if (info->m_orderTag) {
            sysId = info->m_orderTag->m_strOrderSysID;
            orderRef = info->m_orderTag->m_strOrderRef;
        }
    } else if (auto detail = boost::dynamic_pointer_cast<COrderDetail>(request)) {
        sysId = detail->m_strOrderSysID;
        orderRef = detail->m_strOrderRef;
    }
    // The system id is the key of the resting orders and is tried first; the reference needs a
    // walk through them and serves when the id is empty or not found.
    auto it = sysId.empty() ? m_resting.end() : m_resting.find(sysId);
    if (it == m_resting.end() && !orderRef.empty()) {
        for (it = m_resting.begin(); it != m_resting.end(); ++it)
            if (it->second.detail->m_strOrderRef == orderRef) break;
    }
    if (it == m_resting.end()) return utils::YVError(BROKER_SIM_CANCEL_FAILED, "撤单失败, 委托不存在或已完成");

    Resting& order = it->second;
    // Read before release, which sets frozenVolume to 0. It tells whether a holding changed and
    // has to be pushed.
    const bool heldBack = order.frozenVolume > 0;
    release(order);
    COrderDetail& d = *order.detail;
    // An order for 10 with 4 traded ends with 6 cancelled, 4 traded and nothing open.
    d.m_dCancelVolume = d.m_nVolumeTotal;
    d.m_nVolumeTotal = 0;
    // The status tells a cancel after a partial fill from one where nothing was traded.
    d.m_nOrderStatus = d.m_nVolumeTraded > 0 ? ENTRUST_STATUS_CANCELED_5 : ENTRUST_STATUS_CANCELED_6;
    d.m_bCompleted = true;

    boost::shared_ptr<OrderResp> answer = boost::make_shared<OrderResp>();
    answer->m_bSuccess = true;
    answer->m_nRespId1 = d.m_nFrontID;
    answer->m_nRespId2 = d.m_nSessionID;
    answer->m_strOrderRef = d.m_strOrderRef;
    response = answer;

    Account& account = m_accounts[order.accountKey];
    // Keeps the final state among the day's orders, which outlives the resting entry erased below.
    out.pushes.emplace_back(order.accountKey, dayOrder(account, d));
    if (heldBack) {
        const int heldSide = sideClosed(account.margin, d.m_nDirection);
        pushPosition(order.accountKey, account,
                     holdingKey(utils::zwStockKey(d.m_strExchangeID, d.m_strInstrumentID), account.margin, heldSide), out);
    }
    out.pushes.emplace_back(order.accountKey, fundsRecord(account));
    // Comes last, because order and d refer into this entry.
    m_resting.erase(it);
    m_booksChanged = true;
    return utils::YVError();
}

// Keeps a snapshot of the order under its system id, replacing the earlier state, and returns a
// second copy for the push. queryOrder and the books read these snapshots and not the resting
// record, so this has to be called after each change to an order.
IDataPtr BrokerSimulator::dayOrder(Account& account, const COrderDetail& order) {
    boost::shared_ptr<COrderDetail> kept = boost::dynamic_pointer_cast<COrderDetail>(order.copy());
    account.orders[order.m_strOrderSysID] = kept;
    return IDataPtr(copyOf(kept));
}

IDataPtr BrokerSimulator::fundsRecord(const Account& account) const {
    // Every amount the broker does not keep is none (0), not unset.
    boost::shared_ptr<CAccountDetail> funds = boost::make_shared<CAccountDetail>();
    const StructDes& des = funds->getStructDes();
    // Goes through the fields by their description, so every listed double starts at 0. It has to
    // come before the assignments below, which it would otherwise wipe out.
    for (int id : des.m_order) {
        const FieldDes* field = des.findField(id);
        if (field && field->m_nType == EXT_DATA_DOUBLE) funds->setData(id, 0.0);
    }
    funds->m_accountInfo = account.info;
    funds->m_dPreBalance = funds->m_dInitFunds = account.startCash;
    // Frozen cash is still in the cash and is taken off just here; the balance below keeps it.
    funds->m_dAvailable = account.cash - account.frozenCash;
    funds->m_dFrozenCash = account.frozenCash;
    funds->m_dCurrMargin = account.usedMargin;
    funds->m_dCommission = account.commission;
    funds->m_dCloseProfit = account.closeProfit;
    // Margin left the cash when the position was opened and is added back: starting from 100000, a
    // trade with 6000 margin and 6 commission leaves 93994 in cash and a balance of 99994.
    funds->m_dBalance = account.cash + account.usedMargin;
    if (!account.margin) {
        // A stock broker's funds count what the holdings are worth at the last quotes.
        double value = 0;
        double profit = 0;
        holdingsValue(account, value, profit);
        funds->m_dStockValue = funds->m_dInstrumentValue = value;
        funds->m_dPositionProfit = profit;
        funds->m_dBalance += value;
    }
    return funds;
}

// Returns 0 when there is no quote, a price that usable turns down, so callers need a single test
// for both cases.
double BrokerSimulator::lastPrice(const std::string& instrumentKey) const {
    auto quote = m_quotes.find(instrumentKey);
    return quote == m_quotes.end() ? 0.0 : quote->second->m_dLastPrice;
}

// Adds up the holdings at their last prices: 100 shares that cost 1000 are worth 1200 at a last
// price of 12, a profit of 200. Both results are reset first.
void BrokerSimulator::holdingsValue(const Account& account, double& value, double& profit) const {
    value = profit = 0;
    for (const auto& held : account.holdings) {
        auto id = account.ids.find(held.first);
        // Holdings sold out stay in the map with a volume of 0 and are passed over here.
        if (id == account.ids.end() || held.second.volume == 0) continue;
        const std::string instrument = utils::zwStockKey(id->second.market, id->second.code);
        const double last = lastPrice(instrument);
        // Without a usable price a holding counts at its cost, so it adds nothing to the profit
        // and does not make the funds drop.
        const double worth = usable(last) ? last * held.second.volume * multipleOf(instrument) : held.second.cost;
        value += worth;
        profit += worth - held.second.cost;
    }
}

// Builds a new record from the holding, its identity and the last quote. It returns null when the
// key has no holding or no identity. The caller holds m_mutex.
IDataPtr BrokerSimulator::positionRecord(const Account& account, const std::string& key) const {
    auto held = account.holdings.find(key);
    auto id = account.ids.find(key);
    if (held == account.holdings.end() || id == account.ids.end()) return IDataPtr();
    const SimHolding& h = held->second;
    const std::string instrument = utils::zwStockKey(id->second.market, id->second.code);
    const int multiple = multipleOf(instrument);
    const double last = lastPrice(instrument);
    const bool longSide = isBuy(id->second.direction);

    boost::shared_ptr<CPositionDetail> p = boost::make_shared<CPositionDetail>();
    p->m_accountInfo = account.info;
    p->m_strExchangeID = id->second.market;
    p->m_strInstrumentID = id->second.code;
    p->m_nHedgeFlag = HEDGE_SPECULATION;
    p->m_nDirection = id->second.direction;
    p->m_eFutureTradeType = FUTURE_TRADE_COMMON;
    p->m_nVolume = h.volume;
    // The simulator does not tell earlier holdings from today's: the whole volume is reported as
    // today's.
    p->m_nYesterdayVolume = 0;
    p->m_nCanUseVolume = h.volume - h.frozen;
    p->m_nFrozenVolume = h.frozen;
    p->m_nOnRoadVolume = 0;
    p->m_bIsToday = true;
    p->m_strTradingDay = nowDate();
    p->m_dOpenCost = p->m_dPositionCost = h.cost;
    // Undoes the multiple: a cost of 60000 for 2 lots of 10 gives 3000. A holding that was closed
    // in full has a volume of 0, and the test avoids dividing by it.
    p->m_dOpenPrice = h.volume > 0 ? h.cost / (static_cast<double>(h.volume) * multiple) : 0.0;
    p->m_dMargin = account.margin ? h.cost * account.marginRate : 0.0;
    // Without a usable last price the fields below keep the defaults of the record.
    if (usable(last)) {
        const double value = last * h.volume * multiple;
        p->m_dLastPrice = last;
        p->m_dMarketValue = value;
        p->m_dInstrumentValue = value;
        // A short holding gains as the value falls, so the difference is turned round. Both
        // profits are unrealised; what closing earned is in closeProfit.
        p->m_dPositionProfit = p->m_dFloatProfit = longSide ? value - h.cost : h.cost - value;
    }
    return p;
}

void BrokerSimulator::pushPosition(const std::string& accountKey, const Account& account, const std::string& key,
                                   Outcome& out) const {
    // A holding that gives no record adds no push.
    if (IDataPtr position = positionRecord(account, key)) out.pushes.emplace_back(accountKey, position);
}

void BrokerSimulator::answerQuery(const boost::shared_ptr<CAccountInfo>& accountInfo,
                                  const PrimitiveCallback& callback,
                                  std::function<void(const std::string&, Account&, Outcome&)> pushes) {
    // Shared by the account queries: the callback gets the error and an empty response, and the
    // records follow as pushes, the same way as those of a trade. An unknown or null account gives
    // an error and no pushes.
    answer([this, accountInfo, pushes](IDataPtr&, Outcome& out) {
        auto it = accountInfo ? m_accounts.find(accountInfo->getKey()) : m_accounts.end();
        if (it == m_accounts.end()) return utils::YVError(BROKER_SIM_REFUSED, "资金账号不存在");
        pushes(it->first, it->second, out);
        return utils::YVError();
    }, callback);
}

void BrokerSimulator::queryPosition(boost::shared_ptr<CAccountInfo> accountInfo, IDataPtr,
                                    const PrimitiveCallback& callback, bool, bool) {
    answerQuery(accountInfo, callback, [this](const std::string& key, Account& account, Outcome& out) {
        // Includes holdings whose volume is 0, so a receiver also learns of positions that were
        // closed.
        for (const auto& held : account.holdings) pushPosition(key, account, held.first, out);
    });
}

void BrokerSimulator::queryFund(boost::shared_ptr<CAccountInfo> accountInfo, IDataPtr, const PrimitiveCallback& callback,
                                bool, bool) {
    answerQuery(accountInfo, callback, [this](const std::string& key, Account& account, Outcome& out) {
        // Worked out at the time of the query, so a stock account is valued at the latest quotes.
        out.pushes.emplace_back(key, fundsRecord(account));
    });
}

void BrokerSimulator::queryOrder(boost::shared_ptr<CAccountInfo> accountInfo, IDataPtr, const PrimitiveCallback& callback,
                                 bool, bool) {
    answerQuery(accountInfo, callback, [](const std::string& key, Account& account, Outcome& out) {
        // Gives every order of the day in its latest state, the finished ones too, as copies of
        // the kept snapshots.
        for (const auto& order : account.orders) out.pushes.emplace_back(key, IDataPtr(copyOf(order.second)));
    });
}

void BrokerSimulator::queryBusiness(boost::shared_ptr<CAccountInfo> accountInfo, IDataPtr,
                                    const PrimitiveCallback& callback, bool, bool) {
    answerQuery(accountInfo, callback, [](const std::string& key, Account& account, Outcome& out) {
        // Deals come in the order in which they were made.
        for (const auto& deal : account.deals) out.pushes.emplace_back(key, IDataPtr(copyOf(deal)));
    });
}

bson::BSONObj BrokerSimulator::books() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return booksLocked();
}

bool BrokerSimulator::restoreBooks(const bson::BSONObj& doc) {
    std::lock_guard<std::mutex> lock(m_mutex);
    return restoreBooksLocked(doc);
}

// Writes the books into one document; the caller holds m_mutex, so its parts belong to the same
// moment. Rates, multiples, subscriptions and scripted answers are left out, so a restart has to
// set those up again.
bson::BSONObj BrokerSimulator::booksLocked() const {
    bson::BSONObjBuilder doc;
    doc.append("day", m_booksDay);
    doc.append("nextOrder", m_nextOrder);
    doc.append("nextTrade", m_nextTrade);
    doc.append("quoteSequence", static_cast<long long>(m_quoteSequence));
    bson::BSONArrayBuilder quotes(doc.subarrayStart("quotes"));
    for (const auto& quote : m_quotes) quotes.append(quote.second->toBson());
    quotes.done();
    bson::BSONArrayBuilder resting(doc.subarrayStart("resting"));
    for (const auto& entry : m_resting) {
        const Resting& r = entry.second;
        // A resting row names its order by system id alone; the record itself is among the
        // account's orders, where restoreBooksLocked looks it up.
        resting.append(BSON("sysId" << entry.first << "account" << r.accountKey << "limit" << r.limit << "frozenCash"
                                    << r.frozenCash << "frozenVolume" << r.frozenVolume));
    }
    resting.done();
    bson::BSONArrayBuilder accounts(doc.subarrayStart("accounts"));
    for (const auto& entry : m_accounts) {
        const Account& a = entry.second;
        bson::BSONObjBuilder one;
        one.append("key", entry.first);
        one.append("startCash", a.startCash);
        one.append("cash", a.cash);
        one.append("frozenCash", a.frozenCash);
        one.append("commission", a.commission);
        one.append("closeProfit", a.closeProfit);
        one.append("usedMargin", a.usedMargin);
        bson::BSONArrayBuilder holdings(one.subarrayStart("holdings"));
        for (const auto& held : a.holdings) {
            auto id = a.ids.find(held.first);
            // Without its market, code and side a holding could not be restored, as the key is
            // made anew from them.
            if (id == a.ids.end()) continue;
            holdings.append(BSON("market" << id->second.market << "code" << id->second.code << "direction"
                                          << id->second.direction << "volume" << held.second.volume << "frozen"
                                          << held.second.frozen << "cost" << held.second.cost));
        }
        holdings.done();
        bson::BSONArrayBuilder orders(one.subarrayStart("orders"));
        for (const auto& order : a.orders) orders.append(order.second->toBson());
        orders.done();
        bson::BSONArrayBuilder deals(one.subarrayStart("deals"));
        for (const auto& deal : a.deals) deals.append(deal->toBson());
        deals.done();
        accounts.append(one.obj());
    }
    accounts.done();
    return doc.obj();
}

// Takes the books over from a document, for the accounts that were added before; the caller holds
// m_mutex. It returns true if at least one account was found. The accounts come first, then the
// quotes, and the resting orders last, because these refer to the restored day's orders.
bool BrokerSimulator::restoreBooksLocked(const bson::BSONObj& doc) {
    bool restored = false;
    bson::BSONElement accounts = doc.getField("accounts");
    if (accounts.type() != bson::Array) return false;
    // An account the document does not name keeps its present amounts, so what its dropped orders
    // had frozen has to be given back first.
    for (auto& entry : m_resting) release(entry.second);
    m_resting.clear();
    for (const bson::BSONObj& one : objectsOf(accounts)) {
        auto found = m_accounts.find(one.getStringField("key"));
        if (found == m_accounts.end()) continue;
        Account& a = found->second;
        a.startCash = one.getField("startCash").numberDouble();
        a.cash = one.getField("cash").numberDouble();
        a.frozenCash = one.getField("frozenCash").numberDouble();
        a.commission = one.getField("commission").numberDouble();
        a.closeProfit = one.getField("closeProfit").numberDouble();
        a.usedMargin = one.getField("usedMargin").numberDouble();
        a.holdings.clear();
        a.ids.clear();
        for (const bson::BSONObj& held : objectsOf(one.getField("holdings"))) {
            // holdingOf makes the key and the identity again from the market, code and side, so
            // the key itself need not be in the document.
            SimHolding& entry = holdingOf(a, held.getStringField("market"), held.getStringField("code"),
                                          held.getIntField("direction"));
            entry.volume = held.getIntField("volume");
            entry.frozen = std::max(0, held.getIntField("frozen"));
            entry.cost = held.getField("cost").numberDouble();
        }
        a.orders.clear();
        for (const bson::BSONObj& record : objectsOf(one.getField("orders"))) {
            auto order = boost::make_shared<COrderDetail>();
            if (!order->bsonValueFromObj(record)) continue;
            // The stored record is tied to the account object in use now.
            order->m_accountInfo = a.info;
            a.orders[order->m_strOrderSysID] = order;
        }
        a.deals.clear();
        for (const bson::BSONObj& record : objectsOf(one.getField("deals"))) {
            auto deal = boost::make_shared<CDealDetail>();
            if (!deal->bsonValueFromObj(record)) continue;
            deal->m_accountInfo = a.info;
            a.deals.push_back(deal);
        }
        restored = true;
    }
    if (!restored) return false;
    // The counters never go back: with the next number at 40 and 25 in the document it stays 40,
    // so no id given out in this run is used again.
    m_nextOrder = std::max(m_nextOrder, doc.getIntField("nextOrder"));
    m_nextTrade = std::max(m_nextTrade, doc.getIntField("nextTrade"));
    m_quoteSequence = std::max<int64_t>(0, doc.getField("quoteSequence").numberLong());
    for (const bson::BSONObj& record : objectsOf(doc.getField("quotes"))) {
        auto quote = boost::make_shared<CPriceData>();
        if (!quote->bsonValueFromObj(record)) continue;
        // Restored quotes replace those held for the same instrument; the others stay.
        m_quotes[utils::zwStockKey(quote->m_strExchangeID, quote->m_strInstrumentID)] = quote;
    }
    // An order rests on as it was: what it holds back stays frozen in the books restored above.
    for (const bson::BSONObj& r : objectsOf(doc.getField("resting"))) {
        auto account = m_accounts.find(r.getStringField("account"));
        if (account == m_accounts.end()) continue;
        auto order = account->second.orders.find(r.getStringField("sysId"));
        // An order with nothing left open has ended and must not rest again.
        if (order == account->second.orders.end() || order->second->m_nVolumeTotal <= 0) continue;
        Resting resting;
        // A copy, so that later fills change the resting record and reach the day's snapshot only
        // through dayOrder.
        resting.detail = copyOf(order->second);
        resting.accountKey = account->first;
        resting.limit = r.getField("limit").numberDouble();
        resting.frozenCash = r.getField("frozenCash").numberDouble();
        resting.frozenVolume = r.getIntField("frozenVolume");
        m_resting[order->first] = resting;
    }
    return true;
}

// Sets the file the books are kept in and takes up what it holds, if it belongs to the same
// trading day. BOOKS_NEW means there is nothing to continue, BOOKS_BROKEN that the file could not
// be used, with the reason in why.
BrokerSimulator::BooksOutcome BrokerSimulator::keepBooksIn(const std::string& path, const std::string& tradingDay,
                                                            std::string& why) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_booksPath = path;
    m_booksDay = tradingDay;
    // Changes made before this call do not cause a write by themselves; the next change writes the
    // whole books, with those included.
    m_booksChanged = false;
    std::string bytes;
    if (!utils::readRegularFile(path, bytes, kMaxBooksBytes, &why)) {
        // A file that does not exist is the normal first start. errno has to be read right after
        // the failed call, before another call can change it.
        if (errno == ENOENT) return BOOKS_NEW;
        return BOOKS_BROKEN;
    }
    // The smallest BSON document takes 5 bytes, its length and the closing zero. The length it
    // states must equal the size of the file, so a file with bytes after the document is refused
    // too.
    if (bytes.size() < 5 || !bson::validateBSON(bytes.data(), bytes.size()).isOK() ||
        bson::BSONObj(bytes.data()).objsize() != static_cast<int>(bytes.size())) {
        why = path + ": the broker's books do not read back";
        return BOOKS_BROKEN;
    }
    const bson::BSONObj doc = bson::BSONObj(bytes.data()).getOwned();
    // Another day's books: the day starts afresh (and replaces them at its first change).
    if (doc.getStringField("day") != tradingDay) return BOOKS_NEW;
    if (!restoreBooksLocked(doc)) {
        why = path + ": the broker's books hold none of the accounts";
        return BOOKS_BROKEN;
    }
    return BOOKS_RESTORED;
}

// Writes the whole books if something changed and a path was set. answer and publishQuote call it
// once at the end of their work, so an order with several fills costs one write.
void BrokerSimulator::keepBooksLocked() {
    if (!m_booksChanged || m_booksPath.empty()) return;
    m_booksChanged = false;
    const bson::BSONObj doc = booksLocked();
    std::string why;
    // A failed write is logged and trading goes on with the books in memory.
    if (!utils::replaceFileContents(m_booksPath, std::string(doc.objdata(), doc.objsize()), 0600, &why))
        YV_LOG_ERROR(boost::format("broker simulator: the books are not kept: %1%") % why);
}

// Counts the quotes that came through publishQuote; setQuote and deliverQuote do not count.
// Restored books bring their count with them.
int64_t BrokerSimulator::quoteSequence() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_quoteSequence;
}

// Returns the account's positions directly, built at this moment, without the queue, a callback or
// a push. An unknown account gives an empty list.
std::vector<IDataPtr> BrokerSimulator::positionRecords(const std::string& accountKey) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<IDataPtr> out;
    auto it = m_accounts.find(accountKey);
    if (it == m_accounts.end()) return out;
    for (const auto& held : it->second.holdings)
        if (IDataPtr position = positionRecord(it->second, held.first)) out.push_back(position);
    return out;
}

// Hands out the pushes in the order they were added. It must be called without m_mutex, because
// the receiver may call back into the simulator.
void BrokerSimulator::deliver(const Outcome& out) {
    for (const auto& push : out.pushes) m_push(push.first, push.second);
}

}  // namespace host
}  // namespace zavodurez
