/*
 * Turns client calls into upstream or module-manager requests and sends the resulting quotes back
 * under the client's own sequence number. A subscription going upstream passes through
 * subscribeUpstream and requestUpstreamQuote, whose callbacks end in pushQuote or onChainResponse;
 * the request id returned is stored in a record keyed by connection and sequence number.
 * Unsubscribing, re-subscribing and connection loss work from these records, so what the record
 * stores has to match what was requested. Callbacks hold the manager weakly and fall silent once
 * it is gone. The record tables are shared between threads under m_mutex, while the last built
 * push is kept per thread.
 */
#include "Pricewell/MdQuoterManager.h"

#include <boost/asio/post.hpp>

#include <cmath>
#include <future>

#include "Pricewell/LogText.h"
#include "Pricewell/MarketCodes.h"
#include "feedline/PackDiff.h"
#include "recstore/RecordConstants.h"
#include "toolbox/DateTime.h"
#include "toolbox/LogCenter.h"
#include "wirelay/RPCServer.h"

namespace pricewell {

namespace {
// Platform ids mapped onto others from the start; the configuration may add and overwrite.
const std::pair<int, int> kBuiltInPlatformMap[] = {
    {1111, 10000}, {1112, 10000}, {1211, 10001}, {1212, 10001}, {1311, 10002},
    {1312, 10002}, {1411, 10003}, {1412, 10003}, {21111, 20001}, {21112, 21001}};
// A metaId clients still send for what is served as another.
const int kOldQuoteMetaId = 1010;
const int kQuoteMetaId = 3000;
// Only the threshold for an error line in pushQuote; a price beyond it is still sent.
const double kHugePrice = 1e20;
// A previous close this near zero gives a change ratio of 0 instead of a division.
const double kZeroPreClose = 1e-6;
const int64_t kDaySplit = 1000000;  // yyyymmdd hhmmss
const int64_t kMsPerSecond = 1000;
const char* const kConnectError = "connect error";
const char* const kTrue = "true";

bool isMarketSHorSZ(const std::string& market) { return market == "SH" || market == "SZ"; }
}  // namespace

// The work guard keeps m_io running while nothing is queued. It and the strand are built from
// m_io, so m_io must stay declared before them in the class. No thread starts here, and jobs
// posted to the strand wait until one runs m_io.
MdQuoterManager::MdQuoterManager(const boost::shared_ptr<utils::Configuration>& config,
                                 const net::RPCServerPtr& server, const se::DataCenterPtr& center,
                                 boost::asio::io_context& io)
    : m_config(config),
      m_server(server),
      m_center(center),
      m_upstreamIO(io),
      m_work(new boost::asio::executor_work_guard<boost::asio::io_context::executor_type>(m_io.get_executor())),
      m_strand(m_io) {
    for (const auto& row : kBuiltInPlatformMap) m_platformMap[row.first] = row.second;
}

// The worker runs on m_io, so it has to end before the members are destroyed.
MdQuoterManager::~MdQuoterManager() { stop(); }

// Releasing the guard alone would let the worker finish all queued jobs first; m_io.stop() makes
// it leave after the job in hand, and jobs still queued are not run. A second call finds no
// joinable thread and does nothing more.
void MdQuoterManager::stop() {
    m_work.reset();
    m_io.stop();
    // A thread cannot join itself, so a call made from a job on the worker skips the join.
    if (m_worker.joinable() && m_worker.get_id() != std::this_thread::get_id()) m_worker.join();
}

// Strand jobs run in posting order, so once this marker job has run, the earlier ones are done.
// Don't call it from the strand, where it would wait for itself, nor while stop() is under way,
// which may drop the marker. Without a worker it returns at once.
void MdQuoterManager::drainStrand() {
    if (!m_worker.joinable()) return;
    std::promise<void> done;
    boost::asio::post(m_strand, [&done] { done.set_value(); });
    done.get_future().wait();
}

// One lookup only: the result is not mapped again. With m_bIslast set, 1111 becomes 10000 and an
// id without a row, such as 5, stays 5; with it unset each id passes through unchanged.
int MdQuoterManager::mapPlatformId(int id) const {
    if (!m_bIslast) return id;
    auto it = m_platformMap.find(id);
    return it == m_platformMap.end() ? id : it->second;
}

// Looks among the ids mapped from, not those mapped to: with the built-in rows 21111 is mapped,
// while its target 20001 is not.
bool MdQuoterManager::isMappedPlatform(int id) const { return m_platformMap.count(id) != 0; }

// Expects an id that has been through mapPlatformId. With the built-in rows, 21111 becomes 20001,
// which is above the range and has no row, so it goes to a module manager; if m_bIslast is off it
// stays 21111, has a row and goes upstream.
bool MdQuoterManager::isUpstreamPlatform(int p) const {
    return (p >= kUpstreamFirst && p <= kUpstreamLast) || isMappedPlatform(p);
}

// An id without a platform-map row is never a chain platform, whatever the two settings say. Ids
// above 20000, and the -1 of a request without a usable platform id, depend on
// m_nFutureWholeQuoter; 10000, 1111 and 1112 depend on m_nSubFromWholeQuoter. requestUpstreamQuote
// and cancelUpstream both ask this, so a subscription must get the same answer when it ends as
// when it began.
bool MdQuoterManager::isChainPlatform(int p) const {
    if (!isMappedPlatform(p)) return false;
    if ((p == -1 || p > kUpstreamLast) && m_nFutureWholeQuoter == 0) return true;
    if ((p == 10000 || p == 1111 || p == 1112) && m_nSubFromWholeQuoter == 0) return true;
    return false;
}

// Null for a platform without an upstream connection, so callers test the result. The lookup takes
// no lock, which relies on the table staying fixed after init.
DataSourceManagerPtr MdQuoterManager::getDataSourceManager(int platform) const {
    auto it = m_upstreams.find(platform);
    return it == m_upstreams.end() ? DataSourceManagerPtr() : it->second;
}

IVssManagerPtr MdQuoterManager::getVssManager(int platform) const {
    auto it = m_vss.find(platform);
    return it == m_vss.end() ? IVssManagerPtr() : it->second;
}

// Fields that are missing or of the wrong type keep the value the caller's structures came with,
// except the start time and time tag, which get defaults here. Market and stock may come out
// empty, and callers that need them check.
void MdQuoterManager::readSeriesRequest(const bson::BSONObj& params, quoter::TSMetaInfo& series,
                                        quoter::TRegionInfo& region) const {
    readStringField(series.market, params, "market");
    // Comes before the stock lookup, which needs the internal market code: "SHFE" has to be "SF"
    // by then.
    series.market = exchangeToMarket(series.market);
    readStringField(series.stock, params, "stock");
    series.stock = m_center->getStockCodeInVobl(series.market, series.stock);
    series.metaId = static_cast<int>(intField(params, "metaId", series.metaId));
    if (series.metaId == kOldQuoteMetaId) series.metaId = kQuoteMetaId;
    long long v = 0;
    // Period, startTime and timeTag count only as 64-bit integers: a period sent as a 32-bit
    // integer is ignored, whereas metaId and count accept both widths.
    if (int64Field(params, "period", v)) series.period = v;
    // The default depends on the current trade dates, so a request without a start time can get a
    // later one when it is read again for a re-subscription.
    region.startTime = int64Field(params, "startTime", v) ? v : m_center->getSecondLatestTradeDate(series.market);
    region.timeTag = int64Field(params, "timeTag", v) ? v : quoter::TimeSeq::TIME_LASTED;
    region.count = intField(params, "count", region.count);
}

// ---- "subscribeByCount" ----

bson::BSONObj MdQuoterManager::subscribe(const bson::BSONObj& params, long long seq,
                                         const net::NetConnectionPtr& conn, bool) {
    // The returned document is empty; quotes follow later under `seq`. A request without a usable
    // platform id arrives here as -1 and, unless -1 has a map row, goes to the module managers.
    const int p = mapPlatformId(platformIdOf(params));
    YV_LOG_INFO(boost::format("receive subscribe, address = %1%, param = %2%, seq = %3%") % conn->peerAddress() %
                logText(params) % seq);
    if (isUpstreamPlatform(p))
        subscribeUpstream(params, p, seq, conn);
    else
        subscribeSources(params, p, seq, conn);
    return bson::BSONObj();
}

// Shared by new subscriptions and re-subscriptions. The result is the upstream's id for the
// request, needed later to cancel it. The callbacks hold the connection by shared pointer, so it
// outlives the request's callback, but the manager only weakly. shared_from_this requires that the
// manager itself is owned by a shared pointer.
long long MdQuoterManager::requestUpstreamQuote(const DataSourceManagerPtr& upstream, int p, long long seq,
                                                const net::NetConnectionPtr& conn,
                                                const SubscriptionRecord& record) const {
    boost::weak_ptr<const MdQuoterManager> weak = shared_from_this();
    if (isChainPlatform(p)) {
        return upstream->subscribeChain(record.params, [weak, seq, conn](const bson::BSONObj& d, const bson::BSONObj& e, int) {
            if (auto self = weak.lock()) self->onChainResponse(d, e, seq, conn);
        });
    }
    // Read afresh from the stored parameters instead of taken from record.series, because the
    // region is not kept in the record.
    quoter::TSMetaInfo series;
    quoter::TRegionInfo region;
    readSeriesRequest(record.params, series, region);
    // Copied out because the callback may run when the reference to the record is no longer valid.
    const int model = record.model;
    return upstream->requestData(
        series, region,
        [weak, p, seq, model, series, conn](int, int, const std::vector<quoter::QuoterBasePtr>& results) {
            if (auto self = weak.lock()) self->pushQuote(results, p, seq, model, series, conn);
        },
        IDataSourceManager::QuoteResultFunc());
}

// Without an upstream connection, or with an empty market or stock, nothing is requested or
// recorded and the client gets no message from here.
void MdQuoterManager::subscribeUpstream(const bson::BSONObj& params, int p, long long seq,
                                        const net::NetConnectionPtr& conn) {
    DataSourceManagerPtr upstream = getDataSourceManager(p);
    if (!upstream) return;
    SubscriptionRecordPtr record(new SubscriptionRecord);
    record->platformId = p;
    // The record outlives the call, so it needs its own copy of the document instead of a view
    // into the request's buffer.
    record->params = params.getOwned();
    // Needed only to call readSeriesRequest; requestUpstreamQuote works out its own region.
    quoter::TRegionInfo region;
    readSeriesRequest(params, record->series, region);
    record->model = static_cast<int>(intField(params, "model", MODEL_PLAIN));
    if (record->series.market.empty() || record->series.stock.empty()) return;
    // The record has to be filled before this call, which reads its parameters and model, and is
    // stored after it, when the request id is known. Pushes don't look at the table, so one
    // arriving in between still reaches the client.
    record->requestId = requestUpstreamQuote(upstream, p, seq, conn, *record);
    recordSubscription(conn, seq, record);
}

void MdQuoterManager::subscribeSources(const bson::BSONObj& params, int p, long long seq,
                                       const net::NetConnectionPtr& conn) {
    // When the platform has no module manager the client is sent {"connect error": "true"}, and
    // the record is made all the same.
    IVssManagerPtr vss = getVssManager(p);
    if (vss)
        vss->subscribe(params, seq, conn);
    else
        net::RPCServer::sendData(BSON(kConnectError << kTrue), seq, conn);
    // The request id stays 0, which marks the record as a module manager's: re-subscription and
    // upstream cancelling pass over it.
    SubscriptionRecordPtr record(new SubscriptionRecord);
    record->platformId = p;
    record->params = params.getOwned();
    recordSubscription(conn, seq, record);
}

void MdQuoterManager::recordSubscription(const net::NetConnectionPtr& conn, long long seq,
                                         const SubscriptionRecordPtr& record) {
    // Holds the replaced record beyond the lock, so that its upstream request can be cancelled
    // without m_mutex being held.
    SubscriptionRecordPtr earlier;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A reference into the map: for a new connection it is a null pointer, and the table made
        // next lands directly in the map.
        boost::shared_ptr<SeqRecords>& table = m_records[conn];
        if (!table) table.reset(new SeqRecords);
        SubscriptionRecordPtr& slot = (*table)[seq];
        earlier = slot;
        slot = record;
    }
    // The same seq again replaces the subscription: the earlier upstream request would
    // otherwise push on under the same seq beside the new one, with nobody left to end it.
    if (earlier && earlier->requestId > 0) {
        DataSourceManagerPtr upstream = getDataSourceManager(earlier->platformId);
        if (upstream) cancelUpstream(upstream, *earlier);
    }
}

