#pragma once
// PriceQueue: the quotes an account store has received but not yet applied, the last quote
// applied per instrument, and the price timer on the RPC dispatcher strand that applies the
// queue as one batch. Owned by CAccountData.
//
// Not thread-safe: the store calls it under its own lock. The timer's handler is the store's
// (it holds the store), so the queue only arms and cancels waits; a generation number lets a
// tick already running when the timer is cancelled re-arm nothing.
#include <stdint.h>

#include <map>
#include <string>
#include <utility>

#include <boost/shared_ptr.hpp>

#include "toolbox/StrandTimer.h"

namespace zavodurez {

class CPriceData;

class PriceQueue {
public:
    typedef std::pair<std::string, std::string> InstrumentKey;  // (market, code)
    typedef std::map<InstrumentKey, boost::shared_ptr<CPriceData> > PriceMap;

    explicit PriceQueue(const utils::StrandPtr& strand);

    // Queues a copy of the quote, unless the one queued for its instrument has the same last
    // and settlement prices.
    void queue(const boost::shared_ptr<CPriceData>& price);
    // The queued quotes that differ from the last applied ones; empties the queue.
    PriceMap takeChanged();
    // The batch counts as applied: the same quote again is no change.
    void markApplied(const PriceMap& batch);
    // Forgets queued and applied quotes.
    void clear();
    // The last quote applied per instrument.
    const PriceMap& applied() const { return m_applied; }

    // --- timer ---
    uint64_t generation() const { return m_generation; }
    // True while no cancel came since `generation` was taken.
    bool isCurrent(uint64_t generation) const { return generation == m_generation; }
    // Replaces the pending wait by one of `milliseconds` (test-clock aware).
    void arm(int milliseconds, const utils::TimerHandler& handler);
    // Cancels the pending wait and retires the generation.
    void cancel();
    // A wait was armed and not cancelled since (it re-arms itself at each tick).
    bool armed() const { return static_cast<bool>(m_timer); }

private:
    utils::StrandPtr m_strand;
    // The pending wait; replaced at each re-arm, cancelled to stop.
    utils::StrandTimerPtr m_timer;
    uint64_t m_generation;
    PriceMap m_pending;
    PriceMap m_applied;
};

}  // namespace zavodurez
