#pragma once
// Desk: the sample desk's trading morning. It installs the broker simulator as the core's
// gateway and a real calculator, files the configured accounts' stores with their funds, fee
// records and the exchanges' states (each store, the sub-accounts' too, takes its own quotes
// through the gateway), carves the configured sub-accounts out of them (registered with the data
// centre's sub-account router under the parent's key, each order of a sub-account's plan step
// registered there too), places the plan's orders through one task of the task centre,
// runs the plan's instructions as tasks of the task centre with their trade logics (each
// with its instruction record in the global store, which the task statistics follow),
// replays the quotes on a clock of its own, and reports what happens: one line per order and
// deal as it happens, the funds of every account and sub-account after each and at each
// progress line as the quotes replay (naming the quote they stand on), the core's position
// check against the broker at the start, and a final table of positions and funds.
//
// Persistence: the process's persistence service must be open before start. The task
// centre keeps the plan's task and its orders, the sub-accounts their own records, and the
// broker simulator keeps its books in a file of its own at every change (the broker outlives
// the desk, whenever the desk ends). A start that finds the books of today continues from
// them, as a host does at its login: the broker pushes the day's orders and deals, the
// positions and funds it holds, the core checks its positions against the broker's, the
// sub-accounts and the task come back, and the morning goes on from the quote the broker
// matched last: each plan order is marked with its step, so a step the broker has is not
// placed again and one it has not is placed when its time comes.
//
// Threads: the caller's (the replay), the simulator's worker (answers and pushes) and the RPC
// engine's threads (task strands). Lines are gathered from the pushes and written by the
// replay after each step, so the output follows the morning's order.
#include <atomic>
#include <iosfwd>
#include <map>
#include <set>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <boost/signals2/connection.hpp>

#include "host/broker_sim/BrokerSimulator.h"
#include "host/sample_desk/DeskConfig.h"

namespace zavodurez {

class CAccountData;
class CCodeOrderParam;
class COrderCommand;
class COrderInfo;
class SubAccount;
class PortfolioDealFeed;
class PositionCalculator;
class TaskImp;

namespace host {

class SubscribedQuotes;

struct DeskOptions {
    int tradingDay = 0;       // YYYYMMDD; 0: the exchanges' day of the clock
    std::string brokerBooks;  // the broker's books file; empty: not kept
    // Set: the quotes come by subscription from the quote server at this address (host:port)
    // on this platform, and the morning ends once every instrument has quoted at or after
    // morningEnd (seconds of the day); the configuration's quote file is not replayed.
    std::string quoteServer;
    int quotePlatform = 0;
    int morningEnd = -1;
};

class Desk {
public:
    Desk(const DeskConfig& config, std::ostream& out, const DeskOptions& options = DeskOptions());
    ~Desk();
    Desk(const Desk&) = delete;
    Desk& operator=(const Desk&) = delete;

    // Installs the gateway and the calculator and files the stores; throws std::runtime_error
    // when the core cannot take them.
    void start();
    // Replays the quotes with the plan's steps at their times; returns the number of plan
    // steps the broker or the task refused. After a continued start it replays from the quote
    // after the broker's last matched one, and places only the steps the broker does not have.
    int runMorning();
    int runSubscribedMorning();
    // Ends the plan's task and hands the task records, the sub-accounts and the broker's books
    // to the persistence service, committed when this returns.
    void finish();
    // The final table: positions and funds of every account and sub-account.
    std::string finalTable();
    // Whether start found an earlier run of today.
    bool continued() const { return m_continued; }
    // The user the desk carries out the instructions as.
    static const char* user();
    // The instruction whose detail shows the most: the price-triggered algorithmic trade's,
    // else the first that ran; 0 when none ran.
    int richestInstruction() const;
    // Ends the morning at its next quote (from any thread): what it did is kept and a restart
    // continues. start and runMorning return early after it.
    void requestStop();
    bool stopRequested() const { return m_stopRequested; }
    // Saves what the morning has done so far, for a restart to continue (a stopped morning).
    void suspend();

