#include "Dealcore/base/data/store/CreditFigures.h"

#include <cstring>

#include "recstore/records/CPositionDetail.h"
#include "recstore/records/CStkCompacts.h"
#include "recstore/records/CStkSubjects.h"

namespace zavodurez {

const int CreditFigures::Subject::TYPE_ID = CStkSubjects::TYPE_ID;
const int CreditFigures::Position::TYPE_ID = CPositionDetail::TYPE_ID;
const int CreditFigures::Contract::TYPE_ID = CStkCompacts::TYPE_ID;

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

std::string CreditFigures::accountText(int platformId, const std::string& brokerId, const std::string& accountId) {
    return std::to_string(platformId) + '\n' + brokerId + '\n' + accountId;
}

int CreditFigures::instrumentOf(const std::string& market, const std::string& code) {
    return m_instruments.emplace(market + '\n' + code, static_cast<int>(m_instruments.size())).first->second;
}

int CreditFigures::findAccount(int platformId, const std::string& brokerId, const std::string& accountId) const {
    auto it = m_accounts.find(accountText(platformId, brokerId, accountId));
    return it == m_accounts.end() ? NO_ID : it->second;
}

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

// Members read at every request, so that a record changed there in place and never told is
// read again whole: a contract's status and the figures filed next to it (one or two cache
// lines of the record), a position's value. The store's lines are asked for a few records ahead.
const size_t CHECK_AHEAD = 16;

void prefetchChecked(const IData& record, const CreditFigures::Subject*) { (void)record; }
bool checkedDiffer(const IData&, const CreditFigures::Subject&) { return false; }

void prefetchChecked(const IData& record, const CreditFigures::Position*) {
    __builtin_prefetch(&static_cast<const CPositionDetail&>(record).m_dInstrumentValue, 0, 3);
}
bool checkedDiffer(const IData& record, const CreditFigures::Position& f) {
    const double now = static_cast<const CPositionDetail&>(record).m_dInstrumentValue;
    // Compared as bytes: an unset or not-a-number value equals itself.
    return std::memcmp(&now, &f.m_dInstrumentValue, sizeof now) != 0;
}

void prefetchChecked(const IData& record, const CreditFigures::Contract*) {
    const CStkCompacts& c = static_cast<const CStkCompacts&>(record);
    __builtin_prefetch(&c.m_eCompactStatus, 0, 3);
    __builtin_prefetch(&c.m_dLastPrice, 0, 3);
}
bool same(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool checkedDiffer(const IData& record, const CreditFigures::Contract& f) {
    const CStkCompacts& c = static_cast<const CStkCompacts&>(record);
    return c.m_eCompactStatus != f.m_eCompactStatus || c.m_eCompactType != f.m_eCompactType ||
           c.m_nEntrustVol != f.m_nEntrustVol || c.m_nBusinessVol != f.m_nBusinessVol ||
           c.m_nRealCompactVol != f.m_nRealCompactVol || !same(c.m_dEntrustPrice, f.m_dEntrustPrice) ||
           !same(c.m_dBusinessBalance, f.m_dBusinessBalance) ||
           !same(c.m_dRealCompactBalance, f.m_dRealCompactBalance) || !same(c.m_dLastPrice, f.m_dLastPrice);
}

template <class Table, class Read>
void storeAt(Table& t, size_t place, uint64_t build, Read read) {
    if (t.built && t.build == build && place < t.figures.size())
        read(t.figures[place]);
    else
        t.built = false;
}

}  // namespace

void CreditFigures::noteStored(int typeId, size_t place, uint64_t build, const IData& record) {
    if (record.getBaseId() != typeId) return;
    if (typeId == Subject::TYPE_ID)
        storeAt(m_subjects, place, build, [&](Subject& f) { read(record, f); });
    else if (typeId == Position::TYPE_ID)
        storeAt(m_positions, place, build, [&](Position& f) { read(record, f); });
    else if (typeId == Contract::TYPE_ID)
        storeAt(m_contracts, place, build, [&](Contract& f) { read(record, f); });
}

void CreditFigures::noteChanged(int typeId) {
    if (typeId == Subject::TYPE_ID) m_subjects.allStale = true;
    if (typeId == Position::TYPE_ID) m_positions.allStale = true;
    if (typeId == Contract::TYPE_ID) m_contracts.allStale = true;
}

template <class F>
void CreditFigures::markStale(Table<F>& t, int instrument) {
    if (t.staleInstruments.size() <= static_cast<size_t>(instrument)) t.staleInstruments.resize(instrument + 1, 0);
    t.staleInstruments[instrument] = 1;
    t.anyStale = true;
}

void CreditFigures::noteChanged(int typeId, const std::string& market, const std::string& code) {
    auto it = m_instruments.find(market + '\n' + code);
    // No copy holds an instrument never read.
    if (it == m_instruments.end()) return;
    if (typeId == Subject::TYPE_ID) markStale(m_subjects, it->second);
    if (typeId == Position::TYPE_ID) markStale(m_positions, it->second);
    if (typeId == Contract::TYPE_ID) markStale(m_contracts, it->second);
}

template <class F>
const std::vector<F>& CreditFigures::of(const Sequence& records, uint64_t build) {
    Table<F>& t = table<F>();
    const size_t n = records.size();
    if (!t.built || t.build != build || t.allStale || t.figures.size() != n) {
        t.figures.resize(n);
        for (size_t i = 0; i < n; ++i) read(*records[i], t.figures[i]);
        t.built = true;
        t.build = build;
    } else {
        const std::vector<char>& stale = t.staleInstruments;
        for (size_t i = 0; i < n; ++i) {
            if (i + CHECK_AHEAD < n) prefetchChecked(*records[i + CHECK_AHEAD], static_cast<const F*>(nullptr));
            F& f = t.figures[i];
            const size_t instrument = static_cast<size_t>(f.instrument);
            if ((instrument < stale.size() && stale[instrument]) || checkedDiffer(*records[i], f)) read(*records[i], f);
        }
    }
    t.allStale = t.anyStale = false;
    t.staleInstruments.clear();
    return t.figures;
}

template const std::vector<CreditFigures::Subject>& CreditFigures::of<CreditFigures::Subject>(const Sequence&,
                                                                                              uint64_t);
template const std::vector<CreditFigures::Position>& CreditFigures::of<CreditFigures::Position>(const Sequence&,
                                                                                                uint64_t);
template const std::vector<CreditFigures::Contract>& CreditFigures::of<CreditFigures::Contract>(const Sequence&,
                                                                                                uint64_t);

}  // namespace zavodurez