// What counts upstream is the request id, not the client's sequence number; for a chain it travels
// in the field named "seq". The platform id in the record is the mapped one, as isChainPlatform
// expects.
void MdQuoterManager::cancelUpstream(const DataSourceManagerPtr& upstream, const SubscriptionRecord& record) const {
    if (isChainPlatform(record.platformId))
        upstream->unsubChain(BSON("platform_id" << record.platformId << "seq" << record.requestId));
    else
        upstream->unrequestData(record.requestId, record.series);
}

// ---- pushes ----

zavodurez::CPriceDataPtr MdQuoterManager::toPriceData(const quoter::QuoterAllData& q, const quoter::TSMetaInfo& series,
                                                      const se::RPCStockCodeInfo& info) {
    // Prices and volumes come from the quote, while previous close, limits, name and multiple come
    // from the stock's information.
    zavodurez::CPriceDataPtr d(new zavodurez::CPriceData);
    d->m_nPlatformId = 0;
    try {
        // For a time that converts to 20240105093000, the division by 1000000 gives the day
        // "20240105" and the remainder 93000 goes on to be formatted as the time.
        int64_t t = utils::millisecondsToTime(q.timeMs);
        d->m_strTradingDay = std::to_string(t / kDaySplit);
        d->m_strUpdateTime = utils::getStrTimeByTime(t % kDaySplit);
    } catch (const std::exception&) {
        // A time out of the calendar leaves the day and time empty.
    }
    // The part below a second: 1500 ms leaves 500.
    d->m_nUpdateMillisec = static_cast<int>(q.timeMs % kMsPerSecond);
    d->m_dLastPrice = q.last;
    d->m_dClosePrice = q.last;
    d->m_dPreClosePrice = info.preClose;
    d->m_dOpenPrice = q.open;
    d->m_dHighestPrice = q.high;
    d->m_dLowestPrice = q.low;
    // The field has 32 bits, so only the low 32 bits of the volume are kept: 4294967301 becomes 5.
    // The average price further down divides by the full volume.
    d->m_nVolume = static_cast<int>(static_cast<uint32_t>(static_cast<uint64_t>(q.volume)));
    d->m_dTurnover = q.turnover;
    const bool stock = isMarketSHorSZ(series.market);
    // For "SH" and "SZ" the settlement fields are filled from the previous close and the last
    // price; for other markets they come from the quote.
    d->m_dPreSettlementPrice = stock ? info.preClose : q.preSettlement;
    d->m_dSettlementPrice = stock ? q.last : q.settlement;
    d->m_dOpenInterest = static_cast<double>(q.openInterest);
    d->m_dPreOpenInterest = info.preOpenInterest;
    // The record has separately named fields for its five levels; these pointers let one loop fill
    // them, so kLevels must not exceed five.
    double* bids[] = {&d->m_dBidPrice1, &d->m_dBidPrice2, &d->m_dBidPrice3, &d->m_dBidPrice4, &d->m_dBidPrice5};
    double* asks[] = {&d->m_dAskPrice1, &d->m_dAskPrice2, &d->m_dAskPrice3, &d->m_dAskPrice4, &d->m_dAskPrice5};
    int* bidVols[] = {&d->m_nBidVolume1, &d->m_nBidVolume2, &d->m_nBidVolume3, &d->m_nBidVolume4, &d->m_nBidVolume5};
    int* askVols[] = {&d->m_nAskVolume1, &d->m_nAskVolume2, &d->m_nAskVolume3, &d->m_nAskVolume4, &d->m_nAskVolume5};
    for (int i = 0; i < quoter::QuoterAllData::kLevels; ++i) {
        *bids[i] = q.bidPrice[i];
        *asks[i] = q.askPrice[i];
        *bidVols[i] = q.bidVolume[i];
        *askVols[i] = q.askVolume[i];
    }
    d->m_dPriceChange = q.last - info.preClose;
    // With a last price of 10.5 and a previous close of 10 the change is 0.5 and the ratio 0.05, a
    // fraction and not a percentage.
    d->m_dChangeRatio = std::fabs(info.preClose) <= kZeroPreClose ? 0 : d->m_dPriceChange / info.preClose;
    d->m_dUpperLimitPrice = info.upperLimit;
    d->m_dLowerLimitPrice = info.lowerLimit;
    d->m_strInstrumentName = info.name;
    // No volume (or no multiple) gives no average: unset rather than infinity or NaN.
    if (q.volume != 0 && info.volumeMultiple != 0)
        d->m_dAveragePrice = q.turnover / static_cast<double>(q.volume) / info.volumeMultiple;
    else
        d->m_dAveragePrice = zavodurez::INVALID_DOUBLE;
    d->m_strExchangeID = marketToExchange(series.market);
    // The quoted series' own code stands in when the stock's information carries none.
    d->m_strInstrumentID = info.code.empty() ? series.stock : info.code;
    // Without a last price the previous close is shown with no change. This has to follow the
    // calculations above, whose results it overwrites. NaN needs its own test because it equals
    // nothing, itself included.
    if (std::isnan(q.last) || q.last == zavodurez::INVALID_DOUBLE) {
        d->m_dLastPrice = info.preClose;
        d->m_dPriceChange = 0;
        d->m_dChangeRatio = 0;
    }
    return d;
}

