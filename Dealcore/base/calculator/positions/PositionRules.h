#pragma once
// Shared inside the position engine: the account store of a deal, the host's structured-fund
// look-up, unset counters read as nothing, and the values of a son fund after a volume change.
#include <algorithm>
#include <cstddef>
#include <deque>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include <boost/functional/hash.hpp>
#include <boost/shared_ptr.hpp>

#include "Dealcore/base/data/store/AccountData.h"
#include "Dealcore/base/data/store/RecordPrefetch.h"
#include "recstore/RecordConstants.h"
#include "recstore/RecordEnums.h"
#include "recstore/records/CDealDetail.h"
#include "recstore/records/CInstrumentFee.h"
#include "recstore/records/CPositionDetail.h"
#include "recstore/records/CStructuredFundInfo.h"
#include "recstore/records/PositionAdjustItem.h"

namespace zavodurez {
namespace positions {

// A counter the broker never set counts as 0 when a deal adds to it.
inline int countOf(int value) { return value == INVALID_INT ? 0 : value; }
inline double amountOf(double value) { return value == INVALID_DOUBLE ? 0.0 : value; }
// A deal without a known exchange rate is in the account's currency.
inline double exchangeRateOf(const CDealDetail& deal) {
    return deal.m_dExchangeRate == INVALID_DOUBLE ? 1.0 : deal.m_dExchangeRate;
}

// What a stock-option deal moves a holding's open cost by: an opening deal of entrust type '0'
// adds commission and amount and one of type '1' takes them off; a closing deal of type '1'
// takes the amount off and adds the commission, one of type '0' the reverse; any other entrust
// type leaves the cost.
inline double optionCostMove(const CDealDetail& deal, double commission, double amount) {
    const double sign = deal.m_eEntrustType == ENTRUST_BUY_SELL ? 1.0
                        : deal.m_eEntrustType == ENTRUST_OPTION ? -1.0
                                                                : 0.0;
    return deal.m_nOffsetFlag == OFFSET_OPEN ? sign * (commission + amount) : sign * (amount - commission);
}

// A copy of a deal handed to a child for part of its volume: the amount and commission of the
// share handed over, not of the whole deal.
inline void takeShareOfDeal(CDealDetail& share, const CDealDetail& whole, int volume) {
    share.m_nVolume = volume;
    if (whole.m_nVolume <= 0) return;
    const double ratio = static_cast<double>(volume) / whole.m_nVolume;
    if (share.m_dComssion != INVALID_DOUBLE) share.m_dComssion *= ratio;
    if (share.m_dTradeAmount != INVALID_DOUBLE) share.m_dTradeAmount *= ratio;
}

// The stock-rate commission of a stock-option deal; without a fee record or its stock rates
// a default setting (no charges) stands in.
double optionDealCommission(const boost::shared_ptr<CInstrumentFee>& fee, const boost::shared_ptr<CDealDetail>& deal);

// The registered store of the deal's account, or empty.
boost::shared_ptr<CAccountData> dealStore(const boost::shared_ptr<CDealDetail>& deal);

// The host's structured fund of the code, or empty when the store has no look-up installed.
boost::shared_ptr<CStructuredFundInfo> structuredFund(const boost::shared_ptr<CAccountData>& store,
                                                      const std::string& market, const std::string& code);

// The first holding, in key order, of exactly this market and code, or empty.
boost::shared_ptr<CPositionDetail> firstHolding(const boost::shared_ptr<CAccountData>& store,
                                                const std::string& market, const std::string& code);

// A son fund's cost, value and profit follow its new volume at its own prices.
void followSonVolume(CPositionDetail& son);

// A sale of a pledge-repurchase code persists the repurchase (with its debug line when asked),
// a buy of a reverse repo the pledge debt; the results are not looked at.
void persistRepurchaseRecords(const boost::shared_ptr<CPositionDetail>& holding,
                              const boost::shared_ptr<CDealDetail>& deal, bool repurchaseLine);

// Accounts whose parent and child volumes split into on-road and can-use volume.
inline bool isStockKindBroker(int brokerType) {
    return brokerType == BROKER_TYPE_STOCK || brokerType == BROKER_TYPE_CREDIT ||
           brokerType == BROKER_TYPE_STOCK_OPTION || brokerType == BROKER_TYPE_NEEQ || brokerType == BROKER_TYPE_HGT;
}

const std::size_t PREFETCH_AHEAD = RECORD_PREFETCH_AHEAD;
using zavodurez::prefetchRecord;
// `records`: a store's sequence of one type; `visit` gets each record that is an R.
template <class R, class Visit>
void forEachRecord(const std::vector<IDataPtr>& records, Visit visit) {
    const std::size_t n = records.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (i + PREFETCH_AHEAD < n) prefetchRecord<R>(records[i + PREFETCH_AHEAD].get());
        if (const R* r = dynamic_cast<const R*>(records[i].get())) visit(*r);
    }
}
template <class Visit>
void forEachHolding(const std::vector<IDataPtr>& records, Visit visit) {
    forEachRecord<CPositionDetail>(records, visit);
}

// A hash of a key's parts (texts read in place, numbers) for the tables a call builds of the
// records it walks, so that no key text is written per record.
inline void hashPart(std::size_t& seed, std::string_view text) {
    boost::hash_combine(seed, std::hash<std::string_view>()(text));
}
template <class Number>
inline void hashPart(std::size_t& seed, Number n) {
    boost::hash_combine(seed, n);
}
template <class... Parts>
std::size_t hashParts(const Parts&... parts) {
    std::size_t seed = 0;
    (hashPart(seed, parts), ...);
    return seed;
}

// Sums per key for a call's own table of the records it walks: a record finds its sums by a
// View of the key's parts read in place (a std::tuple of string_views and numbers, hashed
// with hashParts), the last key's first, as records of one key mostly follow each other; a
// key's texts are copied once (Key: the same tuple of strings). Handed out in key order once
// at the end: a sort of the keys, not a tree node per key.
template <class Key, class View, class Value>
class KeyedSums {
public:
    struct Entry {
        Key key;
        Value value;
    };
    Value& of(const View& view) {
        if (m_last && View(m_last->key) == view) return m_last->value;
        const auto found = m_index.find(view);
        if (found != m_index.end()) return (m_last = found->second)->value;
        m_entries.push_back(Entry{Key(view), Value()});
        m_last = &m_entries.back();
        m_index.emplace(View(m_last->key), m_last);
        return m_last->value;
    }
    std::vector<const Entry*> sorted() const {
        std::vector<const Entry*> out;
        out.reserve(m_entries.size());
        for (const Entry& e : m_entries) out.push_back(&e);
        std::sort(out.begin(), out.end(), [](const Entry* a, const Entry* b) { return a->key < b->key; });
        return out;
    }

private:
    struct Hash {
        std::size_t operator()(const View& v) const {
            return std::apply([](const auto&... parts) { return hashParts(parts...); }, v);
        }
    };
    std::deque<Entry> m_entries;  // stable: the index views their texts
    std::unordered_map<View, Entry*, Hash> m_index;
    Entry* m_last = nullptr;
};

// The side of a holding in a parent-child move: a futures holding opened by a deal carries no
// side of its own and is of the long side, as its statistics are.
inline int sideOf(int sideFlag) { return sideFlag == INVALID_INT ? SIDE_LONG : sideFlag; }
inline int sideOf(const CPositionDetail& h) { return sideOf(h.m_eSideFlag); }

// The holding is of the item's position (market, code, direction, hedge flag and side).
inline bool matchesItem(const CPositionDetail& h, const PositionAdjustItem& item) {
    return h.m_strExchangeID == item.m_strExchangeID && h.m_strInstrumentID == item.m_strInstrumentID &&
           h.m_nDirection == item.m_nDirection && h.m_nHedgeFlag == item.m_nHedgeFlag &&
           sideOf(h) == item.m_eSideFlag;
}

// The instrument's holdings as records, by key (see below).
std::map<std::string, boost::shared_ptr<CPositionDetail> > instrumentHoldings(CAccountData& account,
                                                                              const std::string& market,
                                                                              const std::string& code);

// An instrument's holdings (market text as given) from the store's index, by key: a walk of
// every holding would make each deal cost what the account holds, and a copy of the
// instrument's own what the instrument holds. A shared snapshot: keep it no longer than the
// records are read (the index copies the instrument's records if it changes them meanwhile).
RecordSnapshot instrumentHoldingsByKey(CAccountData& account, const std::string& market, const std::string& code);

// The holdings of such a snapshot in key order as (key, holding), the records of another class
// left out: a walk that reads or files holdings needs no copy of the instrument's map.
class HoldingRange {
public:
    typedef boost::shared_ptr<CPositionDetail> Holding;
    typedef std::pair<const std::string&, Holding> Entry;

