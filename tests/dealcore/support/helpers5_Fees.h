#pragma once
// Former name of a kit header, kept while tests written against it are merged; new tests
// include the kit header named below.
#include <string>

#include "support/helpers_FeeRecords.h"

namespace zavodurez {
namespace testkit {

// Former name of makeFeeWithoutRates.
inline CInstrumentFeePtr makeFee(const std::string& market, const std::string& code, int multiple) {
    return makeFeeWithoutRates(market, code, multiple);
}

}  // namespace testkit
}  // namespace zavodurez
