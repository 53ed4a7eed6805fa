#pragma once
// BrokerSimulator: a broker behind the core's gateway interface, for the sample host and the
// tests. It answers on a thread of its own, as a broker does: an order is checked against the
// account's money or holdings (refused with a broker error when they fall short), accepted,
// and filled at the quote, in parts when its volume exceeds what the quote offers; the rest
// waits for later quotes or a cancel. Orders, deals and the broker's funds are pushed through
// a push function (by default the core's data centre), as a real gateway pushes them; after
// each deal the account's position of the instrument follows, and a position query
// (queryPosition) pushes every position of the account, a funds query (queryFund) its funds.
//
// The broker's books (money, holdings and what is frozen, the day's orders and deals, the
// orders still resting, the last quote of each instrument and how many quotes it has matched,
// its id counters) can be written to a document and read back (books, restoreBooks). Kept in a
// file (keepBooksIn), they are written there at every change, before the answer or a push of
// the change leaves, as a broker's books outlive a client killed at any moment.
//
// Money model: stock-like accounts pay price x volume x multiple plus commission and freeze it
// while the order rests; a stock holding's cost is what was paid for it less what its sales
// brought in (the diluted cost); futures-like accounts pay margin (a rate of the value) on opening and
// get it back, with the close profit, on closing. Commission is a rate of the traded amount.
//
// Threads: one worker thread, started by start() and joined by stop() (the destructor stops
// too). Set-up calls (addAccount, addInstrument, setHolding) may come from any thread; the
// broker's state is guarded by one mutex, never held while a callback or a push runs.
#include <stdint.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "Dealcore/base/data/center/IPrimitive.h"
#include "toolbox/Bson.h"

namespace zavodurez {

class COrderDetail;
class COrderInfo;
class CDealDetail;

namespace host {

// Error ids the simulator answers with (the gateway's own ids reach the order as they are).
enum BrokerSimErrors {
    BROKER_SIM_REFUSED = 100009,     // the order can never be accepted (money, holdings, numbers)
    BROKER_SIM_CANCEL_FAILED = 100010,
};

struct SimHolding {
    int volume = 0;    // held (stock) or open (futures, per direction)
    int frozen = 0;    // held back by resting sell or close orders
    double cost = 0;   // money paid less money got back (stock), opening value of what is open (futures)
};

class BrokerSimulator : public IPrimitive {
public:
    typedef std::function<void(const std::string& accountKey, IDataPtr record)> PushFunc;

    // Without a push function the records go to the core's data centre.
    explicit BrokerSimulator(PushFunc push = PushFunc());
    ~BrokerSimulator();
    BrokerSimulator(const BrokerSimulator&) = delete;
    BrokerSimulator& operator=(const BrokerSimulator&) = delete;

    void start();
    // Finishes the work posted so far, then joins the worker.
    void stop();

    // Set-up. A futures-like account (broker type 1, 4, 5) trades on margin.
    void addAccount(boost::shared_ptr<CAccountInfo> account, double cash, double commissionRate,
                    double marginRate = 0.0);
    void addInstrument(const std::string& market, const std::string& code, int multiple);
    // Stock: volume held at that cost; futures: direction '0' long or '1' short.
    void setHolding(const std::string& accountKey, const std::string& market, const std::string& code,
                    int direction, int volume, double cost);

    // The books of the accounts added so far, and their restoration into accounts added with
    // the same keys (others in the document are left out); false when the document holds no
    // books of an added account.
    bson::BSONObj books() const;
    bool restoreBooks(const bson::BSONObj& books);
    // Keeps the books of `tradingDay` in the file at `path` from now on (call before start, after
    // the accounts are added): BOOKS_RESTORED when the file held that day's books, BOOKS_NEW when
    // there was none (or another day's), BOOKS_BROKEN (with `why`) when it cannot be read back.
    enum BooksOutcome { BOOKS_NEW, BOOKS_RESTORED, BOOKS_BROKEN };
    BooksOutcome keepBooksIn(const std::string& path, const std::string& tradingDay, std::string& why);
    // How many quotes publishQuote has matched today (kept with the books).
    int64_t quoteSequence() const;
    // The positions a position query pushes for the account, as records.
    std::vector<IDataPtr> positionRecords(const std::string& accountKey) const;

    // A new quote: kept for queryQuote, delivered to the subscribers and matched against the
    // resting orders of its instrument, all on the worker thread.
    void publishQuote(boost::shared_ptr<CPriceData> quote);
    // Seconds the gateway clock reads; negative (the default): the toolbox clock.
    void setNow(int64_t seconds);
    // Blocks until every piece of work posted before the call has run.
    void drain();