namespace {
// The push last built on this thread. The upstream hands one quote to every request of its
// series in turn, with the same record: it is built into a document once per model, and the
// server encodes the same document once for all of them.
struct BuiltPush {
    quoter::QuoterBasePtr quote;  // held, so that no other quote takes its address meanwhile
    // No push model has this value, so an entry that was never filled matches no request.
    int model = -1;
    quoter::TSMetaInfo series;
    bson::BSONObj doc;
    std::string code;  // of the log line
    double last = 0;

    // Compares the quote by address, not by content, so a quote must not be altered after it was
    // handed over: the change would go unnoticed and the old document be sent.
    bool holds(const quoter::QuoterBasePtr& q, int m, const quoter::TSMetaInfo& s) const {
        return quote == q && model == m && series.metaId == s.metaId && series.stock == s.stock &&
               series.market == s.market;
    }
};
// One per thread, so no lock is needed. It keeps its last quote and document alive until the next
// build on that thread or the thread's end.
thread_local BuiltPush t_built;
}  // namespace

// Only the last quote of a batch is pushed. An empty batch, an unknown model or a record of
// another type sends nothing. The platform id serves the log line alone.
void MdQuoterManager::pushQuote(const std::vector<quoter::QuoterBasePtr>& results, int p, long long seq, int model,
                                const quoter::TSMetaInfo& series, const net::NetConnectionPtr& conn) const {
    if (results.empty()) return;
    if (model != MODEL_PLAIN && model != MODEL_COMPRESSED) return;
    if (!t_built.holds(results.back(), model, series)) {
        auto quote = boost::dynamic_pointer_cast<quoter::QuoterAllData>(results.back());
        if (!quote) return;
        // Cleared first and given its quote only after the document is complete, so if building
        // throws, the half-filled entry matches no later quote.
        t_built = BuiltPush();
        if (model == MODEL_PLAIN) {
            zavodurez::CPriceDataPtr d =
                toPriceData(*quote, series, m_center->getStockCodeInfo(series.market, series.stock));
            // toPriceData has already put the exchange's name in place, which this lookup needs.
            // It comes before the log lines and the document so that both show the exchange's form
            // of the code.
            d->m_strInstrumentID = m_center->getStockCodeInExchange(d->m_strExchangeID, d->m_strInstrumentID);
            if (std::isnan(d->m_dLastPrice) || std::fabs(d->m_dLastPrice) > kHugePrice)
                YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_ERROR, "wrong price, %s, %s, %f",
                          d->m_strExchangeID.c_str(), d->m_strInstrumentID.c_str(), d->m_dLastPrice);
            bson::BSONObjBuilder b;
            // The inner builder writes into the outer one's buffer, so it has to be finished
            // before b.obj() closes the whole document.
            bson::BSONObjBuilder data(b.subobjStart("data"));
            d->appendElementsWithNoTypeIdWithBson(data);
            data.done();
            t_built.doc = b.obj();
            t_built.code = d->m_strInstrumentID;
            t_built.last = d->m_dLastPrice;
        } else {
            // The compressed form needs only the price tick from the stock's information and is
            // sent as returned, without the "data" wrapper of the plain form.
            se::RPCStockCodeInfo info = m_center->getStockCodeInfo(series.market, series.stock);
            t_built.doc = se::subQuoterCompress(series.market, series.stock, series.metaId, *quote, info.priceTick);
        }
        // From here on the entry answers for this quote, model and series, and the next request
        // with the same three skips the building.
        t_built.quote = results.back();
        t_built.model = model;
        t_built.series = series;
    }
    if (model == MODEL_PLAIN)
        YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_DEBUG,
                  "[push] send data to client %s, stockCode = %s, last price = %lf, platformId = %d",
                  conn->peerAddress().c_str(), t_built.code.c_str(), t_built.last, p);
    // The document is shared between clients; what differs per client is the sequence number and
    // the connection.
    net::RPCServer::sendData(t_built.doc, seq, conn);
}

