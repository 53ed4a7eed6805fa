#pragma once
// TaskStatistics: follows the instructions (535) and task records (541) of the global store and
// the deals of the futures accounts it is given. It stops the tasks of an instruction that has
// ended, hands out changed task records (sigUploadTask), mirrors the last task message of each
// instruction into the instruction once per tick (sigCommandMessage), and raises close-position
// requests when a quote crosses the stop-profit or stop-loss distance of an opening deal
// (sigClosePosition, ClosePositionRequests.h).
//
// The client library derives its own class, registers the one object (initInstance), calls
// init and initAccount and connects to the signals. The RPC engine must exist first.
//
// Threads: record and quote handlers and the close-result callback only post to the
// dispatcher strand, where the slots run one at a time. The recalculation tick runs on a strand
// of its own on the same I/O service. Locks, in the order they are taken:
//   - the life guard: every posted slot and timer handler holds it shared; shutdown takes it
//     exclusively, so after shutdown no handler reaches the object;
//   - m_mutex (recursive): the tick's tables, the interval, the stop tables, the watches, the
//     quote subscriptions, the timers and the subscription handles. Held while the signals
//     of the tick and of the stops are emitted;
//   - a record's IData::Lock or an account store's CAccountData::Lock;
//   - m_tableMutex (a leaf, nothing is called under it): the instructions, the tasks by
//     instruction, the status cache and the user name, which the panel reads on its own thread.
#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <utility>
#include <vector>

#include <boost/asio/io_context_strand.hpp>
#include <boost/asio/post.hpp>
#include <boost/noncopyable.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/signals2/signal.hpp>
#include <boost/system/error_code.hpp>

#include "Dealcore/DealcoreExport.h"
#include "Dealcore/base/data/store/SubTable.h"
#include "Dealcore/base/task/ClosePositionRequests.h"
#include "recstore/RecordEnums.h"
#include "recstore/records/CAccountInfo.h"
#include "recstore/records/CDealDetail.h"
#include "recstore/records/COrderCommand.h"
#include "recstore/records/CPriceData.h"
#include "recstore/records/CStockInfo.h"
#include "recstore/records/CTaskDetail.h"
#include "toolbox/Singleton.h"

namespace utils {
class CStrandTimer;
}

namespace zavodurez {

class CQuoteRequest;

class DEALCORE_EXPORT TaskStatistics : public utils::CManualSingletonT<TaskStatistics>, boost::noncopyable {
public:
    typedef boost::asio::io_context::strand Strand;
    typedef boost::shared_ptr<Strand> StrandPtr;
    typedef std::pair<int, int> TaskKey;  // (group id, task id)
    typedef std::map<TaskKey, CTaskDetailPtr> TaskMap;
    typedef std::map<std::string, CTaskDetailPtr> TaskRecordMap;  // by record key

    static const char* const kDefaultUserName;  // "System"
    static constexpr int kDefaultCalcCmdInterval = 500;
    static constexpr int kPriceTimerMs = 250;
    static const char* const kStopRemark;  // "止盈止损"

    // Arms the recalculation tick. The RPC engine must exist.
    TaskStatistics();
    // Runs shutdown.
    virtual ~TaskStatistics();

    // Loads the stored instructions and task records and subscribes to later ones. A second
    // call reloads and replaces the two subscriptions.
    void init();
    // Rebuilds the account's history positions and open deals from its store and follows its
    // deals; a repeated call replaces the account's deal subscription. Nothing while the
    // stop switch is off.
    void initAccount(const CAccountInfoPtr& account);
    void setStopProfitLoss(bool on);
    bool stopProfitLoss() const;
    // Takes effect at the next re-arming of the tick.
    void setCalcCmdInterval(int milliseconds);
    void setUserName(const std::string& name);
    // Instruction status 5.
    bool isCommandStopped(int commandId) const;
    // Instruction status 2, every stored task ended and at least one not completed.
    bool isCommandHalting(int commandId) const;
    // Ends the subscriptions, both timers and the posted work that has not run yet. Waits for
    // a handler that is running; never call it from a handler or a signal receiver of this
    // object. A subclass overriding the slots calls it first in its own destructor.
    void shutdown();

