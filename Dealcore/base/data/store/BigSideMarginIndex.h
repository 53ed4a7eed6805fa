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
// it adds now, exactly (ExactSum), so the sums never drift. The index hears of every change
// through the store table's notices: a filed record is read at once and a removed one taken out;
// the statistics and orders of an instrument told as changed in place (a quote revalues the
// statistics) are read again at the next question; a type-wide change, a live map of statistics
// or orders and a reset make it read the maps again at the next question (and at each while such
// a map is out). The instruments left out are read from the fee records at the first question
// after a fee record was filed, removed or told as changed (a filed record's instrument may still
// be completed in place before then).
// Not thread-safe: the store calls it under its own record lock.
#include <map>
#include <set>
#include <string>
#include <utility>

#include "Dealcore/base/data/store/RecordTable.h"
#include "toolbox/ExactSum.h"
#include "recstore/IData.h"

namespace zavodurez {

class BigSideMarginIndex : public RecordNotices {
public:
    typedef RecordTable::RecordMap RecordMap;
    typedef RecordTable::TypeRecordMap TypeRecordMap;

    explicit BigSideMarginIndex(const RecordTable& table) : m_table(table) {}

    // The margin of the product on the long and the short side, the left-out instruments not
    // counted. Reads whatever the index no longer knows to be current from the table first.
    void sums(const std::string& market, const std::string& product, double& longSum, double& shortSum);

    void filed(int typeId, const std::string& key, const IData* previous, const IDataPtr& record) override;
    void removed(int typeId, const std::string& key, const IDataPtr& record) override;
    void changedInPlace(int typeId, const std::string& market, const std::string& code) override;
    void rawOpened(int typeId) override { dropType(typeId); }
    void rawClosed(int typeId) override { dropType(typeId); }
    void reset() override;
    std::string verify() override;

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
    void dropType(int typeId);
    // Brings what was noted since the last question into the sums.
    void prepare();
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
    void rebuild();
    void readLeftOut();

    const RecordTable& m_table;
    bool m_built = false;
    ShareMap m_statistics;  // every entry of the store's statistics map
    ShareMap m_orders;      // every entry of the store's order map
    std::map<ProductKey, Sides> m_products;
    // By instrument code, every statistic and order (those that add to no sum too).
    std::map<std::string, KeySets> m_keysOfInstrument;
    // Codes told as changed in place since the last question: their statistics (first) and
    // orders (second) are read again.
    std::map<std::string, std::pair<bool, bool> > m_changedCodes;

    bool m_leftOutRead = false;
    std::set<std::string> m_leftOut;
};

}  // namespace zavodurez
