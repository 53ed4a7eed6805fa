#pragma once
// What the price-tick benchmarks share: a store whose quote queue they fill as the gateway's
// subscription would, and the batch of changed quotes one tick applies.
#include <string>

#include <boost/make_shared.hpp>

#include "Dealcore/base/data/store/AccountData.h"
#include "recstore/records/CPriceData.h"

namespace benchtick {

const int CHANGED_QUOTES = 10;

class BenchStore : public zavodurez::CAccountData {
public:
    explicit BenchStore(int interval) : CAccountData(interval) {}
    using CAccountData::updatePrice;
};

inline std::string codeOf(int instrument) { return std::to_string(600000 + instrument); }

// Queues CHANGED_QUOTES quotes at `last` on "SH", instruments 0, stride, 2 × stride, ...
inline void queueChangedQuotes(BenchStore& store, int stride, double last) {
    for (int i = 0; i < CHANGED_QUOTES; ++i) {
        zavodurez::CPriceDataPtr quote = boost::make_shared<zavodurez::CPriceData>();
        quote->m_strExchangeID = "SH";
        quote->m_strInstrumentID = codeOf(i * stride);
        quote->m_dLastPrice = last;
        store.updatePrice(zavodurez::IDataPtr(quote));
    }
}

}  // namespace benchtick
