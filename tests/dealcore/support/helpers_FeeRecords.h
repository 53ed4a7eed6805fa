#pragma once
// Former name of a kit header, kept while tests written against it are merged; new tests
// include the kit header named below.
#include <string>

#include "support/records/FeeBuilders.h"

namespace zavodurez {
namespace testkit {

// Former names: makeContract and makeFeeWithRates.
inline CInstrumentDetailPtr makeInstrument(const std::string& market, const std::string& code, int multiple,
                                           double upStop = 0.0, double downStop = 0.0, double settlement = 0.0) {
    return makeContract(market, code, multiple, upStop, downStop, settlement);
}
inline CInstrumentFeePtr makeFee(const CAccountInfoPtr& account, const CInstrumentDetailPtr& instrument) {
    return makeFeeWithRates(account, instrument);
}

}  // namespace testkit
}  // namespace zavodurez
