#pragma once
// CreditFigures: the members of the subjects, positions and contracts that the credit figures
// and the repayment order read, copied into small structs that stand place by place beside the
// store's record sequences (key order). A walk over them reads a few contiguous bytes per record
// instead of the records' scattered cache lines. Markets and codes are held as instrument ids
// (and a subject's platform, broker and account as an account id), drawn the first time a pair
// is read and kept for the life of the store, so that a position or contract finds its subject
// by index.
//
// A copy is read again after every change of its record, as the sequences pass on the store's
// notices: a record filed at its place (noteStored) is read at once; a sequence rebuilt
// (noteRebuilt) is read again whole at the next request; records told as changed in place
// (noteChanged: of an instrument, of a whole type, or those a quote revalues) are read again at
// the next request.
// Not thread-safe: the store calls it under its own lock.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "recstore/IData.h"

namespace zavodurez {

class CreditFigures {
public:
    typedef std::vector<IDataPtr> Sequence;
    static const int NO_ID = -1;

    struct Subject {
        static const int TYPE_ID;
        int instrument;
        int account;
        int m_eFinStatus;
        int m_eAssureStatus;
        double m_dAssureRatio;
    };
    struct Position {
        static const int TYPE_ID;
        int instrument;
        double m_dInstrumentValue;
    };
    struct Contract {
        static const int TYPE_ID;
        int instrument;
        int m_eCompactStatus;
        int m_eCompactType;
        int m_nOpenTime;
        int m_nEntrustVol;
        int m_nBusinessVol;
        int m_nRepaidVol;
        int m_nRealCompactVol;
        double m_dEntrustPrice;
        double m_dLastPrice;
        double m_dUsedBailBalance;
        double m_dRealCompactBalance;
        double m_dRealCompactInterest;
        double m_dRealCompactFare;
        double m_dBusinessBalance;
        double m_dRepaidBalance;
    };

    // `record` now stands at `place` of its type's sequence.
    void noteStored(int typeId, size_t place, const IData& record);
    // The type's sequence was rebuilt (or let go).
    void noteRebuilt(int typeId);
    // Records of the type (RecordNotices::ANY_TYPE, QUOTED) were changed in place: those of the
    // instrument, or all when market and code are empty.
    void noteChanged(int typeId, const std::string& market, const std::string& code);

    // The copies of `records` (the store's sequence of F's type), place by place.
    template <class F>
    const std::vector<F>& of(const Sequence& records);
    // The first copy of `records` that differs from a fresh read, as a text; empty when none
    // does or the copies are not built.
    template <class F>
    std::string verify(const Sequence& records);

private:
    template <class F>
    struct Table {
        bool built = false;
        bool allStale = false;
        bool anyStale = false;
        std::vector<char> staleInstruments;  // by instrument id
        std::vector<F> figures;
    };

    void read(const IData& record, Subject& f);
    void read(const IData& record, Position& f);
    void read(const IData& record, Contract& f);
    template <class F>
    Table<F>& table();
    template <class F>
    void markStale(Table<F>& t, int instrument);
    template <class F>
    void noteChangedOf(Table<F>& t, int typeId, bool quoted, int instrument);
    int instrumentOf(const std::string& market, const std::string& code);
    static std::string accountText(int platformId, const std::string& brokerId, const std::string& accountId);

    Table<Subject> m_subjects;
    Table<Position> m_positions;
    Table<Contract> m_contracts;
    std::unordered_map<std::string, int> m_instruments;  // market "\n" code
    std::unordered_map<std::string, int> m_accounts;     // platform "\n" broker "\n" account
};

}  // namespace zavodurez