    // --- for the tests ---
    // A scripted answer takes the place of the broker's own work for the next request of its
    // kind (a refusal, an odd response): nothing is placed or cancelled, and the answer comes
    // from the worker as the broker's do. Without one, an order-status query (queryOrderInfo)
    // answers nothing.
    struct ScriptedAnswer {
        utils::YVError error;
        IDataPtr response;
    };
    void scriptOrder(const ScriptedAnswer& answer);
    void scriptCancel(const ScriptedAnswer& answer);
    void scriptQuery(const ScriptedAnswer& answer);
    // Every order, cancel and order-status request received, in order.
    std::vector<IDataPtr> orders() const { return requests(ORDER_REQUEST); }
    std::vector<IDataPtr> cancels() const { return requests(CANCEL_REQUEST); }
    std::vector<IDataPtr> queries() const { return requests(QUERY_REQUEST); }
    void setNextRequestId(int64_t id);
    void setSessionTag(const std::string& tag);
    // Every quote subscription made (ended ones too), and the number still live.
    struct QuoteCall {
        int platformId;
        std::string market;
        std::string code;
        int64_t id;
    };
    std::vector<QuoteCall> subscribed() const;
    size_t liveSubscriptions() const;
    // The quote queryQuote answers from now on, neither matched nor delivered.
    void setQuote(int platformId, const std::string& market, const std::string& code,
                  boost::shared_ptr<CPriceData> quote);
    // Hands the quote to its subscribers on the calling thread, without matching it.
    void deliverQuote(boost::shared_ptr<CPriceData> quote);

    // What the broker holds (for the host's report and the tests).
    double cash(const std::string& accountKey) const;
    SimHolding holding(const std::string& accountKey, const std::string& market, const std::string& code,
                       int direction = '0') const;

    // The gateway.
    void order(boost::shared_ptr<CAccountInfo> account, IDataPtr request, const PrimitiveCallback& callback,
               bool flag1, bool flag2) override;
    void order_sync(boost::shared_ptr<CAccountInfo> account, IDataPtr request, IDataPtr& response,
                    utils::YVError* error) override;
    void cancel(boost::shared_ptr<CAccountInfo> account, IDataPtr request, const PrimitiveCallback& callback,
                bool flag1, bool flag2) override;
    void cancel_sync(boost::shared_ptr<CAccountInfo> account, IDataPtr request, IDataPtr& response,
                     utils::YVError* error) override;
    // The queries answer with an empty response and push what they ask for through the push
    // function, as a gateway answers: every position held, the funds record.
    void queryPosition(boost::shared_ptr<CAccountInfo> account, IDataPtr request, const PrimitiveCallback& callback,
                       bool flag1, bool flag2) override;
    void queryFund(boost::shared_ptr<CAccountInfo> account, IDataPtr request, const PrimitiveCallback& callback,
                   bool flag1, bool flag2) override;
    // The day's orders (their last state) and deals of the account, pushed the same way.
    void queryOrder(boost::shared_ptr<CAccountInfo> account, IDataPtr request, const PrimitiveCallback& callback,
                    bool flag1, bool flag2) override;
    void queryBusiness(boost::shared_ptr<CAccountInfo> account, IDataPtr request, const PrimitiveCallback& callback,
                       bool flag1, bool flag2) override;
    int64_t subscribeQuote(int platformId, std::string market, std::string code,
                           const QuoteCallback& callback) override;
    void unSubscribeQuote(int platformId, std::string market, std::string code, int64_t subscriptionId) override;
    boost::shared_ptr<CPriceData> queryQuote(int platformId, std::string market, std::string code) override;
    void queryOrderInfo(boost::shared_ptr<CAccountInfo> account, IDataPtr request, const PrimitiveCallback& callback,
                        bool flag1, bool flag2) override;
    std::string getSessionTag(boost::shared_ptr<CAccountInfo> account) override;
    std::string getTaskLocalInfo(std::pair<int, int> info) const override;
    int64_t getRequestId(boost::shared_ptr<CAccountInfo> account) override;
    int64_t getCurrentTime() const override;

private:
    enum RequestKind { ORDER_REQUEST, CANCEL_REQUEST, QUERY_REQUEST, REQUEST_KINDS };
    std::vector<IDataPtr> requests(int kind) const;
    // Logs the request; true with the answer when one was scripted for its kind.
    bool takeScripted(int kind, const IDataPtr& request, ScriptedAnswer& answer);
    void answerScripted(const ScriptedAnswer& scripted, const PrimitiveCallback& callback);

