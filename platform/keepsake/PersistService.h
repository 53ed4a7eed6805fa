#pragma once
// The process's persistence service: BSON values, hashes of BSON fields, sets of texts and lists
// of BSON documents under text keys in named tables, kept in one store (SQLite by default).
//
// Threads: any thread may call any operation. Writes, synchronous or not, go into one FIFO queue
// served by a single writer thread. The queue has a byte bound (setQueueBound): an asynchronous
// write that would pass it waits until the writer has made room (back-pressure); a synchronous
// write is queued at once and served in its turn, so flooding producers never starve it. The
// writer commits what it finds queued as one transaction per batch (taking in, briefly, writes
// that keep arriving); a write that comes back true from a synchronous call is committed. So
// writes of any kind keep the order in which they were queued, and a key holds the last thing
// queued for it. Inside one transaction a whole-value write that a later one of the same table
// and key replaces is not applied (no reader can tell: the transaction is atomic).
// Reads run on the caller's thread. A read first waits until every write queued before it is
// committed (flush), then reads the store: read-your-writes without an overlay of the queue.
// Reads and the writer share the store under one lock; nothing here calls back into its callers,
// so reads are safe under the callers' own locks.
//
// The bool flags and the text argument of the list calls: the flags are accepted and have no
// effect; the list text names the table of the list ("" is a table of its own).
//
// Lifecycle: init opens the store and starts the writer; shutdown commits everything queued,
// stops the writer and closes the store; init may then be called again. Before a successful init
// and after shutdown every operation logs an error on "RIRezOver" and returns false / empty.
//
// What it throws: nothing of its own. Every failure (state, arguments, the store's errors and
// exceptions, which count as PERSIST_ERROR_IO) is logged and comes back as false or empty; a
// failing batch is retried write by write and a synchronous writer always gets its answer.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "keepsake/IKeyValueStore.h"
#include "keepsake/PersistError.h"
#include "keepsake/WriteOp.h"
#include "toolbox/Bson.h"
#include "toolbox/YVError.h"

namespace persist {

class CPersistService {
public:
    // The process-wide service (created on first use, thread-safe); the host calls init on it.
    static CPersistService* instance();

    // A service on the SQLite store, or on the given store (which must not be open yet).
    CPersistService();
    explicit CPersistService(std::unique_ptr<IKeyValueStore> store);
    // Calls shutdown.
    ~CPersistService();
    CPersistService(const CPersistService&) = delete;
    CPersistService& operator=(const CPersistService&) = delete;

    // Opens the store at `dbPath` (a setting; ":memory:" gives a private in-memory store) and
    // starts the writer. Fails, with a log line, when the path cannot be opened or written, is
    // not a database or is damaged, or when the service is already open.
    utils::YVError init(const std::string& dbPath);
    // Commits everything queued, joins the writer and closes the store. Idempotent.
    void shutdown();
    // Returns once every write queued before the call is committed (or has failed and been logged).
    void flush();
    bool isOpen() const;

    // Bytes the queued writes may hold before an asynchronous write waits (0: no bound).
    static constexpr std::size_t kDefaultQueueBytes = 64u * 1024u * 1024u;
    void setQueueBound(std::size_t bytes);
    // Bytes the queued writes hold now, and the most they have held since init.
    std::size_t queuedBytes() const;
    std::size_t peakQueuedBytes() const;

    // --- values ---
    // The stored document, or an empty one (5 bytes) when the key has none or on failure.
    bson::BSONObj readData(const std::string& table, const std::string& key);
    // Every value whose whole key matches `pattern` (see CKeyPattern), in key order.
    std::map<std::string, bson::BSONObj> readAllData(const std::string& table, const std::string& pattern);
    // Synchronous replacement; true when committed.
    bool writeData(const std::string& table, const std::string& key, const bson::BSONObj& doc, bool flag);
    // Queues the replacement; true when queued.
    bool asyncWriteData(const std::string& table, const std::string& key, const bson::BSONObj& doc, bool flag);
    // Queues all replacements as one unit, committed in one transaction. Keys and documents pair
    // up by position; differing counts are refused (false, nothing queued).
    bool asyncWriteDatas(const std::string& table, const std::vector<std::string>& keys,
                         const std::vector<bson::BSONObj>& docs, bool flag);
    // Synchronous; afterwards the key holds nothing in the table (value, hash, set or list).
    // True when committed, also when there was nothing to remove.
    bool removeData(const std::string& table, const std::string& key);

    // --- hashes ---
    // Replaces `out` with every field of the hash; true when read (an absent hash reads empty).
    bool readHashDatas(const std::string& key, std::map<std::string, bson::BSONObj>& out, const std::string& table,
                       bool flag);
    // Queues setting the fields (names[i] -> values[i]); other fields keep their values. Differing
    // counts are refused.
    bool asyncWriteHashDatas(const std::string& key, const std::vector<std::string>& names,
                             const std::vector<bson::BSONObj>& values, bool flag, const std::string& table,
                             bool flag2);
    // Synchronous form of asyncWriteHashDatas; true when committed.
    bool writeHashDatas(const std::string& key, const std::vector<std::string>& names,
                        const std::vector<bson::BSONObj>& values, bool flag, const std::string& table, bool flag2);
    // Synchronous removal of the named fields; true when committed.
    bool removeHashDatas(const std::string& key, const std::vector<std::string>& names, const std::string& table);

