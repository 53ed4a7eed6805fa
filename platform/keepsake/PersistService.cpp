/*
 * Puts writes from many threads onto one queue, which a single writer thread drains into store
 * transactions, while reads run on the caller's own thread. A write goes through submit(), is
 * picked up by writerLoop() and applied by commitBatch(), which may take in more writes through
 * fillBatch() before it commits; synchronous callers learn the outcome through a promise. Reads
 * first flush() the writes submitted before them, then use the store under its lock. init() starts
 * the writer, and shutdown() lets it drain the queue before the store is closed. Where locks nest,
 * the order is life, store, queue.
 */
#include "keepsake/PersistService.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <unordered_map>

#include "keepsake/KeyPattern.h"
#include "keepsake/SqliteStore.h"
#include "toolbox/LogCenter.h"

namespace persist {

namespace {

// While asynchronous writes keep coming and nobody waits, the writer keeps its transaction open
// and applies them as they arrive, so that one transaction (one disk sync) takes many of them.
// When the queue runs dry it waits one step for more, less when someone waits meanwhile; it
// commits as soon as a step brings nothing, and once kFillSteps steps' time has passed since the
// transaction began.
const auto kFillStep = std::chrono::microseconds(50);
const int kFillSteps = 40;
// A writer waiting for more is woken once this many writes are queued (or the batch is full):
// a wake-up per write would cost more than the write.
const size_t kFillWake = 64;

// The whole-value writes of an open transaction, held back until another kind of write or the
// commit: of the writes of one table and key only the last is applied, since it replaces the
// others and the transaction is atomic (no reader can tell). Another kind of write applies what
// is held first, so the writes of a key keep their order.
class HeldValues {
public:
    // Records for each table and key which op, and which key position inside it, wrote last. With
    // op 0 writing k1 and k2 and op 1 writing k2, k1 maps to {0, 0} and k2 to {1, 0}. Only a
    // pointer to the op is kept, so the op must stay in place until apply() or clear().
    void hold(const CWriteOp& op, CWriteOp::Unpacked& scratch) {
        const std::vector<std::string>& keys = op.valueKeys(scratch);
        for (size_t k = 0; k < keys.size(); ++k) m_last[slot(op.table(), keys[k])] = Place{m_ops.size(), k};
        m_ops.push_back(&op);
    }

    // Goes through the held ops in arrival order and lets through only the keys whose recorded
    // place is the current one: in the example of hold(), op 0 stores k1 and skips k2, which op 1
    // then stores. The lookup relies on hold() having entered every key. It stops at the first
    // error.
    utils::YVError apply(IKeyValueStore& store, CWriteOp::Unpacked& scratch) {
        utils::YVError e;
        if (m_ops.empty()) return e;
        for (size_t i = 0; e.isSuccess() && i < m_ops.size(); ++i) {
            const CWriteOp& op = *m_ops[i];
            e = op.applyValuesTo(store, scratch, [&](size_t k, const std::string& key) {
                const Place& last = m_last.find(slot(op.table(), key))->second;
                return last.op == i && last.key == k;
            });
        }
        clear();
        return e;
    }

    void clear() {
        m_ops.clear();
        m_last.clear();
    }

private:
    struct Place {
        size_t op;
        size_t key;
    };

    // Without the separator, table "ab" with key "c" and table "a" with key "bc" would share a
    // slot. The result refers to a reused buffer that the next call overwrites.
    const std::string& slot(const std::string& table, const std::string& key) {
        m_slot.assign(table);
        m_slot.push_back('\0');  // table names hold no NUL
        m_slot.append(key);
        return m_slot;
    }

