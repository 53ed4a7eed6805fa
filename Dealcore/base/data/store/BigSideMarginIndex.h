#pragma once
// BigSideMarginIndex: a store's margin on each side of every product of the exchanges that may
// charge a product's margin on its bigger side only ("SHFE", "CFFEX"): the margin held by the
// position statistics (type 547, m_dUsedMargin) and frozen by the orders (type 542, whatever
// their status, m_dFrozenMargin), by direction, less the instruments whose code a fee record
// (type 555) leaves out of that rule. An open capacity then reads two sums instead of walking
// the three record maps.
//
// The sums are kept as records change: each statistic and order counts with the figures it had
// when the index last read it, and a change takes out what the record added before and adds what
// it adds now, exactly (ExactSum), so the sums never drift. A record is read
//  - when the store files it (noteStored) and is taken out when the store removes it;
//  - for the statistics of an instrument, after the store applied its quotes (noteQuoted): the
//    price refresh revalues the statistics' margins in place;
//  - all of them again when a map's size differs from what the index holds (records filed or
//    erased through the store's map references), after reset, and on the first question.
// The instruments left out are read from the fee records on the first question after a fee
// record was filed or removed, or the fee map changed its size (a filed record's instrument may
// still be completed in place before then). A record changed in place otherwise, or replaced
// straight in its map under the same key, counts once it is filed (CAccountData::setData).
// Not thread-safe: the store calls it under its own record lock.
#include <map>
#include <set>
#include <string>
#include <utility>

#include "toolbox/ExactSum.h"
#include "recstore/IData.h"

namespace zavodurez {

class BigSideMarginIndex {
public:
    typedef std::map<std::string, IDataPtr> RecordMap;
    typedef std::map<int, RecordMap> TypeRecordMap;

    // A record of any type was filed under `key`; statistics, orders and fee records count.
    void noteStored(int typeId, const std::string& key, const IDataPtr& record);
    // The record under `key` left the store's map of the type.
    void noteRemoved(int typeId, const std::string& key);
    // The store applied a quote of the instrument: its statistics are read again.
    void noteQuoted(const TypeRecordMap& records, const std::string& market, const std::string& code);
    // Forgets everything; the next question reads the maps again.
    void reset();

    // The margin of the product on the long and the short side, the left-out instruments not
    // counted. Reads whatever the index no longer knows to be current from `records` first.
    void sums(const TypeRecordMap& records, const std::string& market, const std::string& product, double& longSum,
              double& shortSum);

private:
    enum Side { NO_SIDE = -1, LONG_SIDE = 0, SHORT_SIDE = 1 };
    // What one statistic or order adds, and where.
    struct Share {
        std::string market;
        std::string product;
        std::string instrument;
        int side = NO_SIDE;  // NO_SIDE: the record adds to no sum (other exchange, no direction)
        double amount = 0.0;
    };
    typedef std::map<std::string, Share> ShareMap;  // by record key
    typedef std::pair<std::string, std::string> ProductKey;  // (market, product)
    struct Sides {
        utils::ExactSum sum[2];
    };

    // Keys of an instrument's statistics and orders that add to a sum.
    typedef std::pair<std::set<std::string>, std::set<std::string> > KeySets;

    static Share shareOf(int typeId, const IDataPtr& record);
    ShareMap* sharesOf(int typeId);
    void note(int typeId, const std::string& key, const IDataPtr& record);
    void restate(ShareMap& shares, const std::string& key, const Share& now);
    // Adds the share to (takes it out of) its product's sums and its instrument's keys.
    void attach(const ShareMap& shares, const std::string& key, const Share& share);
    void detach(const ShareMap& shares, const std::string& key, const Share& share);
    std::set<std::string>& keySet(KeySets& sets, const ShareMap& shares);
    // The share in or out of its product's sum, unless its instrument is left out.
    void count(const Share& share, bool in);
    void countInstrument(const std::string& code, bool in);
    void rebuild(const TypeRecordMap& records);
    void readLeftOut(const TypeRecordMap& records);

    bool m_built = false;
    ShareMap m_statistics;  // every entry of the store's statistics map
    ShareMap m_orders;      // every entry of the store's order map
    std::map<ProductKey, Sides> m_products;
    std::map<std::string, KeySets> m_keysOfInstrument;  // by instrument code

    bool m_leftOutRead = false;
    size_t m_feeCount = 0;
    std::set<std::string> m_leftOut;
};

}  // namespace zavodurez
