/*
 * Carries quote requests to the current upstream client and hands the answers back. A by-count
 * request is sent once and forgotten at its answer, equal subscriptions share one upstream
 * subscription through m_series, and a chain subscription has one of its own and gets the raw
 * documents. Each request is registered under a local id before it is sent, because the answer may
 * come during the sending. m_mutex guards the tables; client calls and handlers run without it.
 * Where a series' delivery mutex is also needed, it is taken before m_mutex.
 */
#include "feedline/QSDataImp.h"

#include <cstdlib>

#include <boost/bind/bind.hpp>

#include "toolbox/DateTime.h"
#include "toolbox/LogCenter.h"
#include "wirelay/RPCClient.h"

namespace se {

namespace {
const char* const kSubscribe = "subscribeByCount";
const char* const kRequestByCount = "requestByCount";
const char* const kUnsubscribe = "unsubscribe";

// Callers pass the field's present value as def, so a missing or non-numeric price leaves the
// quote as it was constructed.
double number(const bson::BSONObj& o, const std::string& name, double def) {
    bson::BSONElement e = o[name];
    return e.isNumber() ? e.numberDouble() : def;
}
// Whole numbers of either width, and doubles inside the range of a 64-bit count (an unset
// price is the largest double).
long long integer(const bson::BSONObj& o, const std::string& name) {
    bson::BSONElement e = o[name];
    if (e.type() == bson::NumberInt || e.type() == bson::NumberLong) return e.numberLong();
    if (e.type() == bson::NumberDouble) {
        // The bounds lie just inside the 64-bit range, since casting a double beyond it is
        // undefined. 2.7 becomes 2; the largest double and NaN fail the test and give 0.
        double d = e.numberDouble();
        if (d > -9.2e18 && d < 9.2e18) return static_cast<long long>(d);
    }
    return 0;
}
std::string text(const bson::BSONObj& o, const char* name) {
    bson::BSONElement e = o[name];
    return e.type() == bson::String ? e.str() : std::string();
}
}  // namespace

QSDataImp::QSDataImp(const DataHelperPtr& helper, const boost::shared_ptr<utils::Configuration>& config)
    : m_helper(helper), m_config(config) {}

void QSDataImp::setMarkets(const std::vector<std::string>& markets) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_markets = markets;
}

std::vector<std::string> QSDataImp::markets() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_markets;
}

// Gives a null pointer when the push has no "data" document, which callers take as nothing to
// deliver. Missing fields inside "data" do not reject the quote.
quoter::QuoterAllDataPtr QSDataImp::quoteFromPush(const bson::BSONObj& push) {
    bson::BSONElement d = push["data"];
    if (d.type() != bson::Object) return quoter::QuoterAllDataPtr();
    bson::BSONObj o = d.embeddedObject();
    quoter::QuoterAllDataPtr q(new quoter::QuoterAllData);
    int date = std::atoi(text(o, "m_strTradingDay").c_str());
    std::string t = text(o, "m_strUpdateTime");
    int hms = 0;
    int h = 0, m = 0, s = 0;
    // "09:30:15" becomes 9 * 10000 + 30 * 100 + 15 = 93015. A text that does not parse leaves 0,
    // the start of the day.
    if (std::sscanf(t.c_str(), "%d:%d:%d", &h, &m, &s) == 3) hms = h * 10000 + m * 100 + s;
    // Without a trading day timeMs keeps its initial value; the milliseconds come in a field of
    // their own and are added on top.
    if (date > 0) q->timeMs = utils::timeToMilliseconds(date, hms) + integer(o, "m_nUpdateMillisec");
    q->last = number(o, "m_dLastPrice", q->last);
    q->open = number(o, "m_dOpenPrice", q->open);
    q->high = number(o, "m_dHighestPrice", q->high);
    q->low = number(o, "m_dLowestPrice", q->low);
    q->settlement = number(o, "m_dSettlementPrice", q->settlement);
    q->preSettlement = number(o, "m_dPreSettlementPrice", q->preSettlement);
    q->turnover = number(o, "m_dTurnover", 0);
    q->volume = integer(o, "m_nVolume");
    // Read through integer although the field may come as a double, so an unset value, the largest
    // double, ends up as 0.
    q->openInterest = integer(o, "m_dOpenInterest");
    for (int i = 0; i < quoter::QuoterAllData::kLevels; ++i) {
        // Upstream names count levels from 1: index 0 reads "m_dBidPrice1". A missing level keeps
        // its initial price and gets volume 0.
        std::string n = std::to_string(i + 1);
        q->bidPrice[i] = number(o, "m_dBidPrice" + n, q->bidPrice[i]);
        q->askPrice[i] = number(o, "m_dAskPrice" + n, q->askPrice[i]);
        q->bidVolume[i] = static_cast<int>(integer(o, "m_nBidVolume" + n));
        q->askVolume[i] = static_cast<int>(integer(o, "m_nAskVolume" + n));
    }
    return q;
}