void MdQuoterManager::onChainResponse(const bson::BSONObj& data, const bson::BSONObj& error, long long seq,
                                      const net::NetConnectionPtr& conn) const {
    // An error is only logged: the data document is sent to the client either way.
    if (!net::isEmptyDoc(error))
        YV_LOG_INFO(boost::format("chain subscribe failed, msg = %1%") % error.jsonString());
    YV_LOG(utils::LOGGER_STD, utils::LOG_LEVEL_TRACE,
           boost::format("[push]send chain response to client %1%") % conn->peerAddress());
    net::RPCServer::sendData(data, seq, conn);
}

// ---- "unsubscribe", "subscribeStatus", mirrors, "requestByCount" ----

bson::BSONObj MdQuoterManager::unsubscribe(const bson::BSONObj& params, long long seq,
                                           const net::NetConnectionPtr& conn, bool erase) {
    const int p = mapPlatformId(platformIdOf(params));
    YV_LOG_INFO(boost::format("receive unsubscribe, address = %1%, param = %2%") % conn->peerAddress() %
                logText(params));
    if (isUpstreamPlatform(p)) {
        unsubscribeUpstream(params, p, conn, erase);
        return bson::BSONObj();
    }
    // The module manager is called before m_mutex is taken.
    if (IVssManagerPtr vss = getVssManager(p)) vss->unsubscribe(params, seq, conn);
    // The module subscription ends here: its record goes too, not only at the connection's loss.
    long long key = 0;
    // The subscription to end is named by "seq" inside the parameters, not by the call's own
    // `seq`. Anything but a 64-bit integer leaves the key at 0.
    int64Field(params, "seq", key);
    std::lock_guard<std::mutex> lock(m_mutex);
    auto table = m_records.find(conn);
    if (table != m_records.end()) {
        auto it = table->second->find(key);
        // A request id of 0 limits this to module-manager records; an upstream subscription under
        // the same number stays.
        if (it != table->second->end() && it->second->requestId == 0) table->second->erase(it);
    }
    return bson::BSONObj();
}

