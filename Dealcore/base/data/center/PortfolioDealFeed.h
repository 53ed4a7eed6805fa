#pragma once
// PortfolioDealFeed: hands the deals that the data centre publishes to a portfolio manager's
// onDeals, so that each portfolio follows the deals its order tags name: a deal pushed alone
// goes alone (with its increments), the deals of a held-back batch go together (one whole
// record per portfolio). Only registered, initialised stores publish, so a sub-account's copy
// of its parent's deal never reaches the portfolio a second time.
//
// The host makes one when its portfolios are to follow the accounts' deals; nothing in the
// core makes one. Destroying it disconnects. The slots run on the pushing thread.
#include <boost/noncopyable.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/signals2/connection.hpp>

#include "Dealcore/DealcoreExport.h"

namespace zavodurez {

class DataCenter;
class PortfolioManager;

class DEALCORE_EXPORT PortfolioDealFeed : boost::noncopyable {
public:
    PortfolioDealFeed(DataCenter& dataCenter, boost::shared_ptr<PortfolioManager> manager);
    ~PortfolioDealFeed();

private:
    boost::signals2::scoped_connection m_single;
    boost::signals2::scoped_connection m_batch;
};

}  // namespace zavodurez
