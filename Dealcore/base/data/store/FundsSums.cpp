#include "Dealcore/base/data/store/FundsSums.h"

#include <algorithm>
#include <cstring>

#include "Dealcore/base/data/rules/MarketPredicates.h"
#include "recstore/records/CAccountDetail.h"
#include "recstore/records/CPositionDetail.h"
#include "recstore/records/CPositionStatics.h"
#include "recstore/records/CStkCompacts.h"
#include "recstore/records/CStkSubjects.h"

namespace zavodurez {

namespace {

bool fieldsOf(int typeId, const IData* record, FundsSums::InstrumentKey& out) {
    if (!record) return false;
    if (typeId == CPositionDetail::TYPE_ID) {
        const CPositionDetail* p = dynamic_cast<const CPositionDetail*>(record);
        if (!p) return false;
        out = FundsSums::InstrumentKey(p->m_strExchangeID, p->m_strInstrumentID);
        return true;
    }
    const CStkCompacts* c = dynamic_cast<const CStkCompacts*>(record);
    if (!c) return false;
    out = FundsSums::InstrumentKey(c->m_strExchangeID, c->m_strInstrumentID);
    return true;
}

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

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

FundsSums::Slot& FundsSums::slotOf(Kind& k, const std::string& key) {
    auto it = k.slots.find(key);
    if (it == k.slots.end()) {
        it = k.slots.emplace(key, Slot()).first;
        it->second.key = &it->first;
    }
    return it->second;
}

void FundsSums::markDirty(Kind& k, Slot& s) {
    if (s.dirty) return;
    s.dirty = true;
    k.dirty.push_back(&s);
}

// Under the instrument the slot's record holds now; a record of another class is not indexed.
void FundsSums::index(Kind& k, Slot& s) {
    InstrumentKey instrument;
    if (!fieldsOf(k.typeId, s.record.get(), instrument)) {
        unindex(k, s);
        return;
    }
    if (s.indexed) {
        if (s.instrument == instrument) return;
        unindex(k, s);
    }
    s.instrument = instrument;
    s.indexed = true;
    k.keysOf[instrument].insert(&s);
}

void FundsSums::unindex(Kind& k, Slot& s) {
    if (!s.indexed) return;
    auto keys = k.keysOf.find(s.instrument);
    if (keys != k.keysOf.end()) {
        keys->second.erase(&s);
        if (keys->second.empty()) k.keysOf.erase(keys);
    }
    s.indexed = false;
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

void FundsSums::rebuild(Kind& k) {
    k.slots.clear();
    k.dirty.clear();
    k.apart.clear();
    k.marked.clear();
    k.keysOf.clear();
    k.counted = 0;
    k.sums.assign(WIDTH, utils::ExactSum());
    const RecordTable::RecordMap& records = m_table.map(k.typeId);
    k.slots.reserve(records.size());
    for (const auto& entry : records) {
        Slot& slot = slotOf(k, entry.first);
        slot.record = entry.second;
        InstrumentKey instrument;
        if (!fieldsOf(k.typeId, entry.second.get(), instrument)) continue;
        index(k, slot);
        Reading& r = slot.reading;
        std::memset(&r, 0, sizeof r);
        k.reader(m_account, *entry.second, r);
        add(k, r, 1);
        slot.counted = true;
        ++k.counted;
        if (r.apart) k.apart.insert(entry.first);
        if (r.marked) k.marked.insert(entry.first);
    }
    ++k.shapes;
    k.built = true;
}

// Reads the slot's record again: takes out what it added before and adds what it adds now.
void FundsSums::refresh(Kind& k, Slot& s) {
    InstrumentKey instrument;
    const bool counts = fieldsOf(k.typeId, s.record.get(), instrument);
    if (s.counted) add(k, s.reading, -1);
    if (!counts) {
        if (s.counted) {
            s.counted = false;
            --k.counted;
            ++k.shapes;
        }
        k.apart.erase(*s.key);
        k.marked.erase(*s.key);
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
    index(k, s);
}

void FundsSums::bringUp(Kind& k, Reader reader, uint64_t context) {
    if (!k.built || k.reader != reader || k.context != context || m_table.isOpen(k.typeId)) {
        k.reader = reader;
        k.context = context;
        rebuild(k);
        return;
    }
    if (k.dirty.empty()) return;
    std::vector<Slot*> dirty;
    dirty.swap(k.dirty);
    for (Slot* s : dirty) {
        s->dirty = false;
        refresh(k, *s);
    }
    // Slots of removed records go once they are taken out.
    for (Slot* s : dirty)
        if (!s->record) k.slots.erase(*s->key);
}

void FundsSums::totals(int typeId, Reader reader, uint64_t context, double (&out)[WIDTH],
                       const std::set<std::string>** apart) {
    Kind* k = kindOf(typeId);
    if (!k || !reader) {
        for (double& v : out) v = 0.0;
        if (apart) *apart = nullptr;
        return;
    }
    bringUp(*k, reader, context);
    for (int i = 0; i < WIDTH; ++i) out[i] = k->sums[i].value();
    if (apart) *apart = &k->apart;
}

const std::string* FundsSums::lastMarked(int typeId) {
    Kind* k = kindOf(typeId);
    if (!k || !k->built || k->marked.empty()) return nullptr;
    return &*k->marked.rbegin();
}

// The total less what the records after the key add: a walk over those records only.
double FundsSums::totalThrough(int typeId, const std::string& key, int figure) {
    Kind* k = kindOf(typeId);
    if (!k || !k->built || figure < 0 || figure >= WIDTH) return 0.0;
    utils::ExactSum sum = k->sums[figure];
    const RecordTable::RecordMap& records = m_table.map(typeId);
    for (auto it = records.upper_bound(key); it != records.end(); ++it) {
        auto slot = k->slots.find(it->first);
        if (slot == k->slots.end() || !slot->second.counted) continue;
        const double v = slot->second.reading.figures[figure];
        if (v != 0.0) sum.remove(v);
    }
    return sum.value();
}

void FundsSums::find(int typeId, const std::string& market, const std::string& code, std::vector<IDataPtr>& out) {
    Kind* k = kindOf(typeId);
    if (!k) return;
    if (!k->built || m_table.isOpen(typeId)) {
        // Not read yet: the instrument index comes from a walk of the map.
        for (const auto& entry : m_table.map(typeId)) {
            InstrumentKey instrument;
            if (fieldsOf(typeId, entry.second.get(), instrument) && isSameMarket(instrument.first, market) &&
                instrument.second == code)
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

void FundsSums::filed(int typeId, const std::string& key, const IData* /*previous*/, const IDataPtr& record) {
    if (Kind* k = kindOf(typeId)) {
        if (k->built) {
            Slot& s = slotOf(*k, key);
            s.record = record;
            markDirty(*k, s);
            index(*k, s);
        }
    } else if (typeId == CStkSubjects::TYPE_ID) {
        m_positions.built = m_contracts.built = false;
    }
    if (!readsPricesOnly(typeId)) otherChanged();
}

void FundsSums::removed(int typeId, const std::string& key, const IDataPtr& /*record*/) {
    if (Kind* k = kindOf(typeId)) {
        if (k->built) {
            auto it = k->slots.find(key);
            if (it != k->slots.end()) {
                it->second.record.reset();
                unindex(*k, it->second);
                markDirty(*k, it->second);
            }
        }
    } else if (typeId == CStkSubjects::TYPE_ID) {
        m_positions.built = m_contracts.built = false;
    }
    if (!readsPricesOnly(typeId)) otherChanged();
}

void FundsSums::changedInPlace(int typeId, const std::string& market, const std::string& code) {
    const bool wholeType = market.empty() && code.empty();
    for (Kind* k : {&m_positions, &m_contracts}) {
        if (typeId != k->typeId && typeId != ANY_TYPE && typeId != QUOTED) continue;
        if (wholeType)
            k->built = false;
        else
            markInstrument(*k, market, code);
    }
    if (typeId == CStkSubjects::TYPE_ID || typeId == ANY_TYPE) m_positions.built = m_contracts.built = false;
    if (!readsPricesOnly(typeId)) otherChanged();
}

void FundsSums::rawOpened(int typeId) {
    for (Kind* k : {&m_positions, &m_contracts})
        if (typeId == k->typeId || typeId == ANY_TYPE) k->built = false;
    if (typeId == CStkSubjects::TYPE_ID) m_positions.built = m_contracts.built = false;
    if (!readsPricesOnly(typeId)) {
        ++m_openOthers;
        otherChanged();
    }
}

void FundsSums::rawClosed(int typeId) {
    for (Kind* k : {&m_positions, &m_contracts})
        if (typeId == k->typeId || typeId == ANY_TYPE) k->built = false;
    if (typeId == CStkSubjects::TYPE_ID) m_positions.built = m_contracts.built = false;
    if (!readsPricesOnly(typeId)) {
        if (m_openOthers > 0) --m_openOthers;
        otherChanged();
    }
}

void FundsSums::reset() {
    m_positions.built = m_contracts.built = false;
    otherChanged();
}

std::string FundsSums::verify() {
    for (Kind* k : {&m_positions, &m_contracts}) {
        if (!k->built || !k->reader) continue;
        bringUp(*k, k->reader, k->context);
        std::vector<utils::ExactSum> kept = k->sums;
        const size_t keptSlots = k->counted;
        const std::set<std::string> keptApart = k->apart;
        const std::set<std::string> keptMarked = k->marked;
        const uint64_t shapes = k->shapes;
        rebuild(*k);
        k->shapes = shapes;
        const std::string type = std::to_string(k->typeId);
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
