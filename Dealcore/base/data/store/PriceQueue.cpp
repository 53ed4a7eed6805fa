/*
 * Gathers quotes per instrument until takeChanged hands them over as a batch, which the caller
 * then reports through markApplied. The timer is separate from the quotes: clear leaves the wait
 * running, and cancel leaves the quotes queued.
 */
#include "Dealcore/base/data/store/PriceQueue.h"

#include <cmath>

#include "Dealcore/base/data/rules/DoubleCompare.h"
#include "recstore/records/CPriceData.h"

namespace zavodurez {

PriceQueue::PriceQueue(const utils::StrandPtr& strand)
    : m_strand(strand), m_generation(0) {}

void PriceQueue::queue(const boost::shared_ptr<CPriceData>& price) {
    boost::shared_ptr<CPriceData>& pending = m_pending[InstrumentKey(price->m_strExchangeID, price->m_strInstrumentID)];
    // A new instrument has a null entry here, so its first quote is copied in.
    if (!pending || pending->m_dLastPrice != price->m_dLastPrice ||
        pending->m_dSettlementPrice != price->m_dSettlementPrice)
        pending = boost::dynamic_pointer_cast<CPriceData>(price->copy());
}

PriceQueue::PriceMap PriceQueue::takeChanged() {
    PriceMap batch;
    for (const auto& entry : m_pending) {
        PriceMap::const_iterator applied = m_applied.find(entry.first);
        const boost::shared_ptr<CPriceData>& pending = entry.second;
        // If 10.0 was applied and 10.5 then 10.0 are queued with the same settlement price, the
        // last one differs by 0 and is left out.
        if (applied != m_applied.end() && applied->second &&
            !isGreaterThan(std::fabs(pending->m_dLastPrice - applied->second->m_dLastPrice), 0.0) &&
            !isGreaterThan(std::fabs(pending->m_dSettlementPrice - applied->second->m_dSettlementPrice), 0.0))
            continue;
        batch[entry.first] = pending;
    }
    m_pending.clear();
    return batch;
}

void PriceQueue::markApplied(const PriceMap& batch) {
    // Instruments absent from the batch keep the quote applied to them earlier.
    for (const auto& entry : batch) m_applied[entry.first] = entry.second;
}

void PriceQueue::clear() {
    m_pending.clear();
    m_applied.clear();
}

void PriceQueue::arm(int milliseconds, const utils::TimerHandler& handler) {
    m_timer = utils::async_wait_milSeconds(m_strand, milliseconds, handler);
}

void PriceQueue::cancel() {
    ++m_generation;
    // Our handle goes too: the wait's handler holds the store, and the handle holds the handler.
    if (m_timer) m_timer->cancel();
    m_timer.reset();
}

}  // namespace zavodurez