namespace {
// The same parameters serve the one-time request and the subscription; only the call name sent
// with them differs.
bson::BSONObj seriesParams(const quoter::TSMetaRequest& request, int platformId) {
    bson::BSONObjBuilder b;
    b.append("platform_id", platformId);
    b.append("market", request.meta.market);
    b.append("stock", request.meta.stock);
    b.append("metaId", request.meta.metaId);
    b.append("period", static_cast<long long>(request.meta.period));
    b.append("startTime", static_cast<long long>(request.region.startTime));
    b.append("timeTag", static_cast<long long>(request.region.timeTag));
    b.append("count", static_cast<long long>(request.region.count));
    b.append("model", 0);
    return b.obj();
}
}  // namespace

// Two requests share an upstream subscription exactly when these fields are equal. Market SH,
// stock 600000, metaId 5, period 60000, both times 0 and count 10 give
// "2:SH6:600000|5|60000|0|0|10"; with count 20 it would be another series.
std::string QSDataImp::seriesKey(const quoter::TSMetaRequest& request) {
    // Lengths before the texts: no two series share a key.
    const quoter::TSMetaInfo& m = request.meta;
    return std::to_string(m.market.size()) + ':' + m.market + std::to_string(m.stock.size()) + ':' + m.stock + '|' +
           std::to_string(m.metaId) + '|' + std::to_string(m.period) + '|' + std::to_string(request.region.startTime) +
           '|' + std::to_string(request.region.timeTag) + '|' + std::to_string(request.region.count);
}

// Called with m_mutex held after each change of the members. It builds a new list instead of
// changing the old one, because onSeriesAnswer walks the list it picked up without the lock. A
// request that ends during such a walk can still get that one quote.
void QSDataImp::remakeFanout(Shared& shared) {
    auto fanout = std::make_shared<Fanout>();
    fanout->reserve(shared.members.size());
    for (const auto& kv : shared.members)
        if (kv.second) fanout->push_back(kv.second);
    shared.fanout = fanout;
}

// The id returned is local, the one unrequestData takes, and not the upstream's number. When both
// handlers are given only result is used; data stands in when result is empty.
long long QSDataImp::request_async(const quoter::TSMetaRequest& request, const QuoteResultFunc& result,
                                   const QuoteResultFunc& data) {
    if (request.requestType != REQUEST_BY_COUNT) return joinSeries(request, result ? result : data);
    long long id;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Registered before send, because onAnswer drops an answer whose id it does not find.
        id = ++m_nNextId;
        Request& r = m_requests[id];
        r.result = result ? result : data;
        r.market = request.meta.market;
        r.platformId = m_nPlatformId;
    }
    send(id, kRequestByCount, seriesParams(request, m_nPlatformId), true);
    return id;
}