// With `erase` false the upstream request is cancelled but its record stays, so a later
// re-subscription of the platform requests it again.
void MdQuoterManager::unsubscribeUpstream(const bson::BSONObj& params, int p, const net::NetConnectionPtr& conn,
                                          bool erase) {
    DataSourceManagerPtr upstream = getDataSourceManager(p);
    if (!upstream) return;
    long long key = 0;
    int64Field(params, "seq", key);
    // Held during the upstream call too, so a re-subscription cannot change the request id
    // meanwhile. m_mutex is not recursive: the upstream must not call back on this thread into
    // anything that takes it.
    std::lock_guard<std::mutex> lock(m_mutex);
    auto table = m_records.find(conn);
    if (table == m_records.end()) return;
    auto it = table->second->find(key);
    if (it == table->second->end()) return;
    cancelUpstream(upstream, *it->second);
    if (erase) table->second->erase(it);
}

bson::BSONObj MdQuoterManager::subscribeStatus(const bson::BSONObj& params, long long seq,
                                               const net::NetConnectionPtr& conn) {
    // No record is made of a status subscription, so resubscribe() does not renew it. A platform
    // with neither kind of manager is passed over without a message.
    const int p = mapPlatformId(platformIdOf(params));
    YV_LOG_INFO(boost::format("receive subscribeStatus, address = %1%, param = %2%") % conn->peerAddress() %
                logText(params));
    if (isUpstreamPlatform(p)) {
        if (DataSourceManagerPtr upstream = getDataSourceManager(p)) upstream->subscribeStatus(seq, conn);
    } else if (IVssManagerPtr vss = getVssManager(p)) {
        vss->subscribeStatus(seq, conn);
    }
    return bson::BSONObj();
}

