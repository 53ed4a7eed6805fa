#include "Dealcore/base/data/store/FundsSums.h"

#include <algorithm>
#include <cstring>

#include "Dealcore/base/data/rules/MarketPredicates.h"
#include "Dealcore/base/data/store/RecordPrefetch.h"
#include "recstore/RecordCast.h"
#include "recstore/records/CAccountDetail.h"
#include "recstore/records/CInstrumentFee.h"
#include "recstore/records/CPositionDetail.h"
#include "recstore/records/CPositionStatics.h"
#include "recstore/records/CStkCompacts.h"
#include "recstore/records/CStkSubjects.h"

namespace zavodurez {

namespace {

typedef FundsSums::InstrumentFields Fields;

// A record's (market, code), read in place; false for a record of another class.

bool fieldsOf(int typeId, const IData* record, Fields& out) {
    if (!record) return false;
    if (typeId == CPositionDetail::TYPE_ID) {
        const CPositionDetail* p = recordAs<CPositionDetail>(record);
        if (!p) return false;
        out = Fields(&p->m_strExchangeID, &p->m_strInstrumentID);
        return true;
    }
    const CStkCompacts* c = recordAs<CStkCompacts>(record);
    if (!c) return false;
    out = Fields(&c->m_strExchangeID, &c->m_strInstrumentID);
    return true;
}

size_t hashOf(const std::string& key) { return std::hash<std::string>()(key); }

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool sameReading(const FundsSums::Reading& a, const FundsSums::Reading& b) {
    return std::memcmp(a.figures, b.figures, sizeof a.figures) == 0 && a.shape == b.shape && a.apart == b.apart &&
           a.marked == b.marked;
}

// Room the key table and the pool keep beyond what a rebuild needs before they shrink.
const size_t KEEP_FACTOR = 4;
const size_t MIN_BLOCK = 64;
// Records fetched ahead of a re-read: each is several lines (the whole record when its reader
// names none), so fewer than the other walks fetch; more would only wait for room to fetch them
// (16 ahead measured slower than 4 or 8).
const size_t READ_AHEAD = 8;
const uintptr_t LINE = 64;

// For each place r of a record's start in its first cache line, the offsets (in lines from that
// line) of the distinct lines its members at `reads` lie on.
std::vector<std::vector<uint16_t>> linesOf(const FundsSums::ReadOffsets& reads) {
    std::vector<std::vector<uint16_t>> out(LINE);
    for (uintptr_t r = 0; r < LINE; ++r)
        for (uint16_t at : reads) {
            const uint16_t line = static_cast<uint16_t>((r + at) / LINE);
            if (out[r].empty() || out[r].back() != line) out[r].push_back(line);
        }
    return out;
}

void prefetchLines(const IData* record, const std::vector<std::vector<uint16_t>>& linesAt) {
    if (!record) return;
    const uintptr_t base = reinterpret_cast<uintptr_t>(record);
    const char* first = reinterpret_cast<const char*>(base & ~(LINE - 1));
    for (uint16_t line : linesAt[base & (LINE - 1)]) __builtin_prefetch(first + line * LINE);
}

}  // namespace

void FundsSums::ShortInstrument::keep(const InstrumentKey& key) {
    kept = key.first.size() + key.second.size() <= ROOM;
    if (!kept) return;
    marketLength = static_cast<uint8_t>(key.first.size());
    codeLength = static_cast<uint8_t>(key.second.size());
    std::memcpy(text, key.first.data(), marketLength);
    std::memcpy(text + marketLength, key.second.data(), codeLength);
}

bool FundsSums::ShortInstrument::same(const std::string& market, const std::string& code) const {
    return kept && market.size() == marketLength && code.size() == codeLength &&
           std::memcmp(text, market.data(), marketLength) == 0 &&
           std::memcmp(text + marketLength, code.data(), codeLength) == 0;
}

// The first `count` slots taken after a reset come in block order and may still hold what they
// held: the rebuild sets every member of each, so it writes each slot once, not twice.
void FundsSums::SlotPool::reset(size_t count) {
    const size_t want = std::max(count, MIN_BLOCK);
    if (m_blocks.size() != 1 || m_sizes[0] < want || m_sizes[0] > want * KEEP_FACTOR) {
        m_blocks.clear();
        m_sizes.clear();
        m_blocks.emplace_back(new Slot[want]);
        m_sizes.push_back(want);
    } else {
        // The kept block's slots past those the rebuild overwrites let go of their records now.
        for (size_t i = count; i < m_next; ++i) m_blocks[0][i] = Slot();
    }
    m_next = 0;
    m_free.clear();
}

FundsSums::Slot* FundsSums::SlotPool::take() {
    if (!m_free.empty()) {
        Slot* s = m_free.back();
        m_free.pop_back();
        return s;
    }
    if (m_blocks.empty() || m_next == m_sizes.back()) {
        const size_t size = std::max(MIN_BLOCK, m_sizes.empty() ? 0 : m_sizes.back() / 2);
        m_blocks.emplace_back(new Slot[size]);
        m_sizes.push_back(size);
        m_next = 0;
    }
    return &m_blocks.back()[m_next++];
}

void FundsSums::SlotPool::give(Slot* s) {
    *s = Slot();
    m_free.push_back(s);
}

// Slots given back hold no key; the last block is used up to its next slot, the others whole.
// The slot ahead is looked for in the same block only.
template <class F>
void FundsSums::SlotPool::forEachTaken(F f) {
    for (size_t b = 0; b < m_blocks.size(); ++b) {
        Slot* slots = m_blocks[b].get();
        const size_t used = b + 1 == m_blocks.size() ? m_next : m_sizes[b];
        for (size_t i = 0; i < used; ++i)
            if (slots[i].key) f(slots[i], i + READ_AHEAD < used ? &slots[i + READ_AHEAD] : nullptr);
    }
}

void FundsSums::KeyTable::reset(size_t count) {
    size_t want = 16;
    while (want < count * 2) want <<= 1;
    if (m_entries.size() < want || m_entries.size() > want * KEEP_FACTOR)
        m_entries.assign(want, Entry{0, nullptr});
    else
        std::fill(m_entries.begin(), m_entries.end(), Entry{0, nullptr});
    m_used = 0;
}

FundsSums::Slot* FundsSums::KeyTable::find(const std::string& key, size_t hash) const {
    if (m_entries.empty()) return nullptr;
    const size_t mask = m_entries.size() - 1;
    for (size_t i = hash & mask; m_entries[i].slot; i = (i + 1) & mask)
        if (m_entries[i].hash == hash && *m_entries[i].slot->key == key) return m_entries[i].slot;
    return nullptr;
}

void FundsSums::KeyTable::place(Slot* s) {
    const size_t mask = m_entries.size() - 1;
    size_t i = s->hash & mask;
    while (m_entries[i].slot) i = (i + 1) & mask;
    m_entries[i] = Entry{s->hash, s};
}

void FundsSums::KeyTable::grow() {
    std::vector<Entry> old;
    old.swap(m_entries);
    m_entries.assign(std::max<size_t>(16, old.size() * 2), Entry{0, nullptr});
    for (const Entry& e : old)
        if (e.slot) place(e.slot);
}

void FundsSums::KeyTable::insert(Slot* s) {
    if ((m_used + 1) * 2 > m_entries.size()) grow();
    place(s);
    ++m_used;
}

FundsSums::Slot* FundsSums::KeyTable::takeRemoved(size_t hash, const IData* record, bool& ambiguous) {
    ambiguous = false;
    if (m_entries.empty()) return nullptr;
    const size_t mask = m_entries.size() - 1;
    size_t found = m_entries.size();
    for (size_t i = hash & mask; m_entries[i].slot; i = (i + 1) & mask) {
        if (m_entries[i].hash != hash || m_entries[i].slot->record.get() != record) continue;
        if (found != m_entries.size()) {
            // One record under two keys of one hash: which slot went cannot be told without the text.
            ambiguous = true;
            return nullptr;
        }
        found = i;
    }
    if (found == m_entries.size()) return nullptr;
    Slot* s = m_entries[found].slot;
    eraseAt(found);
    return s;
}

// Moves back the entries after the hole that their probe can reach from their home, so a probe
// never stops early at a hole.
void FundsSums::KeyTable::eraseAt(size_t i) {
    const size_t mask = m_entries.size() - 1;
    m_entries[i].slot = nullptr;
    --m_used;
    for (size_t j = (i + 1) & mask; m_entries[j].slot; j = (j + 1) & mask) {
        const size_t home = m_entries[j].hash & mask;
        const bool reachesHole = i <= j ? (home <= i || home > j) : (home <= i && home > j);
        if (!reachesHole) continue;
        m_entries[i] = m_entries[j];
        m_entries[j].slot = nullptr;
        i = j;
    }
}

FundsSums::FundsSums(const RecordTable& table, CAccountData& account)
    : m_table(table), m_account(account), m_positions(CPositionDetail::TYPE_ID), m_contracts(CStkCompacts::TYPE_ID) {}

FundsSums::Kind* FundsSums::kindOf(int typeId) {
    if (typeId == m_positions.typeId) return &m_positions;
    if (typeId == m_contracts.typeId) return &m_contracts;
    return nullptr;
}

// Types that no kept walk reads: the two summed ones, the statistics a quote revalues and the
// funds record itself.
bool FundsSums::readsPricesOnly(int typeId) {
    return typeId == CPositionDetail::TYPE_ID || typeId == CStkCompacts::TYPE_ID ||
           typeId == CPositionStatics::TYPE_ID || typeId == CAccountDetail::TYPE_ID || typeId == QUOTED;
}

// The slot of a filed key, made on its first filing; null when the table does not hold the key.
FundsSums::Slot* FundsSums::slotOf(Kind& k, const std::string& key) {
    const size_t hash = hashOf(key);
    if (Slot* s = k.slots.find(key, hash)) return s;
    const RecordTable::RecordMap& records = m_table.map(k.typeId);
    const auto filed = records.find(key);
    if (filed == records.end()) return nullptr;
    Slot* s = k.pool.take();
    *s = Slot();
    s->key = &filed->first;
    s->hash = hash;
    k.slots.insert(s);
    return s;
}

void FundsSums::markDirty(Kind& k, Slot& s) {
    if (s.dirty) return;
    s.dirty = true;
    k.dirty.push_back(&s);
}

// Under the instrument the slot's record holds now (`fields`); not indexed without fields.
void FundsSums::index(Kind& k, Slot& s, const InstrumentFields* fields, bool inKeyOrder) {
    if (!fields) {
        unindex(k, s);
        return;
    }
    if (s.instrument) {
        if (s.shortKey.kept ? s.shortKey.same(*fields->first, *fields->second)
                            : s.instrument->first == *fields->first && s.instrument->second == *fields->second)
            return;
        unindex(k, s);
    }
    auto entry = k.keysOf.try_emplace(InstrumentKey(*fields->first, *fields->second)).first;
    std::vector<Slot*>& slots = entry->second;
    if (inKeyOrder || slots.empty() || ByKey()(slots.back(), &s))
        slots.push_back(&s);
    else
        slots.insert(std::lower_bound(slots.begin(), slots.end(), &s, ByKey()), &s);
    s.instrument = &entry->first;
    s.shortKey.keep(entry->first);
}

void FundsSums::unindex(Kind& k, Slot& s) {
    if (!s.instrument) return;
    auto entry = k.keysOf.find(*s.instrument);
    s.instrument = nullptr;
    s.shortKey.kept = false;
    if (entry == k.keysOf.end()) return;
    std::vector<Slot*>& slots = entry->second;
    slots.erase(std::remove(slots.begin(), slots.end(), &s), slots.end());
    if (slots.empty()) k.keysOf.erase(entry);
}

void FundsSums::markInstrument(Kind& k, const std::string& market, const std::string& code) {
    if (!k.built) return;
    auto mark = [&](const std::string& m) {
        auto keys = k.keysOf.find(InstrumentKey(m, code));
        if (keys == k.keysOf.end()) return;
        for (Slot* s : keys->second) markDirty(k, *s);
    };
    mark(market);
    if (const char* other = otherMarketSpelling(market)) mark(other);
}

void FundsSums::add(Kind& k, const Reading& r, int sign) {
    for (int i = 0; i < WIDTH; ++i) {
        const double v = r.figures[i];
        if (v == 0.0) continue;
        if (sign > 0)
            k.sums[i].add(v);
        else
            k.sums[i].remove(v);
    }
}

// Reads every record afresh. The pool, the key table and the instrument index keep their room
// from the last build, so a build of as many records allocates nothing per record.
void FundsSums::rebuild(Kind& k) {
    const RecordTable::RecordMap& records = m_table.map(k.typeId);
    k.dirty.clear();
    k.apart.clear();
    k.marked.clear();
    k.counted = 0;
    k.sums.assign(WIDTH, utils::ExactSum());
    for (auto& instrument : k.keysOf) instrument.second.clear();
    k.slots.reset(records.size());
    k.pool.reset(records.size());
    // Records of one instrument mostly follow each other in key order: one look-up per run.
    std::vector<Slot*>* run = nullptr;
    const InstrumentKey* runKey = nullptr;
    for (const auto& entry : records) {
        Slot& slot = *k.pool.take();
        slot.key = &entry.first;
        slot.hash = hashOf(entry.first);
        slot.record = entry.second;
        slot.dirty = false;
        slot.instrument = nullptr;
        k.slots.insert(&slot);
        Fields fields;
        if (!fieldsOf(k.typeId, entry.second.get(), fields)) {
            slot.counted = false;
            continue;
        }
        if (!run || runKey->first != *fields.first || runKey->second != *fields.second) {
            auto instrument = k.keysOf.try_emplace(InstrumentKey(*fields.first, *fields.second)).first;
            run = &instrument->second;
            runKey = &instrument->first;
        }
        run->push_back(&slot);
        slot.instrument = runKey;
        slot.shortKey.keep(*runKey);
        readInto(k, slot, *entry.second);
    }
    for (auto it = k.keysOf.begin(); it != k.keysOf.end();)
        it = it->second.empty() ? k.keysOf.erase(it) : std::next(it);
    ++k.shapes;
    k.built = true;
    k.stale = false;
}

// Reads the slot's record afresh into sums that do not hold it.
void FundsSums::readInto(Kind& k, Slot& s, const IData& record) {
    Reading& r = s.reading;
    std::memset(&r, 0, sizeof r);
    k.reader(m_account, record, r);
    add(k, r, 1);
    s.counted = true;
    ++k.counted;
    if (r.apart) k.apart.insert(*s.key);
    if (r.marked) k.marked.insert(*s.key);
}

// Every filed record read again in place of a rebuild: the slots follow every filing and
// removal, so the key table, the pool and the instrument runs are current and only the readings
// are taken again. The sums hold what every counted slot added, so a record that reads as it
// read before is left as it stands: only a changed reading is taken out and added again (exact
// sums restore their bits). The slots are walked in pool order, not key order (exact sums and
// the sets do not depend on it); the records a few slots ahead are fetched early, as they lie
// anywhere on the heap.
void FundsSums::reread(Kind& k) {
    // Whether a record came, went or changed its shape: only then do the shapes move.
    bool moved = false;
    for (Slot* s : k.dirty) {
        s->dirty = false;
        if (s->key) continue;
        if (s->counted) add(k, s->reading, -1);
        moved = moved || s->counted;
        k.pool.give(s);
    }
    k.dirty.clear();
    k.apart.clear();
    k.marked.clear();
    k.counted = 0;
    const bool positions = k.typeId == CPositionDetail::TYPE_ID;
    k.pool.forEachTaken([&](Slot& s, const Slot* next) {
        if (next) {
            if (k.reads)
                prefetchLines(next->record.get(), k.linesAt);
            else if (positions)
                prefetchRecord<CPositionDetail>(next->record.get());
            else
                prefetchRecord<CStkCompacts>(next->record.get());
            // The instrument it is indexed under (both texts) is compared with the record's.
            if (next->instrument && !next->shortKey.kept) {
                __builtin_prefetch(&next->instrument->first);
                __builtin_prefetch(&next->instrument->second);
            }
        }
        Fields fields;
        if (!fieldsOf(k.typeId, s.record.get(), fields)) {
            if (s.counted) add(k, s.reading, -1);
            moved = moved || s.counted;
            s.counted = false;
            unindex(k, s);
            return;
        }
        index(k, s, &fields);
        Reading r;
        std::memset(&r, 0, sizeof r);
        k.reader(m_account, *s.record, r);
        if (!s.counted || !sameReading(s.reading, r)) {
            moved = moved || !s.counted || s.reading.shape != r.shape || s.reading.apart != r.apart;
            if (s.counted) add(k, s.reading, -1);
            s.reading = r;
            add(k, r, 1);
            s.counted = true;
        }
        ++k.counted;
        if (r.apart) k.apart.insert(*s.key);
        if (r.marked) k.marked.insert(*s.key);
    });
    if (moved) ++k.shapes;
    k.stale = false;
}

// Reads the slot's record again: takes out what it added before and adds what it adds now. A
// removed record's slot (no record, no key) is only taken out: it left the sets at its removal.
void FundsSums::refresh(Kind& k, Slot& s) {
    Fields fields;
    const bool counts = fieldsOf(k.typeId, s.record.get(), fields);
    if (s.counted) add(k, s.reading, -1);
    if (!counts) {
        if (s.counted) {
            s.counted = false;
            --k.counted;
            ++k.shapes;
        }
        if (s.key) {
            k.apart.erase(*s.key);
            k.marked.erase(*s.key);
        }
        unindex(k, s);
        return;
    }
    Reading r;
    std::memset(&r, 0, sizeof r);
    k.reader(m_account, *s.record, r);
    if (!s.counted) {
        s.counted = true;
        ++k.counted;
        ++k.shapes;
    } else if (s.reading.shape != r.shape || s.reading.apart != r.apart) {
        ++k.shapes;
    }
    s.reading = r;
    add(k, r, 1);
    if (r.apart)
        k.apart.insert(*s.key);
    else
        k.apart.erase(*s.key);
    if (r.marked)
        k.marked.insert(*s.key);
    else
        k.marked.erase(*s.key);
    index(k, s, &fields);
}

void FundsSums::bringUp(Kind& k, Reader reader, uint64_t context) {
    if (!k.built || m_table.isOpen(k.typeId)) {
        k.reader = reader;
        k.context = context;
        rebuild(k);
        return;
    }
    if (k.stale || k.reader != reader || k.context != context) {
        k.reader = reader;
        k.context = context;
        reread(k);
        return;
    }
    if (k.dirty.empty()) return;
    std::vector<Slot*> dirty;
    dirty.swap(k.dirty);
    for (Slot* s : dirty) {
        s->dirty = false;
        refresh(k, *s);
    }
    // Slots of removed records (no key any more) go once they are taken out.
    for (Slot* s : dirty)
        if (!s->key) k.pool.give(s);
    // The vector's room serves the next round.
    dirty.clear();
    if (k.dirty.empty()) k.dirty.swap(dirty);
}

void FundsSums::totals(int typeId, Reader reader, uint64_t context, double (&out)[WIDTH],
                       const std::set<std::string>** apart, const ReadOffsets* reads) {
    Kind* k = kindOf(typeId);
    if (!k || !reader) {
        for (double& v : out) v = 0.0;
        if (apart) *apart = nullptr;
        return;
    }
    if (reads && reads->empty()) reads = nullptr;
    if (reads != k->reads) {
        k->reads = reads;
        k->linesAt = reads ? linesOf(*reads) : std::vector<std::vector<uint16_t>>();
    }
    bringUp(*k, reader, context);
    for (int i = 0; i < WIDTH; ++i) out[i] = k->sums[i].value();
    if (apart) *apart = &k->apart;
}

const std::string* FundsSums::lastMarked(int typeId) {
    Kind* k = kindOf(typeId);
    if (!k || !k->built || k->stale || k->marked.empty()) return nullptr;
    return &*k->marked.rbegin();
}

// The total less what the records after the key add: a walk over those records only.
double FundsSums::totalThrough(int typeId, const std::string& key, int figure) {
    Kind* k = kindOf(typeId);
    if (!k || !k->built || k->stale || figure < 0 || figure >= WIDTH) return 0.0;
    utils::ExactSum sum = k->sums[figure];
    const RecordTable::RecordMap& records = m_table.map(typeId);
    for (auto it = records.upper_bound(key); it != records.end(); ++it) {
        const Slot* slot = k->slots.find(it->first, hashOf(it->first));
        if (!slot || !slot->counted) continue;
        const double v = slot->reading.figures[figure];
        if (v != 0.0) sum.remove(v);
    }
    return sum.value();
}

void FundsSums::find(int typeId, const std::string& market, const std::string& code, std::vector<IDataPtr>& out) {
    Kind* k = kindOf(typeId);
    if (!k) return;
    if (!k->built || k->stale || m_table.isOpen(typeId)) {
        // Not read yet (or changed in place since): the instrument index comes from a walk of the map.
        for (const auto& entry : m_table.map(typeId)) {
            Fields fields;
            if (fieldsOf(typeId, entry.second.get(), fields) && *fields.second == code &&
                isSameMarket(*fields.first, market))
                out.push_back(entry.second);
        }
        return;
    }
    std::vector<Slot*> found;
    auto collect = [&](const std::string& m) {
        auto keys = k->keysOf.find(InstrumentKey(m, code));
        if (keys != k->keysOf.end()) found.insert(found.end(), keys->second.begin(), keys->second.end());
    };
    collect(market);
    const size_t first = found.size();
    if (const char* other = otherMarketSpelling(market)) collect(other);
    if (first > 0 && found.size() > first) std::sort(found.begin(), found.end(), ByKey());
    for (Slot* s : found)
        if (s->record) out.push_back(s->record);
}

bool FundsSums::currentShapes(const Memo& m, uint64_t context) const {
    return m.valid && m.context == context && m_positions.built && m.shapes == m_positions.shapes;
}

bool FundsSums::current(const Memo& m, bool readsShapes, uint64_t context) const {
    return m.valid && m_openOthers == 0 && m.others == m_others && m.context == context &&
           (!readsShapes || (m_positions.built && m.shapes == m_positions.shapes));
}

void FundsSums::record(Memo& m, bool readsShapes, uint64_t context) const {
    m.valid = m_openOthers == 0;
    m.others = m_others;
    m.shapes = readsShapes ? m_positions.shapes : 0;
    m.context = context;
}

std::vector<FundsSums::KeptFee>& FundsSums::keptFees(const std::shared_ptr<const std::string>& accountKey) {
    if (m_keptFeesAt != m_feeFilings || m_keptFeesKey != accountKey || m_table.isOpen(CInstrumentFee::STORE_ID)) {
        m_keptFees.clear();
        m_keptFeesAt = m_feeFilings;
        m_keptFeesKey = accountKey;
    }
    return m_keptFees;
}

void FundsSums::feesMoved(int typeId) {
    if (typeId == CInstrumentFee::STORE_ID || typeId == ANY_TYPE) ++m_feeFilings;
}

void FundsSums::filed(int typeId, const std::string& key, const IData* /*previous*/, const IDataPtr& record) {
    feesMoved(typeId);
    if (Kind* k = kindOf(typeId)) {
        if (k->built) {
            if (Slot* s = slotOf(*k, key)) {
                s->record = record;
                markDirty(*k, *s);
                Fields fields;
                index(*k, *s, fieldsOf(typeId, record.get(), fields) ? &fields : nullptr);
            } else {
                k->built = false;
            }
        }
    } else if (typeId == CStkSubjects::TYPE_ID) {
        readAgain(m_positions);
        readAgain(m_contracts);
    }
    if (!readsPricesOnly(typeId)) otherChanged();
}

// The table has let go of the key's text already: the slot leaves the look-up and the sets now,
// and what it added goes at the next question.
void FundsSums::removed(int typeId, const std::string& key, const IDataPtr& record) {
    feesMoved(typeId);
    if (Kind* k = kindOf(typeId)) {
        if (k->built) {
            bool ambiguous = false;
            if (Slot* s = k->slots.takeRemoved(hashOf(key), record.get(), ambiguous)) {
                unindex(*k, *s);
                k->apart.erase(key);
                k->marked.erase(key);
                s->key = nullptr;
                s->record.reset();
                markDirty(*k, *s);
            } else if (ambiguous) {
                k->built = false;
            }
        }
    } else if (typeId == CStkSubjects::TYPE_ID) {
        readAgain(m_positions);
        readAgain(m_contracts);
    }
    if (!readsPricesOnly(typeId)) otherChanged();
}

void FundsSums::changedInPlace(int typeId, const std::string& market, const std::string& code) {
    const bool wholeType = market.empty() && code.empty();
    for (Kind* k : {&m_positions, &m_contracts}) {
        if (typeId != k->typeId && typeId != ANY_TYPE && typeId != QUOTED) continue;
        if (wholeType)
            readAgain(*k);
        else
            markInstrument(*k, market, code);
    }
    if (typeId == CStkSubjects::TYPE_ID || typeId == ANY_TYPE) {
        readAgain(m_positions);
        readAgain(m_contracts);
    }
    if (!readsPricesOnly(typeId)) otherChanged();
}

void FundsSums::rawOpened(int typeId) {
    feesMoved(typeId);
    for (Kind* k : {&m_positions, &m_contracts})
        if (typeId == k->typeId || typeId == ANY_TYPE) k->built = false;
    if (typeId == CStkSubjects::TYPE_ID) m_positions.built = m_contracts.built = false;
    if (!readsPricesOnly(typeId)) {
        ++m_openOthers;
        otherChanged();
    }
}

void FundsSums::rawClosed(int typeId) {
    feesMoved(typeId);
    for (Kind* k : {&m_positions, &m_contracts})
        if (typeId == k->typeId || typeId == ANY_TYPE) k->built = false;
    if (typeId == CStkSubjects::TYPE_ID) m_positions.built = m_contracts.built = false;
    if (!readsPricesOnly(typeId)) {
        if (m_openOthers > 0) --m_openOthers;
        otherChanged();
    }
}

void FundsSums::reset() {
    ++m_feeFilings;
    m_positions.built = m_contracts.built = false;
    otherChanged();
}

std::string FundsSums::verify() {
    for (Kind* k : {&m_positions, &m_contracts}) {
        if (!k->built || !k->reader) continue;
        bringUp(*k, k->reader, k->context);
        const std::string type = std::to_string(k->typeId);
        const RecordTable::RecordMap& records = m_table.map(k->typeId);
        if (k->slots.size() != records.size())
            return "funds sums of type " + type + ": " + std::to_string(k->slots.size()) + " keys held for " +
                   std::to_string(records.size()) + " records";
        for (const auto& entry : records) {
            const Slot* s = k->slots.find(entry.first, hashOf(entry.first));
            if (!s || s->record != entry.second) return "funds sums of type " + type + ": key " + entry.first + " not held";
        }
        std::vector<utils::ExactSum> kept = k->sums;
        const size_t keptSlots = k->counted;
        const std::set<std::string> keptApart = k->apart;
        const std::set<std::string> keptMarked = k->marked;
        const uint64_t shapes = k->shapes;
        rebuild(*k);
        k->shapes = shapes;
        if (keptSlots != k->counted)
            return "funds sums of type " + type + ": " + std::to_string(keptSlots) + " records read, " +
                   std::to_string(k->counted) + " held";
        if (keptApart != k->apart) return "funds sums of type " + type + ": the records set apart differ";
        if (keptMarked != k->marked) return "funds sums of type " + type + ": the records marked differ";
        for (int i = 0; i < WIDTH; ++i)
            if (!sameBits(kept[i].value(), k->sums[i].value()))
                return "funds sums of type " + type + ": figure " + std::to_string(i) + " is " +
                       std::to_string(kept[i].value()) + ", a fresh build gives " + std::to_string(k->sums[i].value());
    }
    return std::string();
}

}  // namespace zavodurez