    struct HoldingId {
        std::string market;
        std::string code;
        int direction = 0;
    };
    struct Account {
        boost::shared_ptr<CAccountInfo> info;
        bool margin = false;
        double startCash = 0;  // the day's first money
        double cash = 0;
        double frozenCash = 0;
        double commissionRate = 0;
        double marginRate = 0;
        double commission = 0;
        double closeProfit = 0;
        double usedMargin = 0;
        std::map<std::string, SimHolding> holdings;  // instrument key, plus direction for futures
        std::map<std::string, HoldingId> ids;        // of each holding key
        std::map<std::string, boost::shared_ptr<COrderDetail> > orders;  // the day's, by system id
        std::vector<boost::shared_ptr<CDealDetail> > deals;              // the day's
    };
    struct Resting {
        boost::shared_ptr<COrderDetail> detail;
        std::string accountKey;
        double limit = 0;       // 0: market order
        double frozenCash = 0;  // still held for the rest of a buy or an opening
        int frozenVolume = 0;   // still held for the rest of a sell or a closing
    };
    struct Outcome {
        std::vector<std::pair<std::string, IDataPtr> > pushes;
    };

    void post(std::function<void()> work);
    // A query of the account: the pushes it makes, or a refusal of an unknown account.
    void answerQuery(const boost::shared_ptr<CAccountInfo>& account, const PrimitiveCallback& callback,
                     std::function<void(const std::string&, Account&, Outcome&)> pushes);
    // Runs the work under the state lock on the worker, then the callback, then the pushes.
    void answer(std::function<utils::YVError(IDataPtr&, Outcome&)> work, const PrimitiveCallback& callback);
    // Starts an asynchronous form and waits for its callback (never on the worker thread).
    static void waitFor(const std::function<void(const PrimitiveCallback&)>& start, IDataPtr& response,
                        utils::YVError* error);
    void run();
    utils::YVError place(const boost::shared_ptr<CAccountInfo>& account, const IDataPtr& request,
                         IDataPtr& response, Outcome& out);
    utils::YVError withdraw(const IDataPtr& request, IDataPtr& response, Outcome& out);
    void match(const std::string& instrumentKey, Outcome& out);
    void fill(Resting& order, double price, int volume, Outcome& out);
    void release(Resting& order);
    IDataPtr fundsRecord(const Account& account) const;
    // Value and profit of the account's holdings at the last quotes (at their cost when unquoted).
    void holdingsValue(const Account& account, double& value, double& profit) const;
    double lastPrice(const std::string& instrumentKey) const;
    bson::BSONObj booksLocked() const;
    bool restoreBooksLocked(const bson::BSONObj& books);
    // Writes the books to their file when something changed since the last write.
    void keepBooksLocked();
    // Keeps the order's state among the day's orders; returns a copy to push.
    static IDataPtr dayOrder(Account& account, const COrderDetail& order);
    // The holding of the key, its market, code and direction noted for the position pushes.
    static SimHolding& holdingOf(Account& account, const std::string& market, const std::string& code, int direction);
    IDataPtr positionRecord(const Account& account, const std::string& holdingKey) const;
    void pushPosition(const std::string& accountKey, const Account& account, const std::string& holdingKey,
                      Outcome& out) const;
    void deliver(const Outcome& out);
    int multipleOf(const std::string& instrumentKey) const;
    static std::string holdingKey(const std::string& instrumentKey, bool margin, int direction);
    std::string nowDate() const;
    std::string nowTime() const;

    PushFunc m_push;
    mutable std::mutex m_mutex;
    std::map<std::string, Account> m_accounts;
    std::map<std::string, int> m_multiples;
    std::map<std::string, boost::shared_ptr<CPriceData> > m_quotes;
    std::map<int64_t, std::pair<std::string, QuoteCallback> > m_subscribers;
    std::map<std::string, Resting> m_resting;  // by order system id, in arrival order of ids
    std::vector<QuoteCall> m_subscribed;
    std::deque<ScriptedAnswer> m_scripted[REQUEST_KINDS];
    std::vector<IDataPtr> m_requests[REQUEST_KINDS];
    std::string m_sessionTag = "sim-session";
    int64_t m_nextSubscription = 1;
    int64_t m_nextRequest = 1;
    int m_nextOrder = 1;
    int m_nextTrade = 1;
    int64_t m_quoteSequence = 0;
    std::string m_booksPath;  // empty: the books are not kept
    std::string m_booksDay;
    bool m_booksChanged = false;
    std::atomic<int64_t> m_now{-1};  // read under m_mutex too, so not guarded by it

    std::mutex m_queueMutex;
    std::condition_variable m_queueReady;
    std::deque<std::function<void()> > m_queue;
    bool m_stopping = false;
    std::thread m_worker;
};

typedef boost::shared_ptr<BrokerSimulator> BrokerSimulatorPtr;

}  // namespace host
}  // namespace zavodurez
