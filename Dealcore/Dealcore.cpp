#include "Dealcore/Dealcore.h"

#include <atomic>
#include <mutex>

#include "Dealcore/base/calculator/Calculator.h"
#include "Dealcore/base/data/center/AccountStatCalculator.h"
#include "Dealcore/base/data/center/CreatorCenter.h"
#include "Dealcore/base/data/center/DataCenter.h"
#include "Dealcore/base/data/center/IPrimitive.h"
#include "Dealcore/base/task/TaskCenter.h"

namespace zavodurez {

namespace {

// Constant-initialised and trivially destroyed, so it can still be read by static
// destructors that run after the holder is gone.
std::atomic<bool> g_holderReleased(false);

struct InstanceHolder {
    std::mutex m_mutex;
    std::atomic<bool> m_bBuilt{false};
    boost::shared_ptr<Dealcore> m_instance;

    ~InstanceHolder() {
        boost::shared_ptr<Dealcore> last;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            g_holderReleased.store(true);
            last.swap(m_instance);
        }
        // Destroyed outside the mutex: the centres' destructors may ask for the instance.
        last.reset();
    }
};

InstanceHolder& holder() {
    static InstanceHolder s_holder;
    return s_holder;
}

}  // namespace

Dealcore::Dealcore()
    : m_dataCenter(new DataCenter()),
      m_creatorCenter(new CreatorCenter()),
      m_taskCenter(new TaskCenter()),
      m_accountStatCalculator(new AccountStatCalculator()) {}

Dealcore::~Dealcore() {}

boost::shared_ptr<StoreHost> Dealcore::getStoreHost() const { return m_dataCenter; }

boost::shared_ptr<Dealcore> Dealcore::instance() {
    if (g_holderReleased.load()) return boost::shared_ptr<Dealcore>();
    InstanceHolder& h = holder();
    if (h.m_bBuilt.load(std::memory_order_acquire)) return h.m_instance;
    std::lock_guard<std::mutex> lock(h.m_mutex);
    if (g_holderReleased.load()) return boost::shared_ptr<Dealcore>();
    if (!h.m_instance) {
        // A throwing constructor leaves the holder empty; the next call tries again.
        h.m_instance.reset(new Dealcore());
        h.m_bBuilt.store(true, std::memory_order_release);
    }
    return h.m_instance;
}

}  // namespace zavodurez
