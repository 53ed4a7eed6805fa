#pragma once
// The trade logics a callback task may carry: each turns the task's order parameters (one
// instrument, 532, or a basket, 533) into orders sent through its task, reacting to quotes,
// timers and the task's order information. The task centre picks one from the task's order
// tag; the callback logic links it to its task (setTaskImp) and starts it (init).
//
// Ownership: a logic is held by the callback logic and by every handler it registers with its
// task (each bound to a shared pointer of the logic); it holds its task only weakly.
//
// Threads and lock order: init, the order-information handlers, order callbacks and timers run
// on the task's strand; quote handlers may run on the gateway's thread. A logic serialises its
// handlers with its own recursive mutex (rank kTradeLogicLockRank). Every thread takes, in this
// order: the logic's mutex, the task's mutex (inside the TaskImp calls), the data centre's, then
// an account store's lock (inside the store's reads). Order information is handed to a logic
// by a post to the strand, never inline under the task's mutex, so that the task's mutex is
// never held when the logic's is taken. The order decisions (CCommonTradeFunc) take no lock.
#include <map>
#include <string>

#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "Dealcore/DealcoreExport.h"
#include "recstore/IData.h"
#include "recstore/records/CCodeOrderParam.h"
#include "recstore/records/COrderInfo.h"
#include "recstore/records/CPriceData.h"
#include "toolbox/RankedMutex.h"
#include "toolbox/YVError.h"

namespace zavodurez {

class TaskImp;

// Trade kinds (getTradeType); the two basket logics share kind 2.
enum ETradeKind {
    TRADE_KIND_ORDINARY = 0,
    TRADE_KIND_ALGORITHM = 1,
    TRADE_KIND_BATCH = 2,
    TRADE_KIND_WBRN_ORDINARY = 3,
    TRADE_KIND_WBRN_BATCH = 4,
    TRADE_KIND_TIME_INTERVAL = 5,
    TRADE_KIND_OTHER = TRADE_KIND_ORDINARY,
};

// Rank of a trade logic's mutex: below every lock a decision reaches through its task.
const int kTradeLogicLockRank = 10;

// A logic's orders of one instrument by the order information's record key.
typedef std::map<std::string, COrderInfoPtr> OrderMap;

class DEALCORE_EXPORT CTrade {
public:
    // paramType: the record type of the logic's parameters (532, 533).
    CTrade(int kind, int paramType) : m_nParamType(paramType), m_nTradeType(kind) {}
    virtual ~CTrade();
    // Starts the logic with its parameter record (may be empty or of another class).
    virtual void init(IDataPtr param) = 0;
    virtual void setTaskImp(const boost::weak_ptr<TaskImp>& task);

    // The task's log tag while the task exists, else "".
    std::string taskLogTag() const;
    int getParamType() const { return m_nParamType; }
    int getTradeType() const { return m_nTradeType; }
    int getTradeKind() const { return m_nTradeType; }

protected:
    // "[" + address + "] [" + function + "] " + body on the standard logger.
    void logLine(int level, const char* function, const std::string& body) const;
    // The common start of init and of a handler: the task, or "task is NULL" and empty.
    boost::shared_ptr<TaskImp> lockTask(const char* function) const;
    // A missing or wrong parameter record: exception stop "运行参数为空", then the error line.
    void refuseParam(const boost::shared_ptr<TaskImp>& task, const char* function, bool logLine = true) const;

    boost::weak_ptr<TaskImp> m_taskImp;
    const int m_nParamType;
    const int m_nTradeType;
};

typedef boost::shared_ptr<CTrade> CTradePtr;

// "[display id] [stock key]" of an account and an instrument.
DEALCORE_EXPORT std::string stockLogTag(const CAccountInfoPtr& account, const std::string& market,
                                        const std::string& code);

// One instrument, ordinary orders, in one round, optionally once the last price reaches a
// trigger price; completes the task when the dealt volume reaches the target.
class DEALCORE_EXPORT COrdinaryTrade : public CTrade, public boost::enable_shared_from_this<COrdinaryTrade> {
public:
    COrdinaryTrade();
    void init(IDataPtr param) override;
    void onPriceData(const boost::shared_ptr<CPriceData>& price);
    void onOrderInfo(const IDataPtr& data);
    void onOrderCallback(const IDataPtr& data, const utils::YVError& error);
    std::string stockLogTag() const;

    // For the tests and the host's views.
    bool isOrdered() const;
    OrderMap orders() const;

private:
    int dealtVolume() const;
    // Orders decided by the quote: trigger, exchange state, then the order decision.
    int decide(const boost::shared_ptr<TaskImp>& task, const boost::shared_ptr<CPriceData>& price);

    mutable utils::RankedMutex m_mutex;
    bool m_bOrdered;
    bool m_bOrderedLogged;
    OrderMap m_mapOrders;
    CCodeOrderParamPtr m_paramPtr;
};

// The logics below are picked and started like the ordinary one; their trading is built on
// the same decisions. Until then each refuses a record of the wrong class and otherwise waits.
class DEALCORE_EXPORT CWaitingTrade : public CTrade {
public:
    CWaitingTrade(int kind, int paramType, const char* initName) : CTrade(kind, paramType), m_initName(initName) {}
    void init(IDataPtr param) override;

private:
    const char* const m_initName;
};

// Shortest order-cycle and cancel re-check period, in milliseconds: shorter ones would spin
// the shared strand.
const int kMinTradeTimerMs = 10;
// A period in seconds as timer milliseconds, at least kMinTradeTimerMs.
DEALCORE_EXPORT int tradeTimerMs(double seconds);
// Seconds before a failed cancel is checked again: interval x cancels, within 1..30.
DEALCORE_EXPORT int cancelRetrySeconds(double cancelInterval, int cancelCount);
// Whether the last price has reached the trigger (type 1 up, 2 down, others: no trigger).
DEALCORE_EXPORT bool triggerReached(int type, double trigger, double last);

}  // namespace zavodurez
