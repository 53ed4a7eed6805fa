#include "Pricewell/futuresbase/FuturesQuotes.h"

#include <cmath>
#include <limits>

#include "Pricewell/MarketCodes.h"
#include "Pricewell/VssManager.h"
#include "Pricewell/VssModule.h"
#include "feedline/DataCenter.h"
#include "recstore/RecordConstants.h"
#include "toolbox/DecimalText.h"

namespace mdquoter {
namespace futures {

namespace {
const double kRatioZero = 1e-6;
// Below these a bid-side time is written as a 32-bit integer, then as a double.
const int64_t kBookTimeAsInt = int64_t(1) << 30;
const int64_t kBookTimeAsDouble = int64_t(1) << 40;

void sendTo(VssModule& module, const bson::BSONObj& reply, long long seq, const net::NetConnectionPtr& conn) {
    if (boost::shared_ptr<CVssManager> m = module.m_manager.lock()) m->sendReply(reply, seq, conn);
}
}  // namespace

bool readUpdateTime(const std::string& t, int64_t& out) {
    if (t.size() != 8 || t[2] != ':' || t[5] != ':') return false;
    int h = 0, m = 0, s = 0;
    if (!utils::parseDecimalInt(t.substr(0, 2), h) || !utils::parseDecimalInt(t.substr(3, 2), m) ||
        !utils::parseDecimalInt(t.substr(6, 2), s))
        return false;
    if (h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59) return false;
    out = h * 10000 + m * 100 + s;
    return true;
}

int openInterestCount(double v) {
    return std::isfinite(v) && std::fabs(v) <= std::numeric_limits<int>::max() ? static_cast<int>(v) : 0;
}

bson::BSONObj quoteMessage(const std::string& market, const std::string& code, const zavodurez::CPriceData& q) {
    bson::BSONObjBuilder b;
    b.append("F", BSON("M" << market << "S" << code << "I" << static_cast<int>(FuturesMeta::META_FULL) << "P" << 0LL));
    bson::BSONObjBuilder c(b.subobjStart("C"));
    bson::BSONObjBuilder data(c.subobjStart("data"));
    q.appendElementsWithNoTypeIdWithBson(data);
    data.done();
    c.done();
    return b.obj();
}

void completeQuote(const std::string& code, const se::DataCenter& center, zavodurez::CPriceData& q) {
    std::string market;
    if (!q.m_strExchangeID.empty()) {
        market = pricewell::exchangeToMarket(q.m_strExchangeID);
    } else {
        market = center.getMarketCodeFromStockCode(code);
        q.m_strExchangeID = pricewell::marketToExchange(market);
    }
    const se::RPCStockCodeInfo info = center.getStockCodeInfo(market, center.getStockCodeInVobl(market, code));
    q.m_strInstrumentName = info.name;
    // An instrument the data centre does not list has no previous close: no change.
    if (info.preClose == zavodurez::INVALID_DOUBLE) {
        q.m_dPriceChange = 0;
        q.m_dChangeRatio = 0;
        return;
    }
    q.m_dPriceChange = q.m_dLastPrice - info.preClose;
    q.m_dChangeRatio = std::fabs(info.preClose) < kRatioZero ? 0 : q.m_dPriceChange / info.preClose;
}

void replyCompact(const CompactFigures& f, const std::string& code, VssModule& module, const std::string& market,
                  int64_t timestamp, long long seq, const net::NetConnectionPtr& conn) {
    bson::BSONObjBuilder b;
    b.append("F", BSON("M" << market << "S" << code << "I" << static_cast<int>(FuturesMeta::META_COMPACT) << "P" << 0LL));
    bson::BSONObjBuilder c(b.subobjStart("C"));
    c.append("G", static_cast<long long>(timestamp));
    c.append("Q", module.countSubscription(FuturesMeta::META_COMPACT, code));
    c.append("0", f.last);
    c.append("1", f.volume);
    c.append("2", f.turnover);
    c.append("3", openInterestCount(f.openInterest));
    c.append("4", 0.0);
    c.append("5", 0LL);
    c.append("6", 0.0);
    c.append("7", 0LL);
    c.append("8", f.open);
    c.append("9", f.high);
    c.append("a", f.low);
    c.append("b", f.settlement);
    c.append("c", f.preClose);
    c.done();
    sendTo(module, b.obj(), seq, conn);
}

void replyBook(const BookSide& side, const std::string& code, VssModule& module, const std::string& market,
               int64_t timestamp, long long seq, const net::NetConnectionPtr& conn, int kind) {
    const bool bid = kind == FuturesMeta::META_BID_SIDE;
    bson::BSONObjBuilder b;
    b.append("F", BSON("M" << market << "S" << code << "I" << kind << "P" << 0LL));
    bson::BSONObjBuilder c(b.subobjStart("C"));
    // The bid side writes its time by size, as its readers expect.
    if (!bid || timestamp >= kBookTimeAsDouble)
        c.append("G", static_cast<long long>(timestamp));
    else if (timestamp >= kBookTimeAsInt)
        c.append("G", static_cast<double>(timestamp));
    else
        c.append("G", static_cast<int>(timestamp));
    c.append("Q", module.countSubscription(kind, code));
    bson::BSONArrayBuilder p(c.subarrayStart("0"));
    for (double v : side.prices) p.append(v);
    p.done();
    bson::BSONArrayBuilder v(c.subarrayStart("1"));
    for (int n : side.volumes) v.append(n);
    v.done();
    c.done();
    sendTo(module, b.obj(), seq, conn);
}

}  // namespace futures
}  // namespace mdquoter
