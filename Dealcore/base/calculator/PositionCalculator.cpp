#include "Dealcore/base/calculator/PositionCalculator.h"

#include "Dealcore/base/data/AccountData.h"

namespace zavodurez {

void PositionCalculator::updatePositionStatics(boost::shared_ptr<CAccountData> account, std::string market,
                                               std::string code, bool apply) {
    if (!account) return;
    CAccountData::Lock lock(account);
    // The statistics are built from the position entries by the position engine proper.
}

}  // namespace zavodurez