    boost::signals2::signal<void(int, EOrderCommandStatus, std::string, std::string)> sigCommandStatus;
    boost::signals2::signal<void(int, int, std::map<std::string, double>, std::map<std::string, double>,
                                 std::map<std::string, double>)>
        sigCommandInfo;
    // (instruction id, message, the task that wrote it ended above completed)
    boost::signals2::signal<void(int, std::string, bool)> sigCommandMessage;
    boost::signals2::signal<void(IDataPtr)> sigUploadTask;
    ClosePositionSignal sigClosePosition;

protected:
    struct OpenDealState {
        CDealDetailPtr m_deal;
        int m_nRemainVolume = 0;
        bool m_bHandled = false;
    };
    struct PositionStopState {
        std::map<std::pair<int, int>, int> m_historyPositions;  // (direction, hedge flag) -> volume
        std::map<std::string, OpenDealState> m_openDeals;       // by deal key
    };
    struct PriceWatch {
        int m_nPlatformID = 0;
        CStockInfoPtr m_stock;
    };
    typedef std::map<std::string, PositionStopState> AccountStopStates;  // by account key

    // --- slots, run on the dispatcher strand ---
    virtual void slotUpdateCommand(IDataPtr record);
    virtual void slotTestUploadTask(IDataPtr record);
    virtual void slotUpdateTask(IDataPtr record);
    virtual void slotRecalcCommand(IDataPtr record);
    virtual void slotUpdateDealDetail(IDataPtr record);
    virtual void slotUpdatePrice(boost::shared_ptr<CPriceData> quote);

    // --- instructions and tasks ---
    void updateCommandAndTryStopTask(const IDataPtr& record);
    void updateTaskAndUpload(const IDataPtr& record);
    void updateCommand(const IDataPtr& record);
    void tryStopCommandTask(const IDataPtr& record);
    void stopTask(const CTaskDetailPtr& task, const std::string& remark);
    bool isTaskUpdated(const CTaskDetailPtr& task) const;
    void recalcCommandsInfo(int commandId, const TaskRecordMap& tasks);
    void onCalcCmdTimer(const boost::system::error_code& ec);

    // --- deals, prices, stops ---
    void updateDealDetail(const IDataPtr& record);
    void onPrice(const boost::shared_ptr<CPriceData>& quote);
    void tryUpdateStoplossStatus(const IDataPtr& record);
    bool isMatchDeal(const CDealDetailPtr& closing, const CDealDetailPtr& opening) const;
    bool syncStatusWithCommand(const CDealDetailPtr& opening, int closedVolume);
    void onClosePositionResult(ClosePositionRequests requests, std::vector<utils::YVError> errors,
                               bson::BSONObj result);
    void doOnClosePositionResult(ClosePositionRequests requests, std::vector<utils::YVError> errors,
                                 bson::BSONObj result);
    void onUpdatePriceTimer(const boost::system::error_code& ec);
    void tryStartUpdatePriceTimer();
    static std::string getDealKey(const std::string& tradeId, EOperationType operationType);
    // The exchange id followed by the code, no separator.
    static std::string instrumentKey(const std::string& exchangeId, const std::string& instrumentId);

    // An existing watch of the instrument stays.
    void addPriceWatch(const std::string& instrument, int platformId, const CStockInfoPtr& stock);

    // For the subclass and the tests: copies taken under m_mutex.
    std::map<std::string, AccountStopStates> positionStates() const;
    std::vector<std::string> priceWatchKeys() const;
    bool priceTimerPending() const;
    size_t dealSubscriptionCount() const;

