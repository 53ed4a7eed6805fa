/*
 * Forwards each by-instrument question to whichever of the store's three indexes holds that record
 * type, with the store's mutex locked until the result has been made.
 */
#include "Dealcore/base/data/store/InstrumentIndexes.h"

#include <mutex>

namespace zavodurez {

namespace {
typedef std::lock_guard<StoreMutex> DataLock;
}  // namespace

RecordSnapshot InstrumentIndexes::positions(const std::string& market, const std::string& code) {
    DataLock lock(m_mutex);
    return m_positions.snapshot(market, code);
}

RecordSnapshot InstrumentIndexes::orders(const std::string& market, const std::string& code) {
    DataLock lock(m_mutex);
    return m_orders.snapshot(market, code);
}

RecordSnapshot InstrumentIndexes::deals(const std::string& market, const std::string& code) {
    DataLock lock(m_mutex);
    return m_deals.snapshot(market, code);
}

// Records go after what out already holds: two there and three found leave five, so a caller
// reusing the vector clears it first.
void InstrumentIndexes::positions(const std::string& market, const std::string& code, std::vector<IDataPtr>& out) {
    DataLock lock(m_mutex);
    m_positions.find(market, code, out);
}

void InstrumentIndexes::orders(const std::string& market, const std::string& code, std::vector<IDataPtr>& out) {
    DataLock lock(m_mutex);
    m_orders.find(market, code, out);
}

void InstrumentIndexes::deals(const std::string& market, const std::string& code, std::vector<IDataPtr>& out) {
    DataLock lock(m_mutex);
    m_deals.find(market, code, out);
}

InstrumentFigures<OrderFigures>::Snapshot InstrumentIndexes::orderFigures(const std::string& market,
                                                                          const std::string& code) {
    // Even this look-up needs the lock, because reading figures merges the instrument's waiting
    // changes. The returned pointer is made before the lock goes, so a later filing sees it in the
    // use count and copies the figures first.
    DataLock lock(m_mutex);
    return m_orders.figures<OrderFigures>(market, code);
}

InstrumentFigures<DealFigures>::Snapshot InstrumentIndexes::dealFigures(const std::string& market,
                                                                        const std::string& code) {
    DataLock lock(m_mutex);
    return m_deals.figures<DealFigures>(market, code);
}

void InstrumentIndexes::forEachOrderFigures(const Visit<OrderFigures>& visit) {
    DataLock lock(m_mutex);
    // The visitor gets a reference to the kept vector, which raises no use count: a later filing
    // may change it in place, so copy whatever must outlast the visit.
    m_orders.forEachFigures<OrderFigures>(visit);
}

void InstrumentIndexes::forEachDealFigures(const Visit<DealFigures>& visit) {
    DataLock lock(m_mutex);
    m_deals.forEachFigures<DealFigures>(visit);
}

void InstrumentIndexes::forEachHoldingFigures(const Visit<HoldingFigures>& visit) {
    DataLock lock(m_mutex);
    m_positions.forEachFigures<HoldingFigures>(visit);
}

}  // namespace zavodurez
