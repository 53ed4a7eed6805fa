#pragma once
// FairTradeManager: the instructions (type 535) of the global store, kept for the fair-trade
// panel, and the panel's callbacks that hear of every instruction update.
//
// Threads: pushes arrive on the thread that stores into the global store; the panel calls
// from its GUI thread. m_mutex (recursive) guards the instruction map, the callback list and
// the delivery queue; callbacks run after it is released, each under its own entry lock, so
// that a callback may call back into the manager and a removed callback is never called once
// removal returns. Updates are delivered in the order they were stored: while one thread
// delivers, a push from another thread (or from a callback) only joins the queue and that
// thread delivers it next, so the last update every callback hears is the last one stored.
#include <deque>
#include <list>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <boost/function.hpp>
#include <boost/noncopyable.hpp>
#include <boost/shared_ptr.hpp>

#include "Dealcore/DealcoreExport.h"
#include "Dealcore/base/data/store/SubTable.h"
#include "recstore/IData.h"

namespace zavodurez {

class COrderCommand;

class DEALCORE_EXPORT FairTradeManager : boost::noncopyable {
public:
    typedef boost::function<void(const boost::shared_ptr<COrderCommand>&)> CallBackFunc;
    // Identifies a registered callback for its removal; never 0.
    typedef int CallBackId;

    // Built on the first call (also the root object and its data centre), then shared.
    static boost::shared_ptr<FairTradeManager> instance();
    // Ends the subscription, then drops instructions and callbacks.
    ~FairTradeManager();

    // Reloads the instructions of the global store and subscribes to its pushes.
    void init();
    // A push: stores an instruction and calls every callback with it, in push order (on this
    // thread, or on the thread already delivering); other records are ignored.
    void updateCommand(const IDataPtr& data);
    // Stores an instruction without calling any callback; an empty pointer does nothing.
    void registerCommand(boost::shared_ptr<COrderCommand> command);
    // Instructions of trader type 1 or 8 in status 0 or 2, in key order.
    std::vector<boost::shared_ptr<COrderCommand> > getAllCommands();
    // The callback hears of every later update, in registration order.
    CallBackId registerCallBackFunc(CallBackFunc func);
    // After this returns the callback is not called again (a call running on another thread
    // is waited for). Unknown ids are ignored; a callback may remove itself.
    void unregisterCallBackFunc(CallBackId id);

private:
    struct CallBackEntry {
        CallBackId id;
        CallBackFunc func;
        bool active;
        std::recursive_mutex callMutex;  // held while func runs, and by removal
    };
    typedef boost::shared_ptr<CallBackEntry> CallBackEntryPtr;

    FairTradeManager();
    // Calls the callbacks with each queued update until the queue is empty.
    void deliver();

    std::recursive_mutex m_mutex;
    std::map<std::string, boost::shared_ptr<COrderCommand> > m_commands;
    std::list<SubRequestPtr> m_subscriptions;
    std::vector<CallBackEntryPtr> m_callbacks;
    CallBackId m_nextCallBackId;
    std::deque<boost::shared_ptr<COrderCommand> > m_undelivered;
    bool m_bDelivering;
};

typedef boost::shared_ptr<FairTradeManager> FairTradeManagerPtr;

}  // namespace zavodurez
