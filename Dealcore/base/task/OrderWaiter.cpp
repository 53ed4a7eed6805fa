/*
 * Blocks a thread until notify or a deadline, with one mutex guarding both the wake-up count and
 * the condition check.
 */
#include "Dealcore/base/task/OrderWaiter.h"

#include <boost/thread/thread_time.hpp>

namespace zavodurez {

OrderWaiter::OrderWaiter() : m_nWakeups(0) {}

void OrderWaiter::wait(int milliseconds) {
    boost::unique_lock<boost::mutex> lock(m_mutex);
    const uint64_t seen = m_nWakeups;
    // An absolute deadline: waking early and sleeping again does not lengthen the total wait.
    const boost::system_time deadline = boost::get_system_time() + boost::posix_time::milliseconds(milliseconds);
    // A spurious wake-up leaves the count unchanged, so the loop sleeps again.
    while (m_nWakeups == seen)
        if (!m_cond.timed_wait(lock, deadline)) return;
}

void OrderWaiter::waitWhile(int milliseconds, const boost::function<bool()>& stillWaiting) {
    boost::unique_lock<boost::mutex> lock(m_mutex);
    const boost::system_time deadline = boost::get_system_time() + boost::posix_time::milliseconds(milliseconds);
    // An empty function ends the wait at once.
    while (stillWaiting && stillWaiting())
        if (!m_cond.timed_wait(lock, deadline)) return;
}

void OrderWaiter::notify() {
    boost::lock_guard<boost::mutex> lock(m_mutex);
    ++m_nWakeups;
    m_cond.notify_one();
}

}  // namespace zavodurez
