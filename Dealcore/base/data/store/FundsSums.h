#pragma once
// FundsSums: what each position (type 545) and credit contract (type 13902) of a store adds to
// the funds record, kept per record and summed exactly (ExactSum), so that a recomputation of
// the funds record reads totals instead of walking every record; and the results of the walks
// that a quote cannot change (over orders, deals, fees), kept until a record they read changes.
//
// What a record adds is the calculator's: a Reader, handed in with each question, fills a
// record's figures, a shape (a digest of what the non-additive walks read of it) and whether it
// is set apart (read by the caller itself, as a combination leg pairs with its other leg) or
// marked (the caller asks for the last marked record and the sums up to it). The
// sums remember each record's last reading: a change takes out what the record added before and
// adds what it adds now, so the totals never drift and equal the sums built afresh bit for bit.
//
// Notices: a record filed is read again at the next question, a removed one is taken out then;
// records of an instrument told as changed in place (a quote: QUOTED) are read again; a type-wide
// change, a live map of the type, a subject record (what credit readings look up) and a reset
// make the next question read the whole type again (and each question while the map is out).
// Every other record type (orders, deals, fees, ...) moves a generation that the kept walk
// results compare with; positions move their shape generation when one's shape changes.
// Not thread-safe: the store calls it under its own record lock.
#include <stdint.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Dealcore/base/data/store/InstrumentKeys.h"
#include "Dealcore/base/data/store/RecordTable.h"
#include "recstore/IData.h"
#include "toolbox/ExactSum.h"

namespace zavodurez {

class CAccountData;

class FundsSums : public RecordNotices {
public:
    static const int WIDTH = 16;
    struct Reading {
        double figures[WIDTH];
        uint64_t shape;
        bool apart;
        bool marked;
    };
    // Fills `out` (zeroed, shape 0, not apart) with what the record adds.
    typedef void (*Reader)(CAccountData& account, const IData& record, Reading& out);
    typedef std::pair<std::string, std::string> InstrumentKey;  // (market, code)
    typedef std::pair<const std::string*, const std::string*> InstrumentFields;  // read in place

    // What a walk keeps beyond four values (its own class).
    struct Kept {
        virtual ~Kept() = default;
    };
    // A walk's kept results, current while the generations it was made at hold.
    struct Memo {
        bool valid = false;
        uint64_t others = 0;
        uint64_t shapes = 0;
        uint64_t context = 0;
        double values[4] = {0.0, 0.0, 0.0, 0.0};
        std::shared_ptr<const Kept> kept;
    };

    FundsSums(const RecordTable& table, CAccountData& account);

    // Where a reader reads a record: the byte offsets of the members it reads from the record's
    // start, ascending. A whole-type re-read fetches only their cache lines ahead of use, so more
    // records are on their way at once; without them it fetches each record whole.
    typedef std::vector<uint16_t> ReadOffsets;

    // The type's totals as `reader` reads its records with `context` (a digest of what the
    // readings depend on beyond the records: another context reads every record again).
    // Records noted since the last question are read first. `apart` gets the keys set apart;
    // `reads` (kept by the caller for as long as the sums) says where the reader reads.
    void totals(int typeId, Reader reader, uint64_t context, double (&out)[WIDTH],
                const std::set<std::string>** apart = nullptr, const ReadOffsets* reads = nullptr);
    // The last key (in key order) of the type's records whose reading is marked, or null; and the
    // sum of figure `figure` over the records up to that key (inclusive), in key order. Exact, as
    // the totals are; read after totals() of the type.
    const std::string* lastMarked(int typeId);
    double totalThrough(int typeId, const std::string& key, int figure);
    // Appends the type's records of the instrument (either market spelling), in key order.
    void find(int typeId, const std::string& market, const std::string& code, std::vector<IDataPtr>& out);

    // The kept result `slot` of a walk; current() says whether it still holds, record() keeps a
    // result made at the present generations. A walk that reads positions passes its shapes
    // (ask totals of the positions first, so their shapes are current).
    Memo& memo(int slot) { return m_memos[slot]; }
    bool current(const Memo& m, bool readsShapes, uint64_t context) const;
    // Current as far as the positions' shapes and the context go, whatever other records did:
    // for a walk's part that reads the positions alone (record it with readsShapes).
    bool currentShapes(const Memo& m, uint64_t context) const;
    void record(Memo& m, bool readsShapes, uint64_t context) const;

    // The fee record a walk over orders found for an instrument, by the order's place in the
    // walk, so a walk repeated finds it without a look-up by a built key. Which fee a key names
    // changes only when a fee is filed or removed (or the fee map goes out live, or is reset) or
    // the account's key changes (`accountKey`, held so its text is not let go): then the list
    // comes back empty. An entry holds for an order of the same market and code.
    struct KeptFee {
        std::string market;
        std::string code;
        IDataPtr fee;
    };
    std::vector<KeptFee>& keptFees(const std::shared_ptr<const std::string>& accountKey);

