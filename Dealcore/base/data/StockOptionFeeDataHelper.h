#pragma once
// Fee and margin helpers of exchange-traded stock options. Static members only; no state,
// any thread.
#include <boost/shared_ptr.hpp>

#include "Dealcore/DealcoreExport.h"
#include "recstore/RecordEnums.h"

namespace zavodurez {

class CInstrumentFee;

class DEALCORE_EXPORT StockOptionFeeDataHelper {
public:
    // Margin of a short (side '1') option position of `volume` contracts: the rounded
    // contract unit times the volume times one plus the fee record's option margin ratio;
    // without a fee record (or its instrument) 1000 units and a ratio of 0.2. 0 for any
    // other side.
    static void calcMargin(double& margin, const boost::shared_ptr<CInstrumentFee>& fee, ESideFlag side, int volume);
};

}  // namespace zavodurez
