#pragma once
// PositionCalculator: the position engine. Stateless; works on the account store it is given,
// under that store's CAccountData::Lock, on the caller's thread.
#include <string>

#include <boost/shared_ptr.hpp>

#include "Dealcore/DealcoreExport.h"

namespace zavodurez {

class CAccountData;

class DEALCORE_EXPORT PositionCalculator {
public:
    // Rebuilds the position statistics of the matching instruments (empty market and code:
    // every instrument); with apply each one goes through CAccountData::updateData.
    void updatePositionStatics(boost::shared_ptr<CAccountData> account, std::string market, std::string code,
                               bool apply);
};

typedef boost::shared_ptr<PositionCalculator> PositionCalculatorPtr;

}  // namespace zavodurez
