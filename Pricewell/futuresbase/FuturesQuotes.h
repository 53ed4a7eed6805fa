#pragma once
// What the futures sources (and the option source) make of a depth record: the quote record,
// the full quote message and the answers to one subscriber (compact quote, one side of the
// book). Both vendors' records have the same field names; the code a record is filed and
// answered under is passed in, since the sources read it from different fields.
#include <cstdint>
#include <cstring>
#include <string>

#include <boost/shared_ptr.hpp>

#include "recstore/records/CPriceData.h"
#include "toolbox/Bson.h"
#include "wirelay/WireDefs.h"

namespace se {
class DataCenter;
}

namespace mdquoter {

class VssModule;

namespace futures {

struct FuturesMeta {
    enum Status { STATUS_NONE = 0, STATUS_LOGGED_IN = 3 };
    enum MetaId { META_COMPACT = 1000, META_BID_SIDE = 1004, META_ASK_SIDE = 1005, META_FULL = 1010 };
};

// A fixed text field up to its terminating zero (or its whole width without one).
template <std::size_t N>
std::string fieldText(const char (&f)[N]) {
    return std::string(f, strnlen(f, N));
}

// "HH:MM:SS" of a real time of day, as HHMMSS.
bool readUpdateTime(const std::string& t, int64_t& out);

// An open interest as a 32-bit count; one not given (the unset marker) or out of range is 0.
int openInterestCount(double v);

// {"F": {"M": market, "S": code, "I": 1010, "P": 0}, "C": {"data": the quote's elements}}.
bson::BSONObj quoteMessage(const std::string& market, const std::string& code, const zavodurez::CPriceData& quote);

// The market step of a quote whose fields are set: its exchange (from the code's market when
// the record named none), the instrument name and the change against the listed close.
void completeQuote(const std::string& code, const se::DataCenter& center, zavodurez::CPriceData& q);

// The quote record of a depth record filed under `code`.
template <class Record>
void fillPriceData(const Record& r, const std::string& code, const se::DataCenter& center, zavodurez::CPriceData& q) {
    q.m_strTradingDay = fieldText(r.TradingDay);
    q.m_strInstrumentID = code;
    q.m_strExchangeID = fieldText(r.ExchangeID);
    q.m_strExchangeInstID = fieldText(r.ExchangeInstID);
    q.m_dLastPrice = r.LastPrice;
    q.m_dPreSettlementPrice = r.PreSettlementPrice;
    q.m_dPreClosePrice = r.PreClosePrice;
    q.m_dPreOpenInterest = r.PreOpenInterest;
    q.m_dOpenPrice = r.OpenPrice;
    q.m_dHighestPrice = r.HighestPrice;
    q.m_dLowestPrice = r.LowestPrice;
    q.m_nVolume = r.Volume;
    q.m_dTurnover = r.Turnover;
    q.m_dOpenInterest = r.OpenInterest;
    q.m_dClosePrice = r.ClosePrice;
    q.m_dSettlementPrice = r.SettlementPrice;
    q.m_dUpperLimitPrice = r.UpperLimitPrice;
    q.m_dLowerLimitPrice = r.LowerLimitPrice;
    q.m_dPreDelta = r.PreDelta;
    q.m_dCurrDelta = r.CurrDelta;
    q.m_strUpdateTime = fieldText(r.UpdateTime);
    q.m_nUpdateMillisec = r.UpdateMillisec;
#define FUTURES_LEVEL(n)                \
    q.m_dBidPrice##n = r.BidPrice##n;   \
    q.m_nBidVolume##n = r.BidVolume##n; \
    q.m_dAskPrice##n = r.AskPrice##n;   \
    q.m_nAskVolume##n = r.AskVolume##n;
    FUTURES_LEVEL(1) FUTURES_LEVEL(2) FUTURES_LEVEL(3) FUTURES_LEVEL(4) FUTURES_LEVEL(5)
#undef FUTURES_LEVEL
    completeQuote(code, center, q);
}

// The numbers of a compact quote (1000) and of one side of the book (1004, 1005).
struct CompactFigures {
    double last, turnover, open, high, low, settlement, preClose, openInterest;
    long long volume;
};
struct BookSide {
    double prices[5];
    int volumes[5];
};

template <class Record>
CompactFigures compactFigures(const Record& r) {
    return CompactFigures{r.LastPrice,   r.Turnover,        r.OpenPrice,     r.HighestPrice, r.LowestPrice,
                          r.SettlementPrice, r.PreClosePrice, r.OpenInterest, static_cast<long long>(r.Volume)};
}

template <class Record>
BookSide bookSide(const Record& r, bool bid) {
    return bid ? BookSide{{r.BidPrice1, r.BidPrice2, r.BidPrice3, r.BidPrice4, r.BidPrice5},
                          {r.BidVolume1, r.BidVolume2, r.BidVolume3, r.BidVolume4, r.BidVolume5}}
               : BookSide{{r.AskPrice1, r.AskPrice2, r.AskPrice3, r.AskPrice4, r.AskPrice5},
                          {r.AskVolume1, r.AskVolume2, r.AskVolume3, r.AskVolume4, r.AskVolume5}};
}

// Answers to one subscriber of `module`, counted in its (meta id, code) counters.
void replyCompact(const CompactFigures& f, const std::string& code, VssModule& module, const std::string& market,
                  int64_t timestamp, long long seq, const net::NetConnectionPtr& conn);
void replyBook(const BookSide& side, const std::string& code, VssModule& module, const std::string& market,
               int64_t timestamp, long long seq, const net::NetConnectionPtr& conn, int kind);

template <class Record>
void replyCompactQuote(const Record& r, const std::string& code, VssModule& module, const std::string& market,
                       int64_t timestamp, long long seq, const net::NetConnectionPtr& conn) {
    replyCompact(compactFigures(r), code, module, market, timestamp, seq, conn);
}

// The bid (1004) or ask (1005) side of a record's five levels.
template <class Record>
void replyOrderBookSide(const Record& r, const std::string& code, VssModule& module, const std::string& market,
                        int64_t timestamp, long long seq, const net::NetConnectionPtr& conn, int kind) {
    replyBook(bookSide(r, kind == FuturesMeta::META_BID_SIDE), code, module, market, timestamp, seq, conn, kind);
}

}  // namespace futures
}  // namespace mdquoter