    // --- sets of texts ---
    // Replaces `out` with the set; the number of texts, or -1 on failure (`out` then empty).
    int readSetStrDatas(const std::string& key, std::set<std::string>& out, const std::string& table);
    // Queues replacing the whole set under the key.
    bool asyncWriteSetStrDatas(const std::string& key, const std::set<std::string>& members, const std::string& table);

    // --- lists of documents ---
    // Queues replacing the whole list under the key with `docs`, in order.
    bool asyncWriteListDatas(const std::string& key, const std::vector<bson::BSONObj>& docs, bool flag,
                             const std::string& table);
    // Replaces `out` with items first..last (inclusive; negative counts from the end, -1 is the
    // last item; out of range is clipped). True when read.
    bool readListDatas(const std::string& key, std::vector<bson::BSONObj>& out, int first, int last,
                       const std::string& table);

private:
    // Ops taken into one transaction at most; bounds the time readers wait for the store lock.
    static constexpr std::size_t kMaxBatchOps = 1000;

    // Queued ops in queue order. Runs emptied by the writer come back as the queue's storage,
    // so a caller's write allocates nothing for its place in the queue.
    typedef std::vector<CWriteOp> OpRun;
    // Emptied runs the writer keeps for the queue.
    static constexpr std::size_t kSpareRuns = 4;

    // The ops of one transaction in queue order. Each take from the queue is kept whole, so an op
    // is not moved again once taken.
    class CBatch {
    public:
        CBatch() { m_ops.reserve(kMaxBatchOps); }
        void add(OpRun&& taken);
        size_t size() const { return m_ops.size(); }
        CWriteOp& operator[](size_t i) { return *m_ops[i]; }
        // Drops the ops; their runs, emptied, are kept for spareRun.
        void clear();
        // An empty run, with the room of one the batch held when there is one.
        OpRun spareRun();

    private:
        std::list<OpRun> m_parts;
        std::vector<CWriteOp*> m_ops;
        std::vector<OpRun> m_spares;
    };

    // Queues the op; with `wait`, blocks until it is committed and returns the outcome.
    bool submit(CWriteOp op, bool wait);
    void writerLoop();
    // Moves queued ops, `room` at most, to the end of `into`. Under m_queueMutex.
    void takeQueued(OpRun& into, size_t room);
    // True when the open batch is to be committed now: someone waits, the service stops, or
    // `until` has passed. Under m_queueMutex.
    bool hurry(std::chrono::steady_clock::time_point until) const;
    // Takes writes that arrived meanwhile into the open transaction's batch, after one short wait
    // when there are none (cut short when someone waits or enough is queued); false when
    // the batch is to be committed as it is. Sets `last` once hurry() says so.
    bool fillBatch(CBatch& batch, std::chrono::steady_clock::time_point until, bool& last);
    // Applies the batch, and the writes fillBatch adds unless `last`, in one transaction.
    void commitBatch(CBatch& batch, bool last);
    // Flushes, then runs `read` under the store lock; logs and returns false when the store is
    // not open or the read fails.
    bool readStore(const char* op, const std::string& table, const std::string& key,
                   const std::function<utils::YVError(IKeyValueStore&)>& read);
    // Refuses (with a log line) a call whose names and documents do not pair up.
    bool checkPairs(const char* op, const std::string& table, const std::string& key, size_t names,
                    size_t docs) const;
    void logFailure(const char* op, const std::string& table, const std::string& key, const std::string& why) const;

    std::unique_ptr<IKeyValueStore> m_store;
    std::mutex m_storeMutex;  // guards m_store: writer batches and reads

    std::mutex m_lifeMutex;  // serialises init and shutdown
    std::thread m_writer;

    mutable std::mutex m_queueMutex;  // guards the fields below
    std::condition_variable m_queueCv;  // writer waits for work or stop
    std::condition_variable m_doneCv;   // flushers wait for m_committedSeq
    std::condition_variable m_spaceCv;  // asynchronous writers wait for room in the queue
    OpRun m_queue;
    // What the writer does, so that producers wake it only when it waits for them.
    enum EWriterState { WRITER_BUSY, WRITER_IDLE, WRITER_FILLING } m_writerState = WRITER_BUSY;
    std::size_t m_fillWake = 0;  // while filling: queued ops that wake the writer
    bool m_accepting = false;  // open and not shutting down
    bool m_stopping = false;
    std::uint64_t m_lastSeq = 0;       // seq of the last op queued
    std::uint64_t m_committedSeq = 0;  // every op up to here is done (committed or failed)
    std::size_t m_maxQueuedBytes = kDefaultQueueBytes;
    std::size_t m_queuedBytes = 0;      // of the ops queued or in the batch being committed
    std::size_t m_peakQueuedBytes = 0;
    // Flushers, and synchronous writes not yet settled: while there are any, the writer does not
    // wait for a fuller batch.
    int m_waiters = 0;
};

}  // namespace persist
