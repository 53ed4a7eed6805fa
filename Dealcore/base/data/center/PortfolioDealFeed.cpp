/*
 * Connects one slot to the data centre's signal for single records and one to its signal for
 * batches, and passes on to the portfolio manager only the records that are deals.
 */
#include "Dealcore/base/data/center/PortfolioDealFeed.h"

#include <vector>

#include "Dealcore/base/data/center/DataCenter.h"
#include "Dealcore/base/data/center/PortfolioManager.h"
#include "recstore/records/CAccountInfo.h"
#include "recstore/records/CDealDetail.h"

namespace zavodurez {

PortfolioDealFeed::PortfolioDealFeed(DataCenter& dataCenter, boost::shared_ptr<PortfolioManager> manager) {
    // Without a manager both connections stay empty, and disconnecting an empty connection in the
    // destructor does nothing.
    if (!manager) return;
    // The slots hold the manager: a push running while the feed goes still finds it.
    const boost::shared_ptr<PortfolioManager> target = manager;
    m_single = dataCenter.sigUpdateData.connect(
        [target](boost::shared_ptr<CAccountInfo>, IDataPtr record, utils::YVError) {
            if (boost::shared_ptr<CDealDetail> deal = boost::dynamic_pointer_cast<CDealDetail>(record))
                target->onDeals({deal});
        });
    m_batch = dataCenter.sigUpdateDatas.connect(
        [target](boost::shared_ptr<CAccountInfo>, std::vector<IDataPtr> records) {
            // Other records are dropped before the call, so a batch of three records with one deal
            // among them reaches onDeals as a vector of one, which it treats like a deal pushed
            // alone.
            std::vector<boost::shared_ptr<CDealDetail> > deals;
            for (const IDataPtr& record : records)
                if (boost::shared_ptr<CDealDetail> deal = boost::dynamic_pointer_cast<CDealDetail>(record))
                    deals.push_back(deal);
            if (!deals.empty()) target->onDeals(deals);
        });
}

PortfolioDealFeed::~PortfolioDealFeed() {
    m_batch.disconnect();
    m_single.disconnect();
}

}  // namespace zavodurez
