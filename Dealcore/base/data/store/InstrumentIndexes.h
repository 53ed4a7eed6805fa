#pragma once
// InstrumentIndexes: a store's positions, orders and deals by instrument (its three
// PositionIndexes) and the figures kept beside them (RecordFigures.h), reached as
// CAccountData::instruments(). Each call takes the store's lock for its look-up; what it hands
// out is a snapshot or a copy, which later filings leave as it was.
#include <functional>
#include <string>
#include <vector>

#include <boost/noncopyable.hpp>

#include "Dealcore/DealcoreExport.h"
#include "Dealcore/base/data/store/InstrumentFigures.h"
#include "Dealcore/base/data/store/PositionIndex.h"
#include "Dealcore/base/data/store/RecordFigures.h"
#include "Dealcore/base/data/store/StoreMutex.h"
#include "recstore/IData.h"

namespace zavodurez {

class DEALCORE_EXPORT InstrumentIndexes : boost::noncopyable {
public:
    typedef PositionIndex::InstrumentKey InstrumentKey;  // (market, code)
    template <class F>
    using Visit = std::function<void(const InstrumentKey&, const std::vector<F>&)>;

    // The indexes are the store's; they outlive this object.
    InstrumentIndexes(StoreMutex& mutex, PositionIndex& positions, PositionIndex& orders, PositionIndex& deals)
        : m_mutex(mutex), m_positions(positions), m_orders(orders), m_deals(deals) {}

    // The instrument's position records (type 545), order records (type 542) or deal records
    // under their keys, in key order, as one shared snapshot handed out without a copy: a deal
    // costs what it takes from the instrument, not what it holds.
    RecordSnapshot positions(const std::string& market, const std::string& code);
    RecordSnapshot orders(const std::string& market, const std::string& code);
    RecordSnapshot deals(const std::string& market, const std::string& code);
    // The same records appended to `out` in key order, without a walk over other instruments.
    void positions(const std::string& market, const std::string& code, std::vector<IDataPtr>& out);
    void orders(const std::string& market, const std::string& code, std::vector<IDataPtr>& out);
    void deals(const std::string& market, const std::string& code, std::vector<IDataPtr>& out);

    // What a walk over the instrument's orders (deals) reads of each, in key order: a few
    // contiguous bytes a record.
    InstrumentFigures<OrderFigures>::Snapshot orderFigures(const std::string& market, const std::string& code);
    InstrumentFigures<DealFigures>::Snapshot dealFigures(const std::string& market, const std::string& code);
    // The same of every instrument, visited under the store's lock: visit(instrument, figures).
    // The visit may read the store but must not change it. The holdings' figures are built at
    // their first read, then kept as the holdings are filed.
    void forEachOrderFigures(const Visit<OrderFigures>& visit);
    void forEachDealFigures(const Visit<DealFigures>& visit);
    void forEachHoldingFigures(const Visit<HoldingFigures>& visit);

private:
    StoreMutex& m_mutex;
    PositionIndex& m_positions;
    PositionIndex& m_orders;
    PositionIndex& m_deals;
};

}  // namespace zavodurez
