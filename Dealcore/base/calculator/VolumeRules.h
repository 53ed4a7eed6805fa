#pragma once
// Small rules the orderable-volume code of the calculator shares: the unknown volume, the
// money tolerance, clamps and the account kinds that count positions like shares.
#include <stdint.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "Dealcore/base/data/store/AccountData.h"
#include "Dealcore/base/data/rules/DoubleCompare.h"
#include "Dealcore/base/data/rules/ZwAccountHelper.h"
#include "recstore/RecordEnums.h"
#include "recstore/records/CAccountInfo.h"

namespace zavodurez {

class CInstrumentFee;
class CStkExchangeRateLimit;

namespace volumes {

const int64_t UNKNOWN = std::numeric_limits<int64_t>::max();
// An open capacity that nothing bounds.
const int64_t UNLIMITED_OPEN = 100000000;

// The store's broker type; 0 for a null store.
inline int brokerTypeOf(const boost::shared_ptr<CAccountData>& account) {
    return account ? zavodurez::brokerTypeOf(account->getAccountInfo()) : 0;
}

// Stock, credit, Stock Connect and NEEQ accounts: positions filtered by market and code only,
// sells close with '1', nothing is frozen by pending orders at this level.
inline bool countsLikeShares(int brokerType) {
    return brokerType == BROKER_TYPE_STOCK || brokerType == BROKER_TYPE_CREDIT || brokerType == BROKER_TYPE_HGT ||
           brokerType == BROKER_TYPE_NEEQ;
}

// min(v, cap), and 0 when that is negative. The unknown volume stays unknown.
inline int64_t capNonNegative(int64_t v, int64_t cap) {
    if (v == UNKNOWN && cap == UNKNOWN) return UNKNOWN;
    return std::max<int64_t>(0, std::min(v, cap));
}

// A known volume below 0 becomes 0.
inline int64_t nonNegative(int64_t v) { return v == UNKNOWN ? v : std::max<int64_t>(0, v); }

// Calls fn(const T&) for every record of T's type in key order, without copying the records'
// pointers. The caller holds the store lock.
template <class T, class Fn>
void forEachRecord(CAccountData& account, Fn fn) {
    account.assertHeld();
    for (const auto& entry : account.viewMapData(T::TYPE_ID))
        if (const T* record = dynamic_cast<const T*>(entry.second.get())) fn(*record);
}

// The sum of two leg volumes in which an unknown leg is left out. A sum beyond the range stops
// at its end, short of the unknown volume.
inline int64_t addKnown(int64_t a, int64_t b) {
    if (b == UNKNOWN) return a;
    if (a == UNKNOWN) return b;
    int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum)) return a > 0 ? UNKNOWN - 1 : std::numeric_limits<int64_t>::min();
    return sum == UNKNOWN ? UNKNOWN - 1 : sum;
}

// a - b without overflow: beyond the range the nearest end, short of the unknown volume.
inline int64_t subtractSaturated(int64_t a, int64_t b) {
    int64_t d = 0;
    if (__builtin_sub_overflow(a, b, &d)) return b < 0 ? UNKNOWN - 1 : std::numeric_limits<int64_t>::min();
    return d == UNKNOWN ? UNKNOWN - 1 : d;
}

// The account's fee record of the security; when it has none, a new one carrying the data
// centre's instrument and the account identity (made = true, not stored yet). Empty when there
// is no record and the data centre does not know the instrument.
boost::shared_ptr<CInstrumentFee> feeRecordOrDefault(const boost::shared_ptr<CAccountData>& account,
                                                     const std::string& market, const std::string& code, bool& made);
// Gives the record a default stock fee setting when it has none (made = true), then fills the
// setting's unset trade unit and transfer-fee block. The setting, never empty.
boost::shared_ptr<CStkExchangeRateLimit> stockRateWithDefaults(const boost::shared_ptr<CInstrumentFee>& fee,
                                                               const std::string& market, const std::string& code,
                                                               bool& made);
// Shares, in whole trade units, that the money buys at the price once commission, buy stamp
// tax and the transfer fee per started block are paid (no minimum commission). May be 0 or
// negative; the caller clamps.
int64_t sharesBought(double money, double price, const CStkExchangeRateLimit& rate);

}  // namespace volumes
}  // namespace zavodurez