long long QSDataImp::joinSeries(const quoter::TSMetaRequest& request, const QuoteResultFunc& result) {
    const std::string key = seriesKey(request);
    long long id = 0;
    bool first = false;
    std::shared_ptr<std::mutex> delivery;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        id = ++m_nNextId;
        Request& r = m_requests[id];
        r.result = result;
        r.market = request.meta.market;
        r.platformId = m_nPlatformId;
        r.series = key;
        Shared& sh = m_series[key];
        // Only the request that finds the series empty subscribes upstream; later ones just join
        // the members.
        first = sh.members.empty();
        if (first) {
            // The first request's id marks this life of the series. If request 5 opens a key and
            // ends, and request 8 opens it again, an answer still carrying 5 is dropped instead of
            // reaching 8.
            sh.generation = id;
            sh.upstream.platformId = m_nPlatformId;
            sh.upstream.market = request.meta.market;
        }
        sh.members[id] = result;
        remakeFanout(sh);
        // The shared pointer keeps the mutex alive even if the series is erased before it is
        // locked below.
        delivery = sh.delivery;
    }
    if (first) {
        sendSeries(key, id, seriesParams(request, m_nPlatformId));
        return id;
    }
    // What a subscription of its own would have been sent first.
    std::lock_guard<std::mutex> order(*delivery);
    // Delivery stays locked from here until the handler returns, so no newer quote can be handed
    // out between reading last and passing it on; the newcomer would otherwise get an old quote
    // after a newer one.
    std::vector<quoter::QuoterBasePtr> last;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_series.find(key);
        // Looked up again, because the request may have been ended while this thread waited for
        // the delivery mutex. It then gets nothing.
        if (it != m_series.end() && it->second.members.count(id)) last = it->second.last;
    }
    if (!last.empty() && result) result(0, 0, last);
    return id;
}

void QSDataImp::sendSeries(const std::string& key, long long generation, const bson::BSONObj& params) {
    net::RPCClientPtr client = m_helper->getClient();
    if (!client || !client->isConnected()) return;
    // The client keeps the handler, so the handler holds only a weak pointer: a subscription does
    // not keep this object alive, and a push after its end is ignored.
    boost::weak_ptr<QSDataImp> weak = shared_from_this();
    const long long seq = client->emitSubscribe(kSubscribe, params, [weak, key, generation](const bson::BSONObj& r,
                                                                                          const bson::BSONObj& e, int) {
        if (boost::shared_ptr<QSDataImp> self = weak.lock()) self->onSeriesAnswer(key, generation, r, e);
    });
    Request cancelled;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_series.find(key);
        // The number and address are stored only if the series is still the one that was sent.
        // Otherwise it ended before its number was known, unrequestData had nothing to cancel
        // with, and the new subscription is cancelled here.
        if (it != m_series.end() && it->second.generation == generation) {
            it->second.upstream.upstreamSeq = seq;
            it->second.upstream.address = client->remoteAddress();
            return;
        }
        cancelled.upstreamSeq = seq;
        cancelled.address = client->remoteAddress();
        cancelled.platformId = m_nPlatformId;
    }
    // Every request of the series ended while it was being sent.
    cancelUpstream(cancelled);
}

// Takes each push of a shared subscription and gives it to all its members. The push is parsed
// before any lock is taken. m_mutex is taken twice: first to check the series and get its delivery
// mutex, then, once that is held, to pick up the members.
void QSDataImp::onSeriesAnswer(const std::string& key, long long generation, const bson::BSONObj& result,
                               const bson::BSONObj& error) {
    quoter::QuoterAllDataPtr q = net::isEmptyDoc(error) ? quoteFromPush(result) : quoter::QuoterAllDataPtr();
    std::shared_ptr<std::mutex> delivery;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_series.find(key);
        if (it == m_series.end() || it->second.generation != generation) return;  // ended: a push on its way
        if (!net::isEmptyDoc(error)) {
            // The subscription ended upstream (connection lost): nothing to cancel there.
            it->second.upstream.upstreamSeq = -1;
            return;
        }
        if (!q) return;
        delivery = it->second.delivery;
    }
    std::lock_guard<std::mutex> order(*delivery);
    std::shared_ptr<const Fanout> fanout;
    std::vector<quoter::QuoterBasePtr> list{q};
    std::string market;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_series.find(key);
        // Checked again, because the series may have ended, or ended and been opened anew, while
        // this thread waited for its turn to deliver.
        if (it == m_series.end() || it->second.generation != generation) return;
        // Kept before the members are called, so that a request joining from now on can be given
        // this quote at once.
        it->second.last = list;
        fanout = it->second.fanout;
        market = it->second.upstream.market;
    }
    // Told once per push, however many requests share the series, and without m_mutex, since the
    // watch may call its handler from here.
    m_helper->noteQuote(market, q->timeMs);
    for (const QuoteResultFunc& f : *fanout) f(0, 0, list);
}

