#include "Pricewell/VssAdaptor.h"

#include <cmath>

#include "Pricewell/MarketCodes.h"
#include "Pricewell/VssManager.h"
#include "Pricewell/VssModule.h"
#include "feedline/DataCenter.h"
#include "recstore/RecordConstants.h"
#include "toolbox/LogCenter.h"
#include "wirelay/NetConnection.h"

namespace mdquoter {

namespace {
typedef boost::shared_lock<boost::shared_mutex> ReadLock;
typedef boost::unique_lock<boost::shared_mutex> WriteLock;

const char* const kCombinationMark = "&";
// Beyond any price a market quotes.
const double kHugePrice = 1e20;
const char* const kMarketZF = "ZF";

bool isZeroPrice(double v) { return std::fabs(v) <= kPriceZero; }
bool isCombination(const std::string& stock) { return stock.find(kCombinationMark) != std::string::npos; }

VssSubscriptionPtr readSubscription(const bson::BSONObj& params, long long seq) {
    VssSubscriptionPtr s(new VssSubscription);
    if (params.hasField("fields")) {
        for (bson::BSONObjIterator it(params["fields"].Obj()); it.more();) s->fields.push_back(it.next().String());
    }
    s->period = params.hasField("period") ? params["period"].numberLong() : 0;
    s->metaId = params.hasField("metaId") ? params["metaId"].numberInt() : 0;
    s->stock = params["stock"].String();
    s->market = params["market"].String();
    s->seq = seq;
    return s;
}

bson::BSONObj dataDoc(const zavodurez::CPriceData& record) {
    bson::BSONObjBuilder b;
    bson::BSONObjBuilder data(b.subobjStart("data"));
    record.appendElementsWithNoTypeIdWithBson(data);
    data.done();
    return b.obj();
}

// The element of the type asked for, or a throw like the BSON library's own.
bson::BSONElement typed(const bson::BSONObj& o, const char* key, bson::BSONType type) {
    bson::BSONElement e = o[key];
    if (e.type() != type) throw std::runtime_error(std::string("wrong type of ") + key);
    return e;
}
}  // namespace

const char* const kPricewellLogger = "pricewell";

VssAdaptor::VssAdaptor(const boost::shared_ptr<CVssManager>& manager, const boost::shared_ptr<se::DataCenter>& center)
    : m_manager(manager), m_center(center) {}

boost::shared_ptr<VssModule> VssAdaptor::getModule(const std::string&) const {
    boost::shared_ptr<CVssManager> m = m_manager.lock();
    return m ? m->firstModule() : boost::shared_ptr<VssModule>();
}

void VssAdaptor::reply(const bson::BSONObj& doc, long long seq, const net::NetConnectionPtr& conn) const {
    if (boost::shared_ptr<CVssManager> m = m_manager.lock()) m->sendReply(doc, seq, conn);
}

void VssAdaptor::indexAdd(const net::NetConnectionPtr& conn, const VssSubscriptionPtr& sub) {
    m_index[Key(sub->stock, sub->metaId, sub->period)].push_back(Entry{conn, sub});
    ++m_stockCounts[sub->stock];
    if (isCombination(sub->stock)) ++m_combinations[sub->stock];
}

void VssAdaptor::indexRemove(const VssSubscriptionPtr& sub) {
    auto it = m_index.find(Key(sub->stock, sub->metaId, sub->period));
    if (it != m_index.end()) {
        std::vector<Entry>& v = it->second;
        for (auto e = v.begin(); e != v.end(); ++e)
            if (e->sub == sub) {
                v.erase(e);
                break;
            }
        if (v.empty()) m_index.erase(it);
    }
    for (auto* counts : {&m_stockCounts, &m_combinations}) {
        auto c = counts->find(sub->stock);
        if (c != counts->end() && --c->second <= 0) counts->erase(c);
    }
}

bson::BSONObj VssAdaptor::subscribe(const bson::BSONObj& params, long long seq, const net::NetConnectionPtr& conn) {
    try {
        VssSubscriptionPtr s = readSubscription(params, seq);
        {
            WriteLock lock(m_lock);
            m_subscriptions[conn].push_back(s);
            indexAdd(conn, s);
        }
        if (boost::shared_ptr<VssModule> module = getModule(s->market)) module->subscribe(params, seq, conn);
    } catch (const std::exception&) {
        YV_LOG(kPricewellLogger, utils::LOG_LEVEL_DEBUG, boost::format("error occurred"));
    }
    return bson::BSONObj();
}

bson::BSONObj VssAdaptor::unsubscribe(const bson::BSONObj& params, long long seq, const net::NetConnectionPtr& conn) {
    try {
        if (params.hasField("fields"))
            for (bson::BSONObjIterator it(params["fields"].Obj()); it.more();) it.next().String();
        const long long target = typed(params, "seq", bson::NumberLong).numberLong();
        std::vector<VssSubscriptionPtr> removed;
        {
            WriteLock lock(m_lock);
            auto it = m_subscriptions.find(conn);
            if (it != m_subscriptions.end()) {
                std::vector<VssSubscriptionPtr>& list = it->second;
                for (auto s = list.begin(); s != list.end();) {
                    if ((*s)->seq == target) {
                        removed.push_back(*s);
                        indexRemove(*s);
                        s = list.erase(s);
                    } else {
                        ++s;
                    }
                }
                if (list.empty()) m_subscriptions.erase(it);
            }
        }
        for (const VssSubscriptionPtr& s : removed) {
            if (boost::shared_ptr<VssModule> module = getModule(s->market)) {
                YV_LOG(kPricewellLogger, utils::LOG_LEVEL_INFO,
                       boost::format("VssAdaptor::unsubscribe - stockCode: %1%") % s->stock);
                module->unsubscribe(BSON("stock" << s->stock), seq, conn);
            }
        }
    } catch (const std::exception&) {
        YV_LOG(kPricewellLogger, utils::LOG_LEVEL_WARN, boost::format("parse unsubscribe request error"));
    }
    return bson::BSONObj();
}

bson::BSONObj VssAdaptor::subscribeStatus(const bson::BSONObj&, long long seq, const net::NetConnectionPtr& conn) {
    {
        WriteLock lock(m_lock);
        m_statusSubscribers[conn] = seq;
    }
    {
        WriteLock lock(m_lock);
        // A status that found nobody is told once, to those who come first.
        if (m_bStatusPending) {
            for (const auto& kv : m_statusSubscribers) {
                YV_LOG(kPricewellLogger, utils::LOG_LEVEL_INFO, boost::format("send status : %1%") % m_nLastStatus);
                reply(BSON("status" << m_nLastStatus), kv.second, kv.first);
            }
            m_bStatusPending = false;
        }
    }
    boost::shared_ptr<CVssManager> m = m_manager.lock();
    return BSON("status" << (m ? m->status() : 0));
}

void VssAdaptor::sendStatus(int status) {
    WriteLock lock(m_lock);
    m_nLastStatus = status;
    if (m_statusSubscribers.empty()) {
        m_bStatusPending = true;
        return;
    }
    for (const auto& kv : m_statusSubscribers) {
        YV_LOG(kPricewellLogger, utils::LOG_LEVEL_INFO, boost::format("send status : %1%") % status);
        reply(BSON("status" << status), kv.second, kv.first);
    }
}

void VssAdaptor::handleConnectionError(const bson::BSONObj&, const net::NetConnectionPtr& conn) {
    std::vector<VssSubscriptionPtr> taken;
    {
        WriteLock lock(m_lock);
        auto it = m_subscriptions.find(conn);
        if (it != m_subscriptions.end()) {
            taken.swap(it->second);
            m_subscriptions.erase(it);
            for (const VssSubscriptionPtr& s : taken) indexRemove(s);
        }
    }
    for (const VssSubscriptionPtr& s : taken) {
        if (boost::shared_ptr<VssModule> module = getModule(s->market)) {
            YV_LOG(kPricewellLogger, utils::LOG_LEVEL_INFO, boost::format("vssAdaptor::handleConnectionError"));
            module->unsubscribe(BSON("stock" << s->stock), s->seq, conn);
        }
    }
    WriteLock lock(m_lock);
    m_statusSubscribers.erase(conn);
}

bool VssAdaptor::isWrongPrice(double last) { return isZeroPrice(last) || !(std::fabs(last) <= kHugePrice); }

void VssAdaptor::completePrices(zavodurez::CPriceData& r, const std::string& mkt) const {
    const se::RPCStockCodeInfo info = m_center->getStockCodeInfo(mkt, m_center->getStockCodeInVobl(mkt, r.m_strInstrumentID));
    // An instrument the data centre does not list has no previous close.
    const double preClose = info.preClose == zavodurez::INVALID_DOUBLE ? 0.0 : info.preClose;
    r.m_dPriceChange = r.m_dLastPrice - preClose;
    if (!isZeroPrice(preClose)) r.m_dChangeRatio = r.m_dPriceChange / preClose;
    const int multiplier = info.volumeMultiple;
    if (r.m_nVolume != 0 && multiplier != 0) {
        r.m_dAveragePrice = r.m_dTurnover / r.m_nVolume;
        if (mkt != kMarketZF) r.m_dAveragePrice /= multiplier;
    }
    if (!isZeroPrice(r.m_dLastPrice) && r.m_dLastPrice != zavodurez::INVALID_DOUBLE) return;
    if (!isZeroPrice(preClose)) {
        r.m_dLastPrice = preClose;
    } else {
        const std::string::size_type amp = r.m_strInstrumentID.find(kCombinationMark);
        if (amp != std::string::npos && amp != 0) {
            const bool bid = r.m_dBidPrice1 != zavodurez::INVALID_DOUBLE, ask = r.m_dAskPrice1 != zavodurez::INVALID_DOUBLE;
            if (bid && ask)
                r.m_dLastPrice = (r.m_dBidPrice1 + r.m_dAskPrice1) * 0.5;
            else if (bid)
                r.m_dLastPrice = r.m_dBidPrice1;
            else if (ask)
                r.m_dLastPrice = r.m_dAskPrice1;
        }
    }
    r.m_dPriceChange = 0;
    r.m_dChangeRatio = 0;
}

void VssAdaptor::sendToMatches(const bson::BSONObj& message, bool complete) {
    bson::BSONObj f = message["F"].type() == bson::Object ? message["F"].embeddedObject() : bson::BSONObj();
    typed(f, "M", bson::String);
    const std::string stock = typed(f, "S", bson::String).String();
    const int metaId = typed(f, "I", bson::NumberInt).numberInt();
    const long long period = typed(f, "P", bson::NumberLong).numberLong();
    bson::BSONObj c = message["C"].type() == bson::Object ? message["C"].embeddedObject() : bson::BSONObj();
    bson::BSONElement data = c["data"];
    ReadLock lock(m_lock);
    auto it = m_index.find(Key(stock, metaId, period));
    if (it == m_index.end()) return;
    // Subscribers under one market get one record: the same document goes to each.
    std::map<std::string, std::pair<bson::BSONObj, zavodurez::CPriceData>> byMarket;
    for (const Entry& e : it->second) {
        auto done = byMarket.find(e.sub->market);
        if (done == byMarket.end()) {
            zavodurez::CPriceData r;
            if (data.type() == bson::Object) r.bsonValueFromObj(data.embeddedObject());
            r.m_strExchangeID = e.sub->market;
            if (complete) completePrices(r, pricewell::exchangeToMarket(r.m_strExchangeID));
            if (isWrongPrice(r.m_dLastPrice)) {
                YV_STDLOG(utils::LOGGER_STD, utils::LOG_LEVEL_WARN, "wrong price, %s, %s, %f", r.m_strExchangeID.c_str(),
                          r.m_strInstrumentID.c_str(), r.m_dLastPrice);
                YV_LOG(kPricewellLogger, utils::LOG_LEVEL_WARN,
                       boost::format("wrong price, %1% %2% %3%") % r.m_strExchangeID % r.m_strInstrumentID % r.m_dLastPrice);
            }
            done = byMarket.emplace(e.sub->market, std::make_pair(dataDoc(r), r)).first;
        }
        const zavodurez::CPriceData& r = done->second.second;
        YV_LOG(kPricewellLogger, utils::LOG_LEVEL_DEBUG,
               boost::format("sendData - %1% %2% %3% %4% %5%") % (e.conn ? e.conn->peerAddress() : std::string()) %
                   r.m_strInstrumentID % r.m_dLastPrice % r.m_dAskPrice1 % r.m_dBidPrice1);
        reply(done->second.first, e.sub->seq, e.conn);
    }
}

void VssAdaptor::sendSubscribeData(const bson::BSONObj& message, int kind) {
    try {
        bson::BSONObj f = message["F"].type() == bson::Object ? message["F"].embeddedObject() : bson::BSONObj();
        const std::string stock = typed(f, "S", bson::String).String();
        boost::shared_ptr<CVssManager> m = m_manager.lock();
        if (m && m->arbitrageStart() == 1 && isCombination(stock)) return sendSubscribeDataContractList(message, kind);
        sendToMatches(message, true);
    } catch (const std::exception&) {
        YV_LOG(kPricewellLogger, utils::LOG_LEVEL_WARN, boost::format("parse bson result error"));
    }
}

void VssAdaptor::sendSubscribeDataContractList(const bson::BSONObj& message, int) {
    try {
        sendToMatches(message, false);
    } catch (const std::exception&) {
        YV_LOG(kPricewellLogger, utils::LOG_LEVEL_WARN, boost::format("parse bson result error"));
    }
}

bool VssAdaptor::isUnsubscribed(const std::string& code) const {
    ReadLock lock(m_lock);
    if (m_stockCounts.count(code)) return false;
    for (const auto& kv : m_combinations)
        if (kv.first.find(code) != std::string::npos) return false;
    return true;
}

std::vector<std::string> VssAdaptor::getSubscriptionList() const {
    ReadLock lock(m_lock);
    std::vector<std::string> out;
    for (const auto& kv : m_subscriptions)
        for (const VssSubscriptionPtr& s : kv.second) out.push_back(s->stock);
    return out;
}

std::map<std::string, std::vector<std::string>> VssAdaptor::getSubscriptionsByMarket() const {
    ReadLock lock(m_lock);
    std::map<std::string, std::vector<std::string>> out;
    for (const auto& kv : m_subscriptions)
        for (const VssSubscriptionPtr& s : kv.second)
            out[s->market].push_back(m_center->getStockCodeInExchange(pricewell::exchangeToMarket(s->market), s->stock));
    return out;
}

std::size_t VssAdaptor::subscriptionCount() const {
    ReadLock lock(m_lock);
    std::size_t n = 0;
    for (const auto& kv : m_subscriptions) n += kv.second.size();
    return n;
}

std::size_t VssAdaptor::statusSubscriberCount() const {
    ReadLock lock(m_lock);
    return m_statusSubscribers.size();
}

}  // namespace mdquoter
