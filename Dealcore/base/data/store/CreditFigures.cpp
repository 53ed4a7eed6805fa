/*
 * Maintains one table of compact copies per record type, in step with the store's sequences. A
 * stored record overwrites its copy at once, while rebuilds and in-place changes only set flags;
 * the function of settles those flags and clears them when the copies are requested. The three
 * tables draw instrument ids from one shared map, so equal ids in different tables mean the same
 * market and code. The sequences are passed in by the caller and not kept.
 */
#include "Dealcore/base/data/store/CreditFigures.h"

#include <cstring>

#include "Dealcore/base/data/store/RecordTable.h"
#include "recstore/records/CPositionDetail.h"
#include "recstore/records/CStkCompacts.h"
#include "recstore/records/CStkSubjects.h"

namespace zavodurez {

// Taking the ids here keeps the record headers out of CreditFigures.h.
const int CreditFigures::Subject::TYPE_ID = CStkSubjects::TYPE_ID;
const int CreditFigures::Position::TYPE_ID = CPositionDetail::TYPE_ID;
const int CreditFigures::Contract::TYPE_ID = CStkCompacts::TYPE_ID;

// These specialisations lead the template code from a figure type to its table. They must stand
// before the first use that would instantiate table for the same type.
template <>
CreditFigures::Table<CreditFigures::Subject>& CreditFigures::table<CreditFigures::Subject>() {
    return m_subjects;
}
template <>
CreditFigures::Table<CreditFigures::Position>& CreditFigures::table<CreditFigures::Position>() {
    return m_positions;
}
template <>
CreditFigures::Table<CreditFigures::Contract>& CreditFigures::table<CreditFigures::Contract>() {
    return m_contracts;
}

// The line breaks keep neighbouring parts apart: platform 1 with broker 23 and platform 12 with
// broker 3 would otherwise run together into the same text.
std::string CreditFigures::accountText(int platformId, const std::string& brokerId, const std::string& accountId) {
    return std::to_string(platformId) + '\n' + brokerId + '\n' + accountId;
}

// A new pair gets the map's size before insertion, so ids run 0, 1, 2 without gaps and can index a
// vector. A known pair keeps its id, as emplace does not replace an entry.
int CreditFigures::instrumentOf(const std::string& market, const std::string& code) {
    return m_instruments.emplace(market + '\n' + code, static_cast<int>(m_instruments.size())).first->second;
}

// The cast is unchecked, so the record must really be of the subject class; the overloads below
// ask the same of their types. Each overload fills every member of its struct, which verify relies
// on.
void CreditFigures::read(const IData& record, Subject& f) {
    const CStkSubjects& s = static_cast<const CStkSubjects&>(record);
    f.instrument = instrumentOf(s.m_strExchangeID, s.m_strInstrumentID);
    f.account = m_accounts
                    .emplace(accountText(s.m_nPlatformId, s.m_strBrokerId, s.m_strAccountId),
                             static_cast<int>(m_accounts.size()))
                    .first->second;
    f.m_eFinStatus = s.m_eFinStatus;
    f.m_eAssureStatus = s.m_eAssureStatus;
    f.m_dAssureRatio = s.m_dAssureRatio;
}

void CreditFigures::read(const IData& record, Position& f) {
    const CPositionDetail& p = static_cast<const CPositionDetail&>(record);
    f.instrument = instrumentOf(p.m_strExchangeID, p.m_strInstrumentID);
    f.m_dInstrumentValue = p.m_dInstrumentValue;
}

void CreditFigures::read(const IData& record, Contract& f) {
    const CStkCompacts& c = static_cast<const CStkCompacts&>(record);
    f.instrument = instrumentOf(c.m_strExchangeID, c.m_strInstrumentID);
    f.m_eCompactStatus = c.m_eCompactStatus;
    f.m_eCompactType = c.m_eCompactType;
    f.m_nOpenTime = c.m_nOpenTime;
    f.m_nEntrustVol = c.m_nEntrustVol;
    f.m_nBusinessVol = c.m_nBusinessVol;
    f.m_nRepaidVol = c.m_nRepaidVol;
    f.m_nRealCompactVol = c.m_nRealCompactVol;
    f.m_dEntrustPrice = c.m_dEntrustPrice;
    f.m_dLastPrice = c.m_dLastPrice;
    f.m_dUsedBailBalance = c.m_dUsedBailBalance;
    f.m_dRealCompactBalance = c.m_dRealCompactBalance;
    f.m_dRealCompactInterest = c.m_dRealCompactInterest;
    f.m_dRealCompactFare = c.m_dRealCompactFare;
    f.m_dBusinessBalance = c.m_dBusinessBalance;
    f.m_dRepaidBalance = c.m_dRepaidBalance;
}

namespace {

bool same(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Compared member by member (doubles as bytes: an unset or not-a-number value equals itself).
bool sameFigures(const CreditFigures::Subject& a, const CreditFigures::Subject& b) {
    return a.instrument == b.instrument && a.account == b.account && a.m_eFinStatus == b.m_eFinStatus &&
           a.m_eAssureStatus == b.m_eAssureStatus && same(a.m_dAssureRatio, b.m_dAssureRatio);
}
bool sameFigures(const CreditFigures::Position& a, const CreditFigures::Position& b) {
    return a.instrument == b.instrument && same(a.m_dInstrumentValue, b.m_dInstrumentValue);
}
bool sameFigures(const CreditFigures::Contract& a, const CreditFigures::Contract& b) {
    return a.instrument == b.instrument && a.m_eCompactStatus == b.m_eCompactStatus &&
           a.m_eCompactType == b.m_eCompactType && a.m_nOpenTime == b.m_nOpenTime &&
           a.m_nEntrustVol == b.m_nEntrustVol && a.m_nBusinessVol == b.m_nBusinessVol &&
           a.m_nRepaidVol == b.m_nRepaidVol && a.m_nRealCompactVol == b.m_nRealCompactVol &&
           same(a.m_dEntrustPrice, b.m_dEntrustPrice) && same(a.m_dLastPrice, b.m_dLastPrice) &&
           same(a.m_dUsedBailBalance, b.m_dUsedBailBalance) && same(a.m_dRealCompactBalance, b.m_dRealCompactBalance) &&
           same(a.m_dRealCompactInterest, b.m_dRealCompactInterest) && same(a.m_dRealCompactFare, b.m_dRealCompactFare) &&
           same(a.m_dBusinessBalance, b.m_dBusinessBalance) && same(a.m_dRepaidBalance, b.m_dRepaidBalance);
}

const char* nameOf(const CreditFigures::Subject*) { return "subject"; }
const char* nameOf(const CreditFigures::Position*) { return "position"; }
const char* nameOf(const CreditFigures::Contract*) { return "contract"; }

// Overwrites one copy if the place exists, otherwise gives up the table for a full read. With 5
// copies, place 4 is written directly, while place 5 means the sequence has grown and clears
// built.
template <class Table, class Read>
void storeAt(Table& t, size_t place, Read read) {
    if (t.built && place < t.figures.size())
        read(t.figures[place]);
    else
        t.built = false;
}

}  // namespace

void CreditFigures::noteStored(int typeId, size_t place, const IData& record) {
    // Guards the unchecked casts in read: a record that reports another type than the one
    // announced is not copied.
    if (record.getBaseId() != typeId) return;
    if (typeId == Subject::TYPE_ID)
        storeAt(m_subjects, place, [&](Subject& f) { read(record, f); });
    else if (typeId == Position::TYPE_ID)
        storeAt(m_positions, place, [&](Position& f) { read(record, f); });
    else if (typeId == Contract::TYPE_ID)
        storeAt(m_contracts, place, [&](Contract& f) { read(record, f); });
}

// The copies stay in memory but no longer count; the next request overwrites them all.
void CreditFigures::noteRebuilt(int typeId) {
    if (typeId == Subject::TYPE_ID) m_subjects.built = false;
    if (typeId == Position::TYPE_ID) m_positions.built = false;
    if (typeId == Contract::TYPE_ID) m_contracts.built = false;
}

template <class F>
void CreditFigures::markStale(Table<F>& t, int instrument) {
    // The marks grow on demand and new slots start at 0: marking id 7 in an empty vector makes it
    // 8 long with only the last slot set.
    if (t.staleInstruments.size() <= static_cast<size_t>(instrument)) t.staleInstruments.resize(instrument + 1, 0);
    t.staleInstruments[instrument] = 1;
    t.anyStale = true;
}

template <class F>
void CreditFigures::noteChangedOf(Table<F>& t, int typeId, bool quoted, int instrument) {
    // A quote revalues positions and contracts; it leaves the subjects alone.
    const bool concerned = typeId == F::TYPE_ID || typeId == RecordNotices::ANY_TYPE ||
                           (typeId == RecordNotices::QUOTED && quoted);
    // A table not built needs no marks, since its next request reads every record.
    if (!concerned || !t.built) return;
    if (instrument == NO_ID)
        t.allStale = true;
    else
        markStale(t, instrument);
}

void CreditFigures::noteChanged(int typeId, const std::string& market, const std::string& code) {
    // NO_ID stands for all instruments here and is kept when market and code are both empty.
    int instrument = NO_ID;
    if (!market.empty() || !code.empty()) {
        auto it = m_instruments.find(market + '\n' + code);
        // No copy holds an instrument never read.
        if (it == m_instruments.end()) return;
        instrument = it->second;
    }
    // Passing false is what keeps a quote from marking the subjects; the other two tables pass
    // true.
    noteChangedOf(m_subjects, typeId, false, instrument);
    noteChangedOf(m_positions, typeId, true, instrument);
    noteChangedOf(m_contracts, typeId, true, instrument);
}

// Returns the table's own vector, not a copy, so later notices and requests change what the caller
// sees. The records must be the current sequence of F's type.
template <class F>
const std::vector<F>& CreditFigures::of(const Sequence& records) {
    Table<F>& t = table<F>();
    const size_t n = records.size();
    if (!t.built || t.allStale) {
        t.figures.resize(n);
        for (size_t i = 0; i < n; ++i) read(*records[i], t.figures[i]);
        t.built = true;
    } else if (t.anyStale) {
        // This branch does not resize: it relies on there being one copy per record, so a sequence
        // that changes length must have been announced through noteRebuilt or a noteStored beyond
        // the end.
        const std::vector<char>& stale = t.staleInstruments;
        for (size_t i = 0; i < n; ++i) {
            F& f = t.figures[i];
            const size_t instrument = static_cast<size_t>(f.instrument);
            // Ids above the highest marked one lie outside the vector and are not stale, hence the
            // bounds test.
            if (instrument < stale.size() && stale[instrument]) read(*records[i], f);
        }
    }
    // Cleared after either branch, because a full read also covers the instruments marked one by
    // one.
    t.allStale = t.anyStale = false;
    t.staleInstruments.clear();
    return t.figures;
}

// Goes through of first, so changes still waiting to be read are not reported; what remains is a
// copy whose change was not announced.
template <class F>
std::string CreditFigures::verify(const Sequence& records) {
    Table<F>& t = table<F>();
    if (!t.built) return std::string();
    const std::vector<F>& figures = of<F>(records);
    if (figures.size() != records.size())
        return std::string("credit figures of the ") + nameOf(static_cast<const F*>(nullptr)) + "s: " +
               std::to_string(figures.size()) + " copies of " + std::to_string(records.size()) + " records";
    for (size_t i = 0; i < records.size(); ++i) {
        F fresh;
        // The fresh read draws ids from the same maps as the copies, so an unchanged record gets
        // equal ids.
        read(*records[i], fresh);
        if (!sameFigures(fresh, figures[i]))
            return std::string("credit figures of the ") + nameOf(static_cast<const F*>(nullptr)) + "s: the copy of " +
                   records[i]->getKey() + " is stale";
    }
    return std::string();
}

// The template bodies are in this source file, so other sources can link only to the types
// instantiated here. A further figure type needs its own lines here, besides its table, read,
// sameFigures and nameOf.
template const std::vector<CreditFigures::Subject>& CreditFigures::of<CreditFigures::Subject>(const Sequence&);
template const std::vector<CreditFigures::Position>& CreditFigures::of<CreditFigures::Position>(const Sequence&);
template const std::vector<CreditFigures::Contract>& CreditFigures::of<CreditFigures::Contract>(const Sequence&);
template std::string CreditFigures::verify<CreditFigures::Subject>(const Sequence&);
template std::string CreditFigures::verify<CreditFigures::Position>(const Sequence&);
template std::string CreditFigures::verify<CreditFigures::Contract>(const Sequence&);

}  // namespace zavodurez