// The parameters go upstream as given; only "market" is read, for the watch. The handler receives
// the documents unparsed, errors included, and the returned id goes back as "seq" in unsubChain.
long long QSDataImp::subscribeChain(const bson::BSONObj& params, const net::RPCResultFunc& handler) {
    long long id;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        id = ++m_nNextId;
        Request& r = m_requests[id];
        r.chain = handler;
        r.market = text(params, "market");
        r.platformId = m_nPlatformId;
    }
    send(id, kSubscribe, params, false);
    return id;
}

// Returns the upstream's number, or -1 when no client is connected and nothing was sent. The
// number is kept with the client's address, because cancelUpstream must reach the same client even
// after another one has become current.
long long QSDataImp::send(long long id, const std::string& name, const bson::BSONObj& params, bool oneShot) {
    net::RPCClientPtr client = m_helper->getClient();
    if (!client || !client->isConnected()) return -1;
    boost::weak_ptr<QSDataImp> weak = shared_from_this();
    net::RPCResultFunc handler = [weak, id, oneShot](const bson::BSONObj& r, const bson::BSONObj& e, int) {
        if (boost::shared_ptr<QSDataImp> self = weak.lock()) self->onAnswer(id, r, e, oneShot);
    };
    // Not under the lock: the client may call the handler before it returns.
    long long seq = oneShot ? client->emitRequest(name, params, handler) : client->emitSubscribe(name, params, handler);
    Request cancelled;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_requests.find(id);
        if (it != m_requests.end()) {
            it->second.upstreamSeq = seq;
            it->second.address = client->remoteAddress();
            return seq;
        }
        // The entry is gone either because a one-time request has already been answered or because
        // unrequestData removed it meanwhile. Only a subscription leaves something running
        // upstream, so only that is cancelled.
        cancelled.upstreamSeq = seq;
        cancelled.address = client->remoteAddress();
        cancelled.platformId = m_nPlatformId;
    }
    // Cancelled while it was being sent.
    if (!oneShot) cancelUpstream(cancelled);
    return seq;
}

void QSDataImp::onAnswer(long long id, const bson::BSONObj& result, const bson::BSONObj& error, bool oneShot) {
    Request r;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_requests.find(id);
        if (it == m_requests.end()) return;  // cancelled: a push already on its way
        // A copy, so that the handler is called without the lock and may itself start or end
        // requests.
        r = it->second;
        // A one-time request ends with its first answer, whether that is a quote or an error.
        if (oneShot) {
            m_requests.erase(it);
        } else if (!net::isEmptyDoc(error) && !r.chain) {
            // The subscription ended upstream (connection lost): nothing to cancel there.
            it->second.upstreamSeq = -1;
        }
    }
    if (r.chain) {
        // Time 0 means unknown: the push restarts the market's no-data period but cannot raise a
        // too-slow event.
        if (net::isEmptyDoc(error)) m_helper->noteQuote(r.market, 0);
        r.chain(result, error, 0);
        return;
    }
    // The result handler is called only with a quote; an error or a push without "data" makes no
    // call.
    if (!net::isEmptyDoc(error) || !r.result) return;
    quoter::QuoterAllDataPtr q = quoteFromPush(result);
    if (!q) return;
    m_helper->noteQuote(r.market, q->timeMs);
    std::vector<quoter::QuoterBasePtr> list{q};
    r.result(0, 0, list);
}