    // Called by the posted work; the object may be gone by then (see shutdown).
    struct Life {
        std::shared_mutex mutex;
        TaskStatistics* owner;
    };
    typedef std::shared_ptr<Life> LifePtr;
    // Posts fn(object) to the strand; dropped once the object is shut down.
    template <class Fn>
    static void postGuarded(const LifePtr& life, const StrandPtr& strand, Fn fn);

private:
    // The subscription handlers: they reach the object only through the life guard.
    static void postCommandPush(const LifePtr& life, const StrandPtr& strand, const IDataPtr& record);
    static void postTaskPush(const LifePtr& life, const StrandPtr& strand, const IDataPtr& record);
    static void postDealPush(const LifePtr& life, const StrandPtr& strand, const IDataPtr& record);
    // A deal replayed or pushed for the account's following of one initAccount call; dropped
    // when a later call has rebuilt the account's state meanwhile.
    static void postFollowedDeal(const LifePtr& life, const StrandPtr& strand, const IDataPtr& record,
                                 const std::string& accountKey, uint64_t generation);
    static void postQuote(const LifePtr& life, const StrandPtr& strand, const boost::shared_ptr<CPriceData>& quote);
    static void postCloseResult(const LifePtr& life, const StrandPtr& strand, const ClosePositionRequests& requests,
                                const std::vector<utils::YVError>& errors, const bson::BSONObj& result);
    void armCalcCmdTimer(int milliseconds);
    void storeTask(const CTaskDetailPtr& task);
    COrderCommandPtr commandOf(int commandId) const;
    std::string userName() const;
    typedef std::map<std::string, OpenDealState> OpenDeals;
    // Takes up to the remainder from the entry; the entry after it (the entry is removed once
    // closed in full).
    OpenDeals::iterator takeFromOpenDeal(OpenDeals& deals, OpenDeals::iterator it, int& remainder, bool resync);
    void takeFromHistory(PositionStopState& state, const CDealDetailPtr& deal, int& remainder);
    // The deal belongs to this session: the session of its instruction, or, for an
    // instruction not seen, the non-empty session of its tag, is the gateway's of its account.
    bool sessionAllows(const CDealDetailPtr& deal);
    // Some open deal of the instrument waits for its stop.
    bool hasUnhandledDeals(const std::string& instrument) const;

    LifePtr m_life;
    StrandPtr m_strand;
    StrandPtr m_tickStrand;

    // Guarded by m_tableMutex.
    mutable std::mutex m_tableMutex;
    std::string m_strUserName;
    std::map<int, COrderCommandPtr> m_commands;
    std::map<int, TaskMap> m_tasks;
    std::map<TaskKey, int> m_taskStatusCache;

    // Guarded by m_mutex.
    mutable std::recursive_mutex m_mutex;
    bool m_bStopProfitLoss;
    int m_nCalcCmdInterval;
    boost::shared_ptr<utils::CStrandTimer> m_calcCmdTimer;
    std::map<int, TaskRecordMap> m_recalcTasks;
    std::map<int, std::pair<std::string, bool> > m_commandMessages;
    std::map<std::string, AccountStopStates> m_positionStates;  // by instrument key
    std::map<std::string, std::map<std::string, COrderCommandPtr> > m_stopCommands;  // account, trade id
    std::map<std::string, PriceWatch> m_priceWatches;                               // by instrument key
    std::map<std::string, boost::shared_ptr<CQuoteRequest> > m_quoteRequests;       // by instrument key
    boost::shared_ptr<utils::CStrandTimer> m_priceTimer;
    bool m_bPriceTimerPending;
    std::vector<SubRequestPtr> m_subscriptions;                 // init's two
    std::map<std::string, SubRequestPtr> m_dealSubscriptions;  // by account key
    std::map<std::string, uint64_t> m_followGenerations;       // by account key, one per initAccount
    bool m_bShutDown;
};

template <class Fn>
void TaskStatistics::postGuarded(const LifePtr& life, const StrandPtr& strand, Fn fn) {
    if (!strand) return;
    boost::asio::post(*strand, [life, fn]() {
        std::shared_lock<std::shared_mutex> lock(life->mutex);
        if (life->owner) fn(*life->owner);
    });
}

}  // namespace zavodurez