    void filed(int typeId, const std::string& key, const IData* previous, const IDataPtr& record) override;
    void removed(int typeId, const std::string& key, const IDataPtr& record) override;
    void changedInPlace(int typeId, const std::string& market, const std::string& code) override;
    void rawOpened(int typeId) override;
    void rawClosed(int typeId) override;
    void reset() override;
    std::string verify() override;

private:
    // One record of the type as last filed, told or read: the table's record under the key (the
    // sums hear of every filing and removal, so it is the one the table holds), what it added
    // and the instrument it is indexed under. The key is the table's own text, valid while the
    // record is filed: a removal drops the slot from the look-up at once, so no look-up reads
    // the text of a key the table let go.
    struct ShortInstrument {
        enum { ROOM = 30 };
        char text[ROOM];
        uint8_t marketLength = 0, codeLength = 0;
        bool kept = false;
        void keep(const InstrumentKey& key);
        // Whether the texts are the kept ones; false when nothing is kept.
        bool same(const std::string& market, const std::string& code) const;
    };
    struct Slot {
        const std::string* key = nullptr;
        size_t hash = 0;
        IDataPtr record;
        Reading reading;
        bool counted = false;
        bool dirty = false;
        const InstrumentKey* instrument = nullptr;  // the index's own key, when indexed
        // A copy of that key's texts when both are short, so the re-read of many records
        // compares them here instead of in the index's nodes, a cache miss away each.
        ShortInstrument shortKey;
    };
    struct ByKey {
        bool operator()(const Slot* a, const Slot* b) const { return *a->key < *b->key; }
    };
    // Slots in a few large blocks that keep their place, so a rebuild allocates nothing per record.
    class SlotPool {
    public:
        // Empties the pool, keeping one block of room for `count` slots.
        void reset(size_t count);
        Slot* take();
        void give(Slot* s);
        // Every slot taken and not given back, in pool order, with a slot a few places on (null
        // near the end) to fetch early.
        template <class F>
        void forEachTaken(F f);

    private:
        std::vector<std::unique_ptr<Slot[]>> m_blocks;
        std::vector<size_t> m_sizes;
        size_t m_next = 0;  // the first unused slot of the last block
        std::vector<Slot*> m_free;
    };
    // The slots by key text: open addressing over the keys' hashes, with removal by backward
    // shift, so neither filing nor removal allocates once the table has its size.
    class KeyTable {
    public:
        void reset(size_t count);
        Slot* find(const std::string& key, size_t hash) const;
        void insert(Slot* s);
        // The slot of the removed key: matched by hash and record, never by the text, which the
        // table has let go. Null when none or more than one match.
        Slot* takeRemoved(size_t hash, const IData* record, bool& ambiguous);
        void erase(const Slot* s);
        size_t size() const { return m_used; }

    private:
        struct Entry {
            size_t hash;
            Slot* slot;
        };
        void grow();
        void place(Slot* s);
        void eraseAt(size_t i);
        std::vector<Entry> m_entries;
        size_t m_used = 0;
    };
    // Hashed by key and by instrument: a tick touches what it quotes without a descent through
    // maps as large as the store. An instrument's slots are in key order.
    struct Kind {
        explicit Kind(int type) : typeId(type) {}
        int typeId;
        Reader reader = nullptr;
        uint64_t context = 0;
        // The lines to fetch of a record whose address is r bytes into a cache line, as line
        // offsets from its first line, for each r; made from the reader's offsets.
        const ReadOffsets* reads = nullptr;
        std::vector<std::vector<uint16_t>> linesAt;
        bool built = false;
        // Built, its keys the table's, but every reading to be taken again (a whole-type change
        // in place, another reader or context): the slots and the instrument runs stay.
        bool stale = false;
        SlotPool pool;
        KeyTable slots;
        std::vector<Slot*> dirty;
        std::vector<utils::ExactSum> sums = std::vector<utils::ExactSum>(WIDTH);
        std::set<std::string> apart;
        std::set<std::string> marked;
        size_t counted = 0;
        uint64_t shapes = 0;
        std::unordered_map<InstrumentKey, std::vector<Slot*>, InstrumentHash> keysOf;
    };
    enum { MEMO_SLOTS = 4 };

    Kind* kindOf(int typeId);
    static bool readsPricesOnly(int typeId);
    Slot* slotOf(Kind& k, const std::string& key);
    void markDirty(Kind& k, Slot& s);
    void index(Kind& k, Slot& s, const InstrumentFields* fields, bool inKeyOrder = false);
    void unindex(Kind& k, Slot& s);
    void markInstrument(Kind& k, const std::string& market, const std::string& code);
    void rebuild(Kind& k);
    void reread(Kind& k);
    static void readAgain(Kind& k) {
        if (k.built) k.stale = true;
    }
    void readInto(Kind& k, Slot& s, const IData& record);
    void refresh(Kind& k, Slot& s);
    void add(Kind& k, const Reading& r, int sign);
    void bringUp(Kind& k, Reader reader, uint64_t context);
    void otherChanged() { ++m_others; }
    void feesMoved(int typeId);

    const RecordTable& m_table;
    CAccountData& m_account;
    Kind m_positions;
    Kind m_contracts;
    uint64_t m_others = 1;
    int m_openOthers = 0;
    Memo m_memos[MEMO_SLOTS];
    uint64_t m_feeFilings = 1;
    uint64_t m_keptFeesAt = 0;
    std::shared_ptr<const std::string> m_keptFeesKey;
    std::vector<KeptFee> m_keptFees;
};

}  // namespace zavodurez