bson::BSONObj MdQuoterManager::subscribeQuoteMirror(const bson::BSONObj& params, long long seq,
                                                    const net::NetConnectionPtr& conn) {
    YV_LOG_INFO(boost::format("[wholequoter]receive subscribeQuoteMirror, param = %1%, address = %2%") %
                logText(params) % conn->peerAddress());
    const int p = mapPlatformId(platformIdOf(params));
    // Stored as the client sent it, without exchangeToMarket, and used again when the mirror is
    // ended.
    const std::string market = stringField(params, "market");
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        boost::shared_ptr<SeqRecords>& table = m_mirrorRecords[conn];
        if (!table) table.reset(new SeqRecords);
        // A repeated sequence number keeps its first record, unlike recordSubscription, though the
        // subscription below is still passed on.
        if (!table->count(seq)) {
            SubscriptionRecordPtr record(new SubscriptionRecord);
            record->platformId = p;
            record->market = market;
            (*table)[seq] = record;
        }
    }
    if (isUpstreamPlatform(p)) {
        if (DataSourceManagerPtr upstream = getDataSourceManager(p)) upstream->subscribeQuoteMirror(market, seq, conn, 1);
    } else if (IVssManagerPtr vss = getVssManager(p)) {
        vss->subscribeQuoteMirror(seq, conn, market);
    }
    return bson::BSONObj();
}

