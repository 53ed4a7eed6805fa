#include "Dealcore/base/calculator/positions/PositionCalculator.h"

#include "Dealcore/base/data/store/AccountData.h"
#include "recstore/records/CPositionStatics.h"

namespace zavodurez {

int PositionCalculator::calcPositionByDeal(AccountPtr, boost::shared_ptr<CDealDetail>, int) { return 0; }

void PositionCalculator::updatePositionStaticsByOrder(AccountPtr, boost::shared_ptr<COrderDetail>,
                                                      boost::shared_ptr<COrderDetail>) {}

void PositionCalculator::updatePositionStatics(AccountPtr account, std::string, std::string, bool) {
    if (!account) return;
    CAccountData::Lock lock(account);
}

void PositionCalculator::updatePositionStatics(AccountPtr account, const PriceMap&) {
    if (!account) return;
    CAccountData::Lock lock(account);
}

boost::shared_ptr<CPositionStatics> PositionCalculator::updatePositionStatics(AccountPtr, StaticsMap&,
                                                                              boost::shared_ptr<CPositionDetail>) {
    return boost::shared_ptr<CPositionStatics>();
}

int PositionCalculator::updatePositionByStkOrder(AccountPtr, boost::shared_ptr<COrderDetail>, bool) { return 0; }

void PositionCalculator::updatePositionByDelivery(AccountPtr) {}

boost::shared_ptr<CPositionDetail> PositionCalculator::getPositionbyQueryPledgeresp(
    AccountPtr, boost::shared_ptr<StockQueryPledgeResp>) {
    return boost::shared_ptr<CPositionDetail>();
}

boost::shared_ptr<CPositionDetail> PositionCalculator::getPosStandbyQueryPledgeresp(AccountPtr, int, std::string) {
    return boost::shared_ptr<CPositionDetail>();
}

boost::shared_ptr<CPositionDetail> PositionCalculator::getStandPositonbyQueryPledgeresp(AccountPtr, PledgeList,
                                                                                        std::string) {
    return boost::shared_ptr<CPositionDetail>();
}

int64_t PositionCalculator::getStandardBondNumbyQueryPledgeresp(AccountPtr, const PledgeList&, std::string) {
    return 0;
}

}  // namespace zavodurez
