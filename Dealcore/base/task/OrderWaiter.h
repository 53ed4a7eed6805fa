#pragma once
// OrderWaiter: a thread waits until another wakes it or its time runs out. No wake-up is lost:
// notify takes the mutex, and a wait either re-checks its condition under the mutex (the
// condition form) or counts the wake-ups that came since it began (the plain form).
// Any thread.
#include <cstdint>

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/thread/condition_variable.hpp>
#include <boost/thread/mutex.hpp>

#include "Dealcore/DealcoreExport.h"

namespace zavodurez {

class DEALCORE_EXPORT OrderWaiter {
public:
    OrderWaiter();

    // Until a notify that comes after the wait began, or `milliseconds` have passed.
    void wait(int milliseconds);
    // While `stillWaiting` holds (asked under the mutex before each sleep) and the time has
    // not run out; a notify makes it ask again. Returns at once when it does not hold.
    void waitWhile(int milliseconds, const boost::function<bool()>& stillWaiting);
    // Wakes one waiting thread.
    void notify();

private:
    boost::mutex m_mutex;
    boost::condition_variable m_cond;
    uint64_t m_nWakeups;
};

typedef boost::shared_ptr<OrderWaiter> OrderWaiterPtr;

}  // namespace zavodurez