bson::BSONObj MdQuoterManager::unsubscribeQuoteMirror(const bson::BSONObj& params, long long,
                                                      const net::NetConnectionPtr& conn) {
    bson::BSONElement s = params["seq"];
    // Remains 0 for other types and for NaN, which fails the range comparison. The limit 9.2e18
    // lies just under 2^63 (about 9.223e18), so the cast cannot overflow. 12 and 12.0 name the
    // same mirror.
    long long key = 0;
    // Any number names the seq; a double outside the 64-bit range names none.
    if (s.type() == bson::NumberInt || s.type() == bson::NumberLong)
        key = s.numberLong();
    else if (s.type() == bson::NumberDouble && std::fabs(s.numberDouble()) < 9.2e18)
        key = static_cast<long long>(s.numberDouble());
    YV_LOG_INFO(boost::format("[wholequoter]receive unsubscribeQuoteMirror, param = %1%, address = %2%") %
                logText(params) % conn->peerAddress());
    SubscriptionRecordPtr record;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto table = m_mirrorRecords.find(conn);
        if (table == m_mirrorRecords.end()) return bson::BSONObj();
        auto it = table->second->find(key);
        if (it == table->second->end()) return bson::BSONObj();
        // Platform and market come from the record, so the client need not repeat them. Removing
        // it under the lock lets only one of two simultaneous calls go on, and the shared pointer
        // keeps it usable after the lock is released.
        record = it->second;
        table->second->erase(it);
    }
    if (isUpstreamPlatform(record->platformId)) {
        if (DataSourceManagerPtr upstream = getDataSourceManager(record->platformId))
            upstream->unsubscribeQuoteMirror(record->market, key, conn);
    } else if (IVssManagerPtr vss = getVssManager(record->platformId)) {
        vss->unsubscribeQuoteMirror(key, conn);
    }
    return bson::BSONObj();
}

bson::BSONObj MdQuoterManager::requestByCount(const bson::BSONObj& params, long long seq,
                                              const net::NetConnectionPtr& conn) {
    const int p = mapPlatformId(platformIdOf(params));
    YV_LOG_INFO(boost::format("receive requestByCount, address = %1%, param = %2%, seq = %3%") % conn->peerAddress() %
                logText(params) % seq);
    // Only upstream platforms are served; for others the client gets just the empty document.
    if (isUpstreamPlatform(p)) requestUpstream(conn, p, params, seq);
    return bson::BSONObj();
}

// Makes no record, so neither unsubscribe nor a re-subscription touches such a request. The answer
// reaches the client through sendRequestResult.
void MdQuoterManager::requestUpstream(const net::NetConnectionPtr& conn, int p, const bson::BSONObj& params,
                                      long long seq) {
    DataSourceManagerPtr upstream = getDataSourceManager(p);
    if (!upstream) return;
    quoter::TSMetaInfo series;
    quoter::TRegionInfo region;
    readSeriesRequest(params, series, region);
    const int t = static_cast<int>(intField(params, "T", 0));
    if (series.market.empty() || series.stock.empty()) return;
    boost::weak_ptr<const MdQuoterManager> weak = shared_from_this();
    upstream->requestByCount(
        series, region,
        [weak, p, seq, t, series, conn](int, int, const std::vector<quoter::QuoterBasePtr>& results) {
            if (auto self = weak.lock()) self->sendRequestResult(results, p, seq, t, series, conn);
        },
        IDataSourceManager::QuoteResultFunc());
}

