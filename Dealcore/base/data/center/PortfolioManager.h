#pragma once
// PortfolioManager: the trading day's portfolios (position groups) by (date, id), the ones
// waiting for approval and the removed ones; tells listeners through two signals, the whole
// record (sigPortfolio) or increment records (sigPortfolioIncrement). Created by the data
// centre; the host calls init later, and starts the hourly rollover by calling onTimer once.
//
// Threads: host threads and the RPC dispatcher strand (onTimer). m_mutex (recursive) guards the
// three tables; every read or change of them holds it. Lock order: m_mutex, then a wrapper's
// lock. Slots run on the thread that made the change; onAccountInitilized fires sigPortfolio
// with m_mutex held.
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <boost/asio/io_context_strand.hpp>
#include <boost/noncopyable.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/signals2/signal.hpp>
#include <boost/system/error_code.hpp>

#include "Dealcore/DealcoreExport.h"
#include "recstore/IData.h"

namespace zavodurez {

class CAccountData;
class CDealDetail;
class COrderCommand;
class CPortfolio;
class PortfolioWrapper;

class DEALCORE_EXPORT PortfolioManager : boost::noncopyable {
public:
    typedef std::pair<std::string, int> PortfolioKey;  // (portfolio date, portfolio id)
    typedef std::map<PortfolioKey, boost::shared_ptr<PortfolioWrapper> > Groups;

    boost::signals2::signal<void(boost::shared_ptr<CPortfolio>)> sigPortfolio;
    boost::signals2::signal<void(int, IDataPtr)> sigPortfolioIncrement;

    // Takes the RPC engine's dispatcher strand, which must exist; starts nothing.
    PortfolioManager();
    // Cancels nothing: the manager lives as long as the process.
    ~PortfolioManager();

    // Loads the stored portfolios and the removal list, then rolls over to the latest trading day.
    void init();
    // One deal: applied with its three increments; several: each portfolio saved and reported once.
    void onDeals(const std::vector<boost::shared_ptr<CDealDetail> >& deals);
    // The portfolio that took the deal, or empty (no portfolio named, or a removed one).
    boost::shared_ptr<PortfolioWrapper> onDeal(boost::shared_ptr<CDealDetail> deal, bool notify);
    void onCommandStatus(boost::shared_ptr<COrderCommand> command);
    void onAccountInitilized(boost::shared_ptr<CAccountData> store);
    // The limits count the named portfolio and the pending approvals: the global one compared
    // unsigned (a negative maximum never refuses), the product one signed (0 always refuses).
    bool checkCommand(boost::shared_ptr<COrderCommand> command, int globalMax, int productMax, std::string& error);
    // True when the portfolio is gone or was gone already.
    bool removePortfolio(int portfolioId, std::string portfolioDate);
    // Destroys the portfolios of earlier dates that hold no position.
    void onTradeDateChange(const std::string& newTradeDay);
    // A copy taken under the lock.
    Groups getGroupsData();
    // Pending approvals and removal entries (for the tests of what was recorded).
    std::map<PortfolioKey, int> getApproving();
    std::vector<std::string> getRemoved();

protected:
    int checkPortfolioNumByDate(const std::string& date);
    void checkPersistData(const std::string& date, int& portfolioId);
    // Hourly, on the strand. Without a root object (process exit) or a strand it arms nothing.
    void onTimer(const boost::system::error_code& error);
    void saveRemove(std::string date, int portfolioId);
    bool isRemove(std::string date, int portfolioId);

    std::string m_strKeyPrefix;
    std::recursive_mutex m_mutex;
    Groups m_mGroups;
    std::map<PortfolioKey, int> m_mApproving;
    std::vector<std::string> m_vRemovePortfolio;
    boost::shared_ptr<boost::asio::io_context::strand> m_strand;

private:
    // Every insert and erase of m_mGroups goes through these two, under m_mutex: they keep
    // m_groupsByProduct, the number of portfolios of each product id (a record's product id is
    // set when it is created and never changes), so the limit check walks no portfolio.
    bool enterGroup(const PortfolioKey& key, const boost::shared_ptr<PortfolioWrapper>& wrapper);
    Groups::iterator eraseGroup(Groups::iterator it);

    boost::shared_ptr<PortfolioWrapper> findGroup(const PortfolioKey& key);
    // Saves the new portfolio's first document, then enters it unless one came first; returns
    // the portfolio in the table.
    boost::shared_ptr<PortfolioWrapper> addGroup(boost::shared_ptr<CPortfolio> record, const char* operation);
    void sendIncrement(const boost::shared_ptr<PortfolioWrapper>& wrapper, const char* operation);

    std::map<int, int> m_groupsByProduct;
};

typedef boost::shared_ptr<PortfolioManager> PortfolioManagerPtr;

}  // namespace zavodurez