    class iterator {
    public:
        iterator(RecordSnapshot::const_iterator at, RecordSnapshot::const_iterator end) : m_at(at), m_end(end) {
            skip();
        }
        Entry operator*() const { return Entry(m_at->first, boost::static_pointer_cast<CPositionDetail>(m_at->second)); }
        iterator& operator++() {
            ++m_at;
            skip();
            return *this;
        }
        bool operator!=(const iterator& o) const { return m_at != o.m_at; }

    private:
        void skip() {
            while (m_at != m_end && !dynamic_cast<const CPositionDetail*>(m_at->second.get())) ++m_at;
        }
        RecordSnapshot::const_iterator m_at, m_end;
    };

    explicit HoldingRange(const RecordSnapshot& records) : m_records(records) {}
    iterator begin() const { return iterator(m_records.begin(), m_records.end()); }
    iterator end() const { return iterator(m_records.end(), m_records.end()); }

private:
    RecordSnapshot m_records;
};
inline HoldingRange instrumentHoldingRange(CAccountData& account, const std::string& market, const std::string& code) {
    return HoldingRange(instrumentHoldingsByKey(account, market, code));
}

}  // namespace positions
}  // namespace zavodurez

namespace zavodurez {
namespace positions {

// The platform on which a sale that empties a stock holding leaves its cost and open price.
const int PLATFORM_KEEPS_EMPTIED_COST = 10002;
// Structured-fund kinds of a platform whose son codes count today's buys in every market.
const int STRUCT_FUND_KIND_BUYS_COUNT_1 = 1;
const int STRUCT_FUND_KIND_BUYS_COUNT_3 = 3;
// Contract unit of a stock option whose instrument is unknown.
const int DEFAULT_OPTION_UNIT = 10000;

}  // namespace positions
}  // namespace zavodurez