// Unlike a push, this packs the whole batch into one document. Records of another type are left
// out, and if none remain a document is still sent; only an empty batch sends nothing.
void MdQuoterManager::sendRequestResult(const std::vector<quoter::QuoterBasePtr>& results, int, long long seq, int t,
                                        const quoter::TSMetaInfo& series, const net::NetConnectionPtr& conn) const {
    if (results.empty()) return;
    std::vector<quoter::QuoterAllData> quotes;
    for (const quoter::QuoterBasePtr& r : results)
        if (auto q = boost::dynamic_pointer_cast<quoter::QuoterAllData>(r)) quotes.push_back(*q);
    se::RPCStockCodeInfo info = m_center->getStockCodeInfo(series.market, series.stock);
    net::RPCServer::sendData(se::packdiffCompressNew(series.market, series.stock, series.metaId, quotes, info.priceTick, t),
                             seq, conn);
}

// ---- re-subscription and connection loss ----

void MdQuoterManager::resubscribe(int platform) {
    // A weak pointer, so a queued job neither keeps the manager alive nor runs on a destroyed one.
    boost::weak_ptr<MdQuoterManager> weak = shared_from_this();
    boost::asio::post(m_strand, [weak, platform] {
        if (auto self = weak.lock()) self->doResubscribe(platform);
    });
}

// `platform` is compared with the ids in the records, which are already mapped: with m_bIslast set
// and the built-in rows, clients that asked for 1111 are found under 10000.
void MdQuoterManager::doResubscribe(int platform) {
    DataSourceManagerPtr upstream = getDataSourceManager(platform);
    if (!upstream) return;
    // Held throughout, so no record can be removed between its new request and the storing of the
    // new id; otherwise that request could no longer be cancelled.
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto& conn : m_records) {
        for (auto& kv : *conn.second) {
            SubscriptionRecord& r = *kv.second;
            // Module-manager records have no upstream request to renew.
            if (r.platformId != platform || r.requestId == 0) continue;
            // The record keeps the model the client asked for: its pushes stay in that form.
            r.requestId = requestUpstreamQuote(upstream, platform, kv.first, conn.first, r);
        }
    }
}

bson::BSONObj MdQuoterManager::onConnectionError(long long seq, const net::NetConnectionPtr& conn) {
    // Each manager is told of the loss before m_mutex is taken, whether or not the connection has
    // records there.
    for (auto& kv : m_vss) kv.second->handleConnectionError(conn);
    for (auto& kv : m_upstreams) kv.second->removeConnection(seq, conn);
    std::lock_guard<std::mutex> lock(m_mutex);
    auto table = m_records.find(conn);
    if (table != m_records.end()) {
        for (auto& kv : *table->second) {
            const SubscriptionRecord& r = *kv.second;
            DataSourceManagerPtr upstream = getDataSourceManager(r.platformId);
            // The upstream is null for platforms served by module managers, whose records have
            // nothing to cancel here.
            if (upstream && r.requestId != 0) cancelUpstream(upstream, r);
        }
        // Only after the loop, which still reads the table. The map key is a shared pointer to the
        // connection, so this also lets go of the connection.
        m_records.erase(table);
    }
    // Mirrors get no cancel call of their own here; the managers were given the lost connection
    // above.
    m_mirrorRecords.erase(conn);
    return bson::BSONObj();
}

// The table is copied under the lock, but its entries are shared pointers to the live records, so
// a request id seen through them can still change. An unknown connection gives an empty table.
SeqRecords MdQuoterManager::records(const net::NetConnectionPtr& conn) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_records.find(conn);
    return it == m_records.end() ? SeqRecords() : *it->second;
}

SeqRecords MdQuoterManager::mirrorRecords(const net::NetConnectionPtr& conn) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_mirrorRecords.find(conn);
    return it == m_mirrorRecords.end() ? SeqRecords() : *it->second;
}

// Mirror records are not counted. A connection whose subscriptions have all been erased still
// counts, because its empty table stays until the connection is lost.
std::size_t MdQuoterManager::connectionsWithRecords() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_records.size();
}

}  // namespace pricewell