// Call it without m_mutex, since it talks to the client. A negative number means that there is
// nothing to cancel. The client is looked up by the address the subscription was sent to; if that
// client is gone or disconnected, no message is sent.
void QSDataImp::cancelUpstream(const Request& r) {
    if (r.upstreamSeq < 0) return;
    net::RPCClientPtr client = m_helper->getClient(r.address);
    if (!client || !client->isConnected()) return;
    client->emitRequest(kUnsubscribe,
                        BSON("platform_id" << r.platformId << "seq" << static_cast<long long>(r.upstreamSeq)),
                        net::RPCResultFunc());
}

// Ends one request by its local id; an unknown or already ended id does nothing. The other two
// arguments are not read.
void QSDataImp::unrequestData(long long id, const quoter::TSMetaInfo&, const std::string&) {
    Request r;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_requests.find(id);
        if (it == m_requests.end()) return;
        r = it->second;
        m_requests.erase(it);
        // Requests 5 and 8 share a series: ending 5 only remakes the fan-out, and ending 8 then
        // erases the series and cancels its one upstream subscription. For a member, r is replaced
        // by the series' upstream record, which holds the number and address.
        if (!r.series.empty()) {
            auto sh = m_series.find(r.series);
            if (sh == m_series.end()) return;
            sh->second.members.erase(id);
            if (!sh->second.members.empty()) {
                remakeFanout(sh->second);
                return;
            }
            // The last request of the series: its upstream subscription ends.
            r = sh->second.upstream;
            m_series.erase(sh);
        }
    }
    cancelUpstream(r);
}

// "seq" is the local id that subscribeChain returned, not the upstream's number. Parameters
// without a numeric "seq" are ignored.
void QSDataImp::unsubChain(const bson::BSONObj& params) {
    bson::BSONElement seq = params["seq"];
    if (!seq.isNumber()) return;
    unrequestData(seq.numberLong(), quoter::TSMetaInfo(), std::string());
}

void QSDataImp::unrequestAllData() {
    std::map<long long, Request> all;
    std::map<std::string, Shared> series;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Both tables are emptied in one step, so answers arriving from now on find no entry and
        // are dropped, while the cancelling below runs without the lock.
        all.swap(m_requests);
        series.swap(m_series);
    }
    // Members of a series are passed over here because their subscription is held by the series:
    // three requests on one series lead to a single unsubscribe.
    for (auto& kv : all)
        if (kv.second.series.empty()) cancelUpstream(kv.second);
    for (auto& kv : series) cancelUpstream(kv.second.upstream);
}

// Sets the flag that wholeQuoterSubscribed reports; the argument is not read.
void QSDataImp::subWholeQuoterForAllMarket(int) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bWhole = true;
}

void QSDataImp::unsubWholeQuoterForAllMarket(int) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bWhole = false;
}

bool QSDataImp::wholeQuoterSubscribed() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bWhole;
}

void QSDataImp::setWholeQuoterHandler(const WholeQuoteFunc& func) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_whole = func;
}

// Counts requests and not subscriptions: three members of one live series and one live chain give
// 4. A request is live when its upstream number, or that of its series, is not negative; 0 counts
// as live.
std::size_t QSDataImp::liveRequests() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::size_t n = 0;
    for (const auto& kv : m_requests) {
        if (kv.second.series.empty()) {
            n += kv.second.upstreamSeq >= 0;
            continue;
        }
        auto sh = m_series.find(kv.second.series);
        n += sh != m_series.end() && sh->second.upstream.upstreamSeq >= 0;
    }
    return n;
}

// Counts the shared series, including one that has no upstream number at the moment. Chain
// subscriptions are not in it.
std::size_t QSDataImp::upstreamSubscriptions() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_series.size();
}

// Counts every registered request: waiting one-time requests, chains and each member of a series,
// live or not.
std::size_t QSDataImp::requests() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests.size();
}

}  // namespace se
