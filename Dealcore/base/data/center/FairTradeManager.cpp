/*
 * Mirrors the order commands of the global store in a map and passes each update on to the
 * registered callbacks. The stored commands and the later pushes both enter through updateCommand,
 * which files a command under its key and appends it to a queue. One thread at a time drains that
 * queue in deliver; m_bDelivering says that such a thread exists. The map serves the reads of
 * getAllCommands, which filters on the way out, while registerCommand fills the map and bypasses
 * the queue.
 */
#include "Dealcore/base/data/center/FairTradeManager.h"

#include <algorithm>

#include "Dealcore/Dealcore.h"
#include "Dealcore/base/data/center/CoreAccess.h"
#include "Dealcore/base/data/store/AccountData.h"
#include "Dealcore/base/data/center/DataCenter.h"
#include "recstore/records/COrderCommand.h"
#include "recstore/RecordEnums.h"

namespace zavodurez {

namespace {

// The panel shows instructions of these trader types while in these states.
bool isShownToPanel(const COrderCommand& command) {
    const bool tradeType = command.m_eTradeType == TRADER_TYPE_STOCK || command.m_eTradeType == TRADER_TYPE_CREDIT;
    const bool status = command.m_eStatus == COMMAND_WAITING || command.m_eStatus == COMMAND_RUNNING;
    return tradeType && status;
}

}  // namespace

boost::shared_ptr<FairTradeManager> FairTradeManager::instance() {
    // The constructor runs, init included, while this static is being initialised, so nothing
    // reached from init may call instance() again.
    static boost::shared_ptr<FairTradeManager> s_instance(new FairTradeManager());
    return s_instance;
}

FairTradeManager::FairTradeManager() : m_nextCallBackId(1), m_bDelivering(false) { init(); }

FairTradeManager::~FairTradeManager() {
    // The requests are moved out under the lock and released with it free, because a push still
    // running needs m_mutex to finish.
    std::list<SubRequestPtr> subscriptions;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        subscriptions.swap(m_subscriptions);
    }
    subscriptions.clear();  // ends the subscription before the map goes
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_commands.clear();
    m_callbacks.clear();
}

void FairTradeManager::init() {
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        m_commands.clear();
    }
    boost::shared_ptr<DataCenter> center = coreDataCenter();
    // Without a data centre the manager stays empty and unsubscribed until init is called again.
    if (!center) return;
    CAccountDataPtr global = center->getGlobalData();
    if (global) {
        // Loading takes the same path as a push. During construction no callback is registered, so
        // the queue just drains; a later call of init lets the callbacks hear every stored command
        // again.
        for (const IDataPtr& data : global->getVector(COrderCommand::TYPE_ID)) updateCommand(data);
    }
    SubRequestPtr request =
        center->subscribe("", COrderCommand::TYPE_ID, "", [this](const IDataPtr& data) { updateCommand(data); });
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_subscriptions.push_back(request);
}

void FairTradeManager::updateCommand(const IDataPtr& data) {
    boost::shared_ptr<COrderCommand> command = boost::dynamic_pointer_cast<COrderCommand>(data);
    if (!command) return;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        // The map keeps the last state of a key, the queue keeps every update: two pushes of one
        // key leave one map entry but reach the callbacks twice.
        m_commands[command->getKey()] = command;
        m_undelivered.push_back(command);
        if (m_bDelivering) return;  // the delivering thread takes it next, in order
        m_bDelivering = true;
    }
    deliver();
}

void FairTradeManager::deliver() {
    for (;;) {
        boost::shared_ptr<COrderCommand> command;
        std::vector<CallBackEntryPtr> callbacks;
        {
            std::lock_guard<std::recursive_mutex> lock(m_mutex);
            // The test for an empty queue and the clearing of the flag share one hold of the lock.
            // Were they apart, a push could see the flag still set, only queue its command, and
            // nobody would deliver it.
            if (m_undelivered.empty()) {
                m_bDelivering = false;
                return;
            }
            command = m_undelivered.front();
            m_undelivered.pop_front();
            // Copied afresh for each update, so a callback registered during a delivery hears from
            // the next queued update on.
            callbacks = m_callbacks;
        }
        // Outside the manager's lock: a callback that waits for another thread using the
        // manager cannot deadlock it.
        try {
            for (const CallBackEntryPtr& entry : callbacks) {
                std::lock_guard<std::recursive_mutex> callLock(entry->callMutex);
                // The copied list may still hold an entry removed since, hence the test of active
                // under the entry's own lock.
                if (entry->active && entry->func) entry->func(command);
            }
        } catch (...) {
            // The next push delivers what is left.
            std::lock_guard<std::recursive_mutex> lock(m_mutex);
            // If the flag stayed set, each later push would only queue. The update that threw has
            // already left the queue, so the callbacks after the throwing one do not get it.
            m_bDelivering = false;
            throw;
        }
    }
}

void FairTradeManager::registerCommand(boost::shared_ptr<COrderCommand> command) {
    if (!command) return;
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_commands[command->getKey()] = command;
}

std::vector<boost::shared_ptr<COrderCommand> > FairTradeManager::getAllCommands() {
    std::vector<boost::shared_ptr<COrderCommand> > result;
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // Commands that leave the shown states stay in the map and are only skipped here.
    for (const auto& entry : m_commands)
        if (entry.second && isShownToPanel(*entry.second)) result.push_back(entry.second);
    return result;
}

FairTradeManager::CallBackId FairTradeManager::registerCallBackFunc(CallBackFunc func) {
    CallBackEntryPtr entry(new CallBackEntry());
    entry->func = func;
    entry->active = true;
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    entry->id = m_nextCallBackId++;
    m_callbacks.push_back(entry);
    return entry->id;
}

void FairTradeManager::unregisterCallBackFunc(CallBackId id) {
    CallBackEntryPtr removed;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        auto it = std::find_if(m_callbacks.begin(), m_callbacks.end(),
                               [id](const CallBackEntryPtr& e) { return e->id == id; });
        if (it == m_callbacks.end()) return;
        // This pointer keeps the entry and its mutex alive after the erase. m_mutex is released
        // before callMutex is taken, because a running callback holds callMutex and may be waiting
        // for m_mutex.
        removed = *it;
        m_callbacks.erase(it);
    }
    // Waits for a call in progress on another thread; the entry lock is recursive so that a
    // callback can remove itself.
    std::lock_guard<std::recursive_mutex> callLock(removed->callMutex);
    removed->active = false;
}

}  // namespace zavodurez