    // A store by account or sub-account name.
    boost::shared_ptr<CAccountData> store(const std::string& accountName) const;
    BrokerSimulator& broker() { return *m_broker; }

private:
    // An instruction of the plan: an instruction record of the global store and its task.
    struct Instruction {
        size_t step = 0;
        int commandId = 0;
        boost::shared_ptr<TaskImp> task;
        int shownStatus = -1;
        int shownTraded = -1;
        std::string shownMsg;
    };
    struct Sub {
        DeskSubAccount config;
        std::string parentKey;
        boost::shared_ptr<CAccountData> store;
        boost::shared_ptr<SubAccount> sub;
    };
    void fileStore(const DeskAccount& account);
    void fileSubAccount(const DeskSubAccount& config);
    // Hands the broker's answer of each sub-account order placed since the last call to the
    // router and recalculates those parents on the strand.
    void routeSubOrders();
    static boost::shared_ptr<COrderInfo> routedOrder(const Sub& sub, const COrderInfo& placed);
    // After a restart: the steps the broker has orders of, and the router learns again which
    // of the parents' orders are each sub-account's.
    void findPlacedSteps();
    // The core's check of each account's positions against the broker's, one line each.
    void reconcile();
    void recalcSubAccounts();
    bool restoreBroker();
    void resumeOrStartTask();
    static boost::shared_ptr<CPriceData> quoteRecord(const DeskQuote& q);
    double lastSettlement(const std::string& code) const;
    std::string tradeDate() const;
    bool subscribed() const { return !m_options.quoteServer.empty(); }
    // Takes the quote: the plan steps due before it, the broker's match, the holds and the
    // progress lines.
    void takeQuote(const DeskQuote& q, size_t& nextStep, size_t progressEvery);
    void persistNow();
    void writeFundsLine(const std::string& name, const boost::shared_ptr<CAccountData>& store);
    void place(size_t stepIndex);
    void cancelRest(const DeskStep& step);
    void startInstruction(size_t stepIndex);
    // Whether the plan runs the step (the basket and sliced instructions behind their switch).
    bool runs(const DeskStep& step) const;
    static boost::shared_ptr<CCodeOrderParam> lastPriceParam(const boost::shared_ptr<CAccountData>& account,
                                                             int operation, const std::string& market,
                                                             const std::string& code, int volume);
    boost::shared_ptr<COrderCommand> commandRecord(int id, int status, int seconds) const;
    // A parameter of an instruction as the panels show it: its instrument named, nothing dealt.
    boost::shared_ptr<CCodeOrderParam> shownParam(const std::string& account, const std::string& action,
                                                  const std::string& market, const std::string& code, int volume) const;
    // `task` (may be empty) tells what the instruction has dealt.
    void fileCommand(size_t stepIndex, int status, const std::string& message,
                     const boost::shared_ptr<TaskImp>& task = boost::shared_ptr<TaskImp>());
    // The configuration's fair-trade instructions, waiting in the global store.
    void fileFairTrades();
    // After a restart: the instructions whose tasks the task centre brought back.
    void findInstructions();
    // One line for each instruction whose task status, message or dealt volume moved.
    void writeInstructionProgress();
    std::string instructionTable();
    // Whether the statistics mirrored each instruction's last task message into it.
    bool instructionsMirrored();
    size_t runningInstructions() const;
    // The keys of the algorithmic trades' live orders away from the last price of their
    // instrument (those already waited for in vain left out).
    // Whether the instruction's task has not ended yet.
    static bool running(const Instruction& instruction);
    std::vector<std::string> ordersLeftBehind() const;
    void holdForAlgorithms();
    void watchStatistics();
    void runStep(size_t stepIndex);
    void onPush(const boost::shared_ptr<CAccountInfo>& account, const IDataPtr& record);
    void settle();  // waits for the broker and the strands, then writes what came
    void writeFunds();
    std::string accountName(const boost::shared_ptr<CAccountInfo>& account) const;

    DeskConfig m_config;
    DeskOptions m_options;
    std::ostream& m_out;
    BrokerSimulatorPtr m_broker;
    std::vector<std::pair<std::string, boost::shared_ptr<CAccountData> > > m_stores;
    std::vector<Sub> m_subs;
    boost::shared_ptr<TaskImp> m_task;
    std::vector<std::pair<DeskStep, boost::shared_ptr<COrderInfo> > > m_orders;
    std::vector<bool> m_placed;  // by plan step: the broker has its order
    std::vector<IDataPtr> m_brokerOrders;  // the broker's orders of the day at the start, as order infos
    boost::shared_ptr<PositionCalculator> m_positions;
    // Orders of sub-account steps whose broker answer is not yet with the router.
    std::vector<std::pair<const Sub*, boost::shared_ptr<COrderInfo> > > m_unrouted;
    std::map<std::string, double> m_lastSettlements;  // by code
    std::map<std::string, double> m_lastPrices;       // by "MARKET CODE": the replay's last quote
    std::set<std::string> m_heldOut;                  // order keys the replay held a quote for in vain
    bool m_continued = false;
    bool m_finished = false;
    boost::signals2::scoped_connection m_pushConnection;
    boost::signals2::scoped_connection m_batchConnection;
    std::unique_ptr<PortfolioDealFeed> m_portfolioFeed;  // the pushed deals to the portfolios
    std::vector<Instruction> m_instructions;
    // What the task statistics told: instruction messages mirrored and task records handed out.
    boost::signals2::scoped_connection m_statsMessageConnection;
    boost::signals2::scoped_connection m_statsUploadConnection;
    std::atomic<int> m_statsMessages{0};
    std::map<int, std::string> m_mirrored;  // by instruction id: the last message mirrored into it, under m_mutex
    std::atomic<int> m_statsUploads{0};
    std::mutex m_mutex;
    std::vector<std::string> m_lines;
    int m_refused = 0;
    size_t m_quotesReplayed = 0;
    int m_lastQuoteSeconds = -1;
    std::atomic<bool> m_stopRequested{false};
    std::unique_ptr<SubscribedQuotes> m_subscription;
    std::mutex m_subscriptionMutex;  // m_subscription's pointer: set on the main thread, read by a stop
    int64_t m_day = 0;
};

}  // namespace host
}  // namespace zavodurez
