/*
 * Each method takes the mutex for its whole body, so calls and total read one after the other may
 * straddle an update.
 */
#include "wirelay/CTrafficWatch.h"

namespace net {

void CTrafficWatch::watch(const std::string& name, long long amount) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // A name's first use creates its counter at zero; the queries use find, so asking adds no
    // entry.
    Counter& c = m_counters[name];
    ++c.calls;
    c.total += amount;
}

long long CTrafficWatch::calls(const std::string& name) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_counters.find(name);
    return it == m_counters.end() ? 0 : it->second.calls;
}

long long CTrafficWatch::total(const std::string& name) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_counters.find(name);
    return it == m_counters.end() ? 0 : it->second.total;
}

void CTrafficWatch::reset() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_counters.clear();
}

}  // namespace net
