#pragma once
// Dealcore: the root object of the trading service. One per process; owns the data centre,
// the creator centre, the task centre and the order/cancel counters, and holds the broker
// gateway and the calculator that the host installs. Any thread may call instance() and the
// getters; the setters are called by the host once at start-up, before other threads use them.
#include <boost/shared_ptr.hpp>

#include "Dealcore/DealcoreExport.h"

namespace zavodurez {

class DataCenter;
class CreatorCenter;
class TaskCenter;
class IPrimitive;
class Calculator;
class AccountStatCalculator;
class StoreHost;

class DEALCORE_EXPORT Dealcore {
public:
    // The process-wide instance, built on the first call (also when threads race for it);
    // a failed build leaves nothing behind and the next call tries again. Once the holder
    // has been released at process exit the result is empty: callers running that late
    // (handles released by static destructors) must cope with it.
    static boost::shared_ptr<Dealcore> instance();

    ~Dealcore();
    Dealcore(const Dealcore&) = default;
    Dealcore& operator=(const Dealcore&) = default;

    boost::shared_ptr<DataCenter> getDataCenter() const { return m_dataCenter; }
    boost::shared_ptr<CreatorCenter> getCreatorCenter() const { return m_creatorCenter; }
    boost::shared_ptr<TaskCenter> getTaskCenter() const { return m_taskCenter; }
    // Empty until setPrimitive.
    boost::shared_ptr<IPrimitive> getPrimitive() const { return m_primitive; }
    // Empty until setCalculator.
    boost::shared_ptr<Calculator> getCalculator() const { return m_calculator; }
    boost::shared_ptr<AccountStatCalculator> getAccountStatCalculator() const { return m_accountStatCalculator; }
    // The data centre as the stores see it.
    boost::shared_ptr<StoreHost> getStoreHost() const;

    // Only store: users fetch the current pointer at the moment of use.
    void setPrimitive(const boost::shared_ptr<IPrimitive>& primitive) { m_primitive = primitive; }
    void setCalculator(const boost::shared_ptr<Calculator>& calculator) { m_calculator = calculator; }

private:
    Dealcore();

    // Declaration order is construction order; members go in reverse.
    boost::shared_ptr<DataCenter> m_dataCenter;
    boost::shared_ptr<CreatorCenter> m_creatorCenter;
    boost::shared_ptr<TaskCenter> m_taskCenter;
    boost::shared_ptr<IPrimitive> m_primitive;
    boost::shared_ptr<Calculator> m_calculator;
    boost::shared_ptr<AccountStatCalculator> m_accountStatCalculator;
};

typedef boost::shared_ptr<Dealcore> DealcorePtr;

}  // namespace zavodurez