    std::vector<const CWriteOp*> m_ops;
    std::unordered_map<std::string, Place> m_last;
    std::string m_slot;
};

}  // namespace

CPersistService* CPersistService::instance() {
    static CPersistService service;
    return &service;
}

CPersistService::CPersistService() : CPersistService(std::unique_ptr<IKeyValueStore>(new CSqliteStore)) {}

CPersistService::CPersistService(std::unique_ptr<IKeyValueStore> store) : m_store(std::move(store)) {}

CPersistService::~CPersistService() { shutdown(); }

utils::YVError CPersistService::init(const std::string& dbPath) {
    std::lock_guard<std::mutex> life(m_lifeMutex);
    // A joinable writer thread marks the service as open; m_lifeMutex keeps init() and shutdown()
    // from changing that under each other.
    if (m_writer.joinable()) {
        utils::YVError e(PERSIST_ERROR_STATE, "persist service already open, refused to open " + dbPath);
        YV_LOG_ERROR(boost::format("keepsake: %1%") % e.errorMsg());
        return e;
    }
    utils::YVError e;
    {
        std::lock_guard<std::mutex> lk(m_storeMutex);
        e = m_store->open(dbPath);
    }
    if (!e.isSuccess()) {
        YV_LOG_ERROR(boost::format("keepsake: cannot open persist store %1%: error %2% %3%") % dbPath % e.errorID() %
                     e.errorMsg());
        return e;
    }
    {
        // Set before the writer starts, or an m_stopping left from an earlier shutdown() would
        // make it return at once on an empty queue.
        std::lock_guard<std::mutex> lk(m_queueMutex);
        m_stopping = false;
        m_accepting = true;
        m_peakQueuedBytes = 0;
    }
    m_writer = std::thread(&CPersistService::writerLoop, this);
    YV_LOG_INFO(boost::format("keepsake: persist store %1% open") % dbPath);
    return utils::YVError();
}

// Refuses new writes first, then lets the writer work off what is queued. Producers blocked on the
// queue bound are woken too, find the service closed and are refused. Without a running writer the
// call does nothing.
void CPersistService::shutdown() {
    std::lock_guard<std::mutex> life(m_lifeMutex);
    if (!m_writer.joinable()) return;
    {
        std::lock_guard<std::mutex> lk(m_queueMutex);
        m_accepting = false;
        m_stopping = true;
    }
    m_queueCv.notify_all();
    m_spaceCv.notify_all();
    m_writer.join();
    // Taken only after the join: the writer needs this lock to commit its last batches, so holding
    // it earlier would deadlock.
    std::lock_guard<std::mutex> lk(m_storeMutex);
    m_store->close();
}

// Wakes blocked producers so that they test their write against the new bound. With a bound of 0,
// later calls of submit() do not wait for room.
void CPersistService::setQueueBound(std::size_t bytes) {
    {
        std::lock_guard<std::mutex> lk(m_queueMutex);
        m_maxQueuedBytes = bytes;
    }
    m_spaceCv.notify_all();
}

// Includes the writes of the batch in progress, since writerLoop() subtracts their bytes only once
// the batch is settled.
std::size_t CPersistService::queuedBytes() const {
    std::lock_guard<std::mutex> lk(m_queueMutex);
    return m_queuedBytes;
}

std::size_t CPersistService::peakQueuedBytes() const {
    std::lock_guard<std::mutex> lk(m_queueMutex);
    return m_peakQueuedBytes;
}

bool CPersistService::isOpen() const {
    std::lock_guard<std::mutex> lk(m_queueMutex);
    return m_accepting;
}

// Waits until the writes submitted before the call are settled, whether stored or failed. The
// target is fixed at entry, so later writes do not move it: with m_lastSeq at 7 and m_committedSeq
// at 5, it returns once a batch has reached 7. Counting itself in m_waiters makes the writer cut
// its filling short.
void CPersistService::flush() {
    std::unique_lock<std::mutex> lk(m_queueMutex);
    const std::uint64_t target = m_lastSeq;
    ++m_waiters;
    if (m_committedSeq < target && m_writerState == WRITER_FILLING) m_queueCv.notify_one();
    m_doneCv.wait(lk, [&] { return m_committedSeq >= target; });
    --m_waiters;
}

// Numbers and queues the write under one hold of the queue lock, so queue order is sequence order.
// With `wait` it blocks until the batch is settled and returns the real outcome; without, true
// means only that the write is queued, and a later failure is just logged. Synchronous writes skip
// the wait for room.
bool CPersistService::submit(CWriteOp op, bool wait) {
    std::future<bool> outcome;
    if (wait) {
        op.done = std::make_shared<std::promise<bool>>();
        outcome = op.done->get_future();
    }
    // Kept in the op because the same figure is added to m_queuedBytes here and subtracted by
    // writerLoop() after the batch.
    op.bytes = op.memoryBytes();
    bool wake;
    {
        std::unique_lock<std::mutex> lk(m_queueMutex);
        // An empty queue takes any write, so one larger than the bound still goes through.
        if (!wait && m_maxQueuedBytes > 0)
            m_spaceCv.wait(lk, [&] {
                return !m_accepting || m_queuedBytes == 0 || m_queuedBytes + op.bytes <= m_maxQueuedBytes;
            });
        if (!m_accepting) {
            std::string what = op.describe();
            YV_LOG_ERROR(boost::format("keepsake: %1% refused: persist service not open") % what);
            return false;
        }
        op.seq = ++m_lastSeq;
        // Given back by writerLoop() when the batch is settled, not by this thread.
        if (wait) ++m_waiters;
        m_queuedBytes += op.bytes;
        m_peakQueuedBytes = std::max(m_peakQueuedBytes, m_queuedBytes);
        m_queue.push_back(std::move(op));
        // One wake-up per wait of the writer: when the queue stops being empty for an idle writer;
        // for a writer waiting for a fuller batch, when enough is queued or someone waits.
        wake = m_writerState == WRITER_IDLE ? m_queue.size() == 1
                                            : m_writerState == WRITER_FILLING && (wait || m_queue.size() == m_fillWake);
    }
    if (wake) m_queueCv.notify_one();
    return wait ? outcome.get() : true;
}

// Requires m_queueMutex to be held. Moves out the oldest writes, at most `room` of them: with 5
// queued and room for 3, the first 3 go and 2 stay in order.
void CPersistService::takeQueued(OpRun& into, size_t room) {
    if (into.empty() && m_queue.size() <= room) {
        // The usual case: no op is touched under the lock, and the queue goes on in the room of
        // the run given (an emptied one of an earlier batch).
        into.swap(m_queue);
        return;
    }
    const auto end = m_queue.begin() + static_cast<std::ptrdiff_t>(std::min(room, m_queue.size()));
    into.insert(into.end(), std::make_move_iterator(m_queue.begin()), std::make_move_iterator(end));
    m_queue.erase(m_queue.begin(), end);
}

// Tells whether the open transaction should commit without waiting for more writes. Reads shared
// state, so m_queueMutex must be held.
bool CPersistService::hurry(std::chrono::steady_clock::time_point until) const {
    return m_stopping || m_waiters > 0 || std::chrono::steady_clock::now() >= until;
}

// Keeps the run whole and indexes its ops by pointer, so batch[i] counts on across runs while the
// batch grows. HeldValues keeps pointers to these ops between two fills.
void CPersistService::CBatch::add(OpRun&& taken) {
    m_parts.push_back(std::move(taken));  // the ops stay where they are
    for (CWriteOp& op : m_parts.back()) m_ops.push_back(&op);
}

// The pointers go first because the runs they point into are emptied next. Up to kSpareRuns
// emptied runs are kept for spareRun() to hand out again.
void CPersistService::CBatch::clear() {
    m_ops.clear();
    for (OpRun& run : m_parts) {
        run.clear();
        if (m_spares.size() < kSpareRuns) m_spares.push_back(std::move(run));
    }
    m_parts.clear();
}

CPersistService::OpRun CPersistService::CBatch::spareRun() {
    OpRun run;
    if (!m_spares.empty()) {
        run.swap(m_spares.back());
        m_spares.pop_back();
    }
    return run;
}

// Adds newly queued writes to the batch of the open transaction; false means nothing was added and
// it is time to commit. `last` carries over between calls: once set, the next call returns at
// once. An empty queue is waited on for one step at most.
bool CPersistService::fillBatch(CBatch& batch, std::chrono::steady_clock::time_point until, bool& last) {
    if (last || batch.size() >= kMaxBatchOps) return false;
    OpRun arrived = batch.spareRun();
    {
        std::unique_lock<std::mutex> lk(m_queueMutex);
        if (m_queue.empty() && !hurry(until)) {
            m_writerState = WRITER_FILLING;
            // Capped by the room left: with space for 10 more ops the writer is woken at 10 queued
            // writes, not at 64. The check at the top guarantees room for at least one.
            m_fillWake = std::min(kFillWake, kMaxBatchOps - batch.size());
            m_queueCv.wait_for(lk, kFillStep,
                               [&] { return m_stopping || m_waiters > 0 || m_queue.size() >= m_fillWake; });
            m_writerState = WRITER_BUSY;
        }
        if (m_queue.empty()) return false;
        takeQueued(arrived, kMaxBatchOps - batch.size());
        // Someone waiting gets what was queued in this transaction, and no further wait.
        last = hurry(until);
    }
    batch.add(std::move(arrived));
    return true;
}

// Each round takes one batch, has it committed and then updates the shared counters. On shutdown
// it goes on until the queue is empty, so writes already accepted are still attempted.
void CPersistService::writerLoop() {
    CBatch batch;
    for (;;) {
        OpRun taken = batch.spareRun();
        bool last;
        {
            std::unique_lock<std::mutex> lk(m_queueMutex);
            m_writerState = WRITER_IDLE;
            m_queueCv.wait(lk, [&] { return m_stopping || !m_queue.empty(); });
            m_writerState = WRITER_BUSY;
            if (m_queue.empty()) return;  // stopping and drained
            takeQueued(taken, kMaxBatchOps);
            // With someone waiting or a shutdown under way, the batch is committed without being
            // filled further.
            last = m_stopping || m_waiters > 0;
        }
        batch.add(std::move(taken));
        try {
            commitBatch(batch, last);
        } catch (...) {
            // A synchronous caller must never wait for an outcome that will not come.
            YV_LOG_ERROR(boost::format("keepsake: batch of %1% writes aborted") % batch.size());
            for (size_t i = 0; i < batch.size(); ++i) {
                if (!batch[i].done) continue;
                try {
                    batch[i].done->set_value(false);
                } catch (const std::future_error&) {  // already settled
                }
            }
        }
        // Read before batch.clear() destroys the ops. The batch holds at least one op here, since
        // the queue was not empty when it was taken.
        const std::uint64_t lastSeq = batch[batch.size() - 1].seq;
        std::size_t done = 0;
        int settled = 0;
        for (size_t i = 0; i < batch.size(); ++i) {
            done += batch[i].bytes;
            if (batch[i].done) ++settled;
        }
        batch.clear();  // the memory goes before the producers are let in
        {
            std::lock_guard<std::mutex> lk(m_queueMutex);
            // Moves on for failed writes too; otherwise flush() would wait forever for a write
            // that could not be stored. A synchronous writer may be released slightly earlier, by
            // its promise, but a read it then makes still waits here through flush().
            m_committedSeq = lastSeq;
            m_queuedBytes -= done;
            m_waiters -= settled;
        }
        m_doneCv.notify_all();
        m_spaceCv.notify_all();
    }
}

// Tries the whole batch as one transaction and, if that fails, each op in a transaction of its
// own. Holds the store lock throughout, filling included, so readers are kept out until the batch
// is settled.
void CPersistService::commitBatch(CBatch& batch, bool last) {
    std::lock_guard<std::mutex> lk(m_storeMutex);
    IKeyValueStore& store = *m_store;
    CWriteOp::Unpacked scratch;
    // 40 steps of 50 microseconds: filling ends about 2 ms after this point, even if writes keep
    // coming.
    const auto until = std::chrono::steady_clock::now() + kFillSteps * kFillStep;

    HeldValues held;

    // Applies ops [from, to) in one transaction; with `fill`, also the writes taken in meanwhile,
    // each whole-value write only when no later one of the transaction replaces it. Without
    // `fill` (the write-by-write retry) every write is applied.
    auto runTransaction = [&](size_t from, size_t to, bool fill) -> utils::YVError {
        utils::YVError e;
        try {
            e = store.begin();
            size_t i = from;
            do {
                // fillBatch() may have lengthened the batch since the last round; `i` carries on
                // from where that round stopped.
                if (fill) to = batch.size();
                for (; e.isSuccess() && i < to; ++i) {
                    const CWriteOp& op = batch[i];
                    if (fill && op.kind() == CWriteOp::PUT_VALUES) {
                        held.hold(op, scratch);
                        continue;
                    }
                    // A removal or other non-value write must find the earlier value writes
                    // already applied, or a held value could bring back a key removed after it.
                    e = held.apply(store, scratch);
                    if (e.isSuccess()) e = op.applyTo(store, scratch);
                }
            } while (e.isSuccess() && fill && fillBatch(batch, until, last));
            if (e.isSuccess()) e = held.apply(store, scratch);
            if (e.isSuccess()) e = store.commit();
        } catch (const std::exception& ex) {
            e = utils::YVError(PERSIST_ERROR_IO, ex.what());
        }
        // Drops pointers still held when an error or exception cut the loop short, so that none
        // reach a later transaction.
        held.clear();
        if (!e.isSuccess()) store.rollback();
        return e;
    };
    auto settle = [](CWriteOp& op, bool ok) {
        if (op.done) op.done->set_value(ok);
    };

    utils::YVError e = runTransaction(0, batch.size(), true);
    if (e.isSuccess()) {
        // Settled only after the commit, so a synchronous caller is told true only for a committed
        // write.
        for (size_t i = 0; i < batch.size(); ++i) settle(batch[i], true);
        return;
    }
    // A lone op has no others to be separated from, so its failure is final.
    if (batch.size() == 1) {
        YV_LOG_ERROR(boost::format("keepsake: %1% failed, not stored: %2%") % batch[0].describe() % e.errorMsg());
        settle(batch[0], false);
        return;
    }
    // One failing op must not take the rest of the batch with it.
    YV_LOG_ERROR(boost::format("keepsake: batch of %1% writes failed (%2%), committing them one by one") %
                 batch.size() % e.errorMsg());
    // The failed transaction was rolled back, so everything is applied afresh and in the same
    // order, writes taken in by fillBatch() included. If the second of three ops fails, the first
    // and third can still be stored.
    for (size_t i = 0; i < batch.size(); ++i) {
        utils::YVError one = runTransaction(i, i + 1, false);
        if (!one.isSuccess())
            YV_LOG_ERROR(boost::format("keepsake: %1% failed, not stored: %2%") % batch[i].describe() % one.errorMsg());
        settle(batch[i], one.isSuccess());
    }
}

bool CPersistService::readStore(const char* op, const std::string& table, const std::string& key,
                                const std::function<utils::YVError(IKeyValueStore&)>& read) {
    // Lets the read see what was submitted before it. Must come before the store lock is taken,
    // because the writer needs that lock to commit what flush() waits for.
    flush();
    std::lock_guard<std::mutex> lk(m_storeMutex);
    if (!m_store->isOpen()) {
        logFailure(op, table, key, "persist service not open");
        return false;
    }
    utils::YVError e;
    try {
        e = read(*m_store);
    } catch (const std::exception& ex) {
        e = utils::YVError(PERSIST_ERROR_IO, ex.what());
    }
    if (!e.isSuccess()) {
        logFailure(op, table, key, e.errorMsg());
        return false;
    }
    return true;
}

void CPersistService::logFailure(const char* op, const std::string& table, const std::string& key,
                                 const std::string& why) const {
    YV_LOG_ERROR(boost::format("keepsake: %1% failed, table %2% key %3%: %4%") % op % table % key % why);
}

// An absent key and a store that is not open both give an empty document; only the latter is
// logged.
bson::BSONObj CPersistService::readData(const std::string& table, const std::string& key) {
    bson::BSONObj doc;
    bool found = false;
    readStore("readData", table, key, [&](IKeyValueStore& s) { return s.getValue(table, key, doc, found); });
    return found ? doc : bson::BSONObj();
}

std::map<std::string, bson::BSONObj> CPersistService::readAllData(const std::string& table,
                                                                  const std::string& pattern) {
    const CKeyPattern matcher(pattern);
    std::vector<std::pair<std::string, bson::BSONObj>> rows;
    std::map<std::string, bson::BSONObj> out;
    // The literal prefix narrows the scan and the matcher then tests the whole key: "a-*-z" scans
    // keys starting with "a-" and keeps those that also end in "-z".
    bool ok = readStore("readAllData", table, pattern, [&](IKeyValueStore& s) {
        return s.scanValues(table, matcher.literalPrefix(),
                            [&](const std::string& key) { return matcher.matches(key); }, rows);
    });
    // Rows gathered before a failure are dropped, so the caller gets a full result or an empty
    // map.
    if (ok) out.insert(std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
    return out;
}

namespace {

// Value writes have no key of their own: their names are the value keys.
CWriteOp valuesOp(const std::string& table, const std::string* keys, const bson::BSONObj* docs, size_t count) {
    return CWriteOp(CWriteOp::PUT_VALUES, table, std::string(), keys, count, docs, count);
}

CWriteOp hashOp(const std::string& table, const std::string& key, const std::vector<std::string>& names,
                const std::vector<bson::BSONObj>& values) {
    return CWriteOp(CWriteOp::PUT_HASH_FIELDS, table, key, names.data(), names.size(), values.data(), values.size());
}

}  // namespace

bool CPersistService::checkPairs(const char* op, const std::string& table, const std::string& key, size_t names,
                                 size_t docs) const {
    // Two empty lists pass. Three names with two documents are logged and refused before anything
    // is queued.
    if (names == docs) return true;
    logFailure(op, table, key,
               "refused: " + std::to_string(names) + " keys but " + std::to_string(docs) + " documents");
    return false;
}

bool CPersistService::writeData(const std::string& table, const std::string& key, const bson::BSONObj& doc, bool) {
    // The address of a single key and document serves as an array of one, so single and multiple
    // value writes share one path.
    return submit(valuesOp(table, &key, &doc, 1), true);
}

bool CPersistService::asyncWriteData(const std::string& table, const std::string& key, const bson::BSONObj& doc,
                                     bool) {
    return submit(valuesOp(table, &key, &doc, 1), false);
}

bool CPersistService::asyncWriteDatas(const std::string& table, const std::vector<std::string>& keys,
                                      const std::vector<bson::BSONObj>& docs, bool) {
    if (!checkPairs("asyncWriteDatas", table, keys.empty() ? std::string() : keys.front(), keys.size(), docs.size()))
        return false;
    // All pairs travel in one op and so in one transaction, even when commitBatch() falls back to
    // single ops: they are stored together or not at all.
    return submit(valuesOp(table, keys.data(), docs.data(), keys.size()), false);
}

bool CPersistService::removeData(const std::string& table, const std::string& key) {
    return submit(CWriteOp(CWriteOp::REMOVE_KEY, table, key, nullptr, 0, nullptr, 0), true);
}

bool CPersistService::readHashDatas(const std::string& key, std::map<std::string, bson::BSONObj>& out,
                                    const std::string& table, bool) {
    // getHash() adds to its output without clearing it, so old entries would otherwise mix with
    // the result.
    out.clear();
    return readStore("readHashDatas", table, key, [&](IKeyValueStore& s) { return s.getHash(table, key, out); });
}

bool CPersistService::asyncWriteHashDatas(const std::string& key, const std::vector<std::string>& names,
                                          const std::vector<bson::BSONObj>& values, bool, const std::string& table,
                                          bool) {
    if (!checkPairs("asyncWriteHashDatas", table, key, names.size(), values.size())) return false;
    return submit(hashOp(table, key, names, values), false);
}

bool CPersistService::writeHashDatas(const std::string& key, const std::vector<std::string>& names,
                                     const std::vector<bson::BSONObj>& values, bool, const std::string& table, bool) {
    if (!checkPairs("writeHashDatas", table, key, names.size(), values.size())) return false;
    return submit(hashOp(table, key, names, values), true);
}

bool CPersistService::removeHashDatas(const std::string& key, const std::vector<std::string>& names,
                                      const std::string& table) {
    return submit(CWriteOp(CWriteOp::REMOVE_HASH_FIELDS, table, key, names.data(), names.size(), nullptr, 0), true);
}

// Returns the number of members, 0 for an empty result, and -1 when the read failed, with `out`
// left empty.
int CPersistService::readSetStrDatas(const std::string& key, std::set<std::string>& out, const std::string& table) {
    out.clear();
    bool ok = readStore("readSetStrDatas", table, key, [&](IKeyValueStore& s) { return s.getSet(table, key, out); });
    if (!ok) out.clear();
    return ok ? static_cast<int>(out.size()) : -1;
}

bool CPersistService::asyncWriteSetStrDatas(const std::string& key, const std::set<std::string>& members,
                                            const std::string& table) {
    return submit(CWriteOp(table, key, members), false);
}

bool CPersistService::asyncWriteListDatas(const std::string& key, const std::vector<bson::BSONObj>& docs, bool,
                                          const std::string& table) {
    return submit(CWriteOp(CWriteOp::REPLACE_LIST, table, key, nullptr, 0, docs.data(), docs.size()), false);
}

// Copies the inclusive range first..last, where negative positions count from the end: of 5
// documents, -2 and -1 select indexes 3 and 4, and 0 and -1 select all. The whole list is read
// whatever the range.
bool CPersistService::readListDatas(const std::string& key, std::vector<bson::BSONObj>& out, int first, int last,
                                    const std::string& table) {
    out.clear();
    std::vector<bson::BSONObj> all;
    if (!readStore("readListDatas", table, key, [&](IKeyValueStore& s) { return s.getList(table, key, all); }))
        return false;
    const long long n = static_cast<long long>(all.size());
    long long from = first < 0 ? n + first : first;
    long long to = last < 0 ? n + last : last;
    // Positions beyond the ends are clamped: with 5 documents, -9 becomes -4 and then 0, and a
    // last of 10 becomes 4. An empty list gives to = -1, so the loop copies nothing and the call
    // still succeeds.
    from = std::max(from, 0LL);
    to = std::min(to, n - 1);
    for (long long i = from; i <= to; ++i) out.push_back(all[static_cast<size_t>(i)]);
    return true;
}

}  // namespace persist
