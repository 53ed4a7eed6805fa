#include "Dealcore/base/data/store/FundsSums.h"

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

void FundsSums::index(Kind& k, const std::string& key, const IData* record) {
    InstrumentKey instrument;
    if (!fieldsOf(k.typeId, record, instrument)) {
        unindex(k, key);
        return;
    }
    auto it = k.instrumentOf.find(key);
    if (it != k.instrumentOf.end()) {
        if (it->second == instrument) return;
        unindex(k, key);
    }
    k.instrumentOf[key] = instrument;
    k.keysOf[instrument].insert(key);
}

void FundsSums::unindex(Kind& k, const std::string& key) {
    auto it = k.instrumentOf.find(key);
    if (it == k.instrumentOf.end()) return;
    auto keys = k.keysOf.find(it->second);
    if (keys != k.keysOf.end()) {
        keys->second.erase(key);
        if (keys->second.empty()) k.keysOf.erase(keys);
    }
    k.instrumentOf.erase(it);
}

void FundsSums::markInstrument(Kind& k, const std::string& market, const std::string& code) {
    if (!k.built) return;
    auto mark = [&](const std::string& m) {
        auto keys = k.keysOf.find(InstrumentKey(m, code));
        if (keys != k.keysOf.end()) k.dirty.insert(keys->second.begin(), keys->second.end());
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
    k.instrumentOf.clear();
    k.keysOf.clear();
    k.sums.assign(WIDTH, utils::ExactSum());
    for (const auto& entry : m_table.map(k.typeId)) {
        const IData* record = entry.second.get();
        InstrumentKey instrument;
        if (!fieldsOf(k.typeId, record, instrument)) continue;
        Slot& slot = k.slots[entry.first];
        slot.instrument = instrument;
        k.instrumentOf[entry.first] = instrument;
        k.keysOf[instrument].insert(entry.first);
        Reading& r = slot.reading;
        std::memset(&r, 0, sizeof r);
        k.reader(m_account, *record, r);
        add(k, r, 1);
        if (r.apart) k.apart.insert(entry.first);
    }
    ++k.shapes;
    k.built = true;
}

void FundsSums::refresh(Kind& k, const std::string& key) {
    const IDataPtr record = m_table.find(k.typeId, key);
    InstrumentKey instrument;
    const bool counts = fieldsOf(k.typeId, record.get(), instrument);
    auto it = k.slots.find(key);
    if (it != k.slots.end()) add(k, it->second.reading, -1);
    if (!counts) {
        if (it != k.slots.end()) {
            k.slots.erase(it);
            ++k.shapes;
        }
        k.apart.erase(key);
        unindex(k, key);
        return;
    }
    Reading r;
    std::memset(&r, 0, sizeof r);
    k.reader(m_account, *record, r);
    if (it == k.slots.end()) {
        it = k.slots.emplace(key, Slot()).first;
        ++k.shapes;
    } else if (it->second.reading.shape != r.shape || it->second.reading.apart != r.apart) {
        ++k.shapes;
    }
    it->second.reading = r;
    it->second.instrument = instrument;
    add(k, r, 1);
    if (r.apart)
        k.apart.insert(key);
    else
        k.apart.erase(key);
    index(k, key, record.get());
}

void FundsSums::bringUp(Kind& k, Reader reader, uint64_t context) {
    if (!k.built || k.reader != reader || k.context != context || m_table.isOpen(k.typeId)) {
        k.reader = reader;
        k.context = context;
        rebuild(k);
        return;
    }
    for (const std::string& key : k.dirty) refresh(k, key);
    k.dirty.clear();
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
    std::set<std::string> keys;
    auto collect = [&](const std::string& m) {
        auto found = k->keysOf.find(InstrumentKey(m, code));
        if (found != k->keysOf.end()) keys.insert(found->second.begin(), found->second.end());
    };
    collect(market);
    if (const char* other = otherMarketSpelling(market)) collect(other);
    for (const std::string& key : keys)
        if (IDataPtr record = m_table.find(typeId, key)) out.push_back(record);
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
            k->dirty.insert(key);
            index(*k, key, record.get());
        }
    } else if (typeId == CStkSubjects::TYPE_ID) {
        m_positions.built = m_contracts.built = false;
    }
    if (!readsPricesOnly(typeId)) otherChanged();
}

void FundsSums::removed(int typeId, const std::string& key, const IDataPtr& /*record*/) {
    if (Kind* k = kindOf(typeId)) {
        if (k->built) {
            k->dirty.insert(key);
            unindex(*k, key);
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
        const size_t keptSlots = k->slots.size();
        const std::set<std::string> keptApart = k->apart;
        const uint64_t shapes = k->shapes;
        rebuild(*k);
        k->shapes = shapes;
        const std::string type = std::to_string(k->typeId);
        if (keptSlots != k->slots.size())
            return "funds sums of type " + type + ": " + std::to_string(keptSlots) + " records read, " +
                   std::to_string(k->slots.size()) + " held";
        if (keptApart != k->apart) return "funds sums of type " + type + ": the records set apart differ";
        for (int i = 0; i < WIDTH; ++i)
            if (!sameBits(kept[i].value(), k->sums[i].value()))
                return "funds sums of type " + type + ": figure " + std::to_string(i) + " is " +
                       std::to_string(kept[i].value()) + ", a fresh build gives " + std::to_string(k->sums[i].value());
    }
    return std::string();
}

}  // namespace zavodurez
