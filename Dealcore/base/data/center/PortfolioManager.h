#pragma once
// PortfolioManager: the trading day's portfolios (position groups) by (date, id), the ones
// waiting for approval and the removed ones; tells listeners through two signals. Created by
// the data centre; the host calls init later. m_mutex guards the three tables; the hourly
// check runs on the RPC dispatcher strand.
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <boost/asio/io_context_strand.hpp>
#include <boost/noncopyable.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/signals2/signal.hpp>

#include "Dealcore/DealcoreExport.h"
#include "recstore/IData.h"

namespace zavodurez {

class CPortfolio;
class PortfolioWrapper;

class DEALCORE_EXPORT PortfolioManager : boost::noncopyable {
public:
    typedef std::pair<std::string, int> PortfolioKey;  // (portfolio date, portfolio id)

    boost::signals2::signal<void(boost::shared_ptr<CPortfolio>)> sigPortfolio;
    boost::signals2::signal<void(int, IDataPtr)> sigPortfolioIncrement;

    // Takes the RPC engine's dispatcher strand, which must exist; starts nothing.
    PortfolioManager();

private:
    std::string m_strKeyPrefix;
    std::recursive_mutex m_mutex;
    std::map<PortfolioKey, boost::shared_ptr<PortfolioWrapper> > m_mGroups;
    std::map<PortfolioKey, int> m_mApproving;
    std::vector<std::string> m_vRemovePortfolio;
    boost::shared_ptr<boost::asio::io_context::strand> m_strand;
};

typedef boost::shared_ptr<PortfolioManager> PortfolioManagerPtr;

}  // namespace zavodurez
