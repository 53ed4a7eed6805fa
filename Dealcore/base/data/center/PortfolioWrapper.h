#pragma once
// PortfolioWrapper: the live object of one portfolio (the deals and positions of one portfolio
// id on one portfolio date, across accounts). Owns the CPortfolio record, applies the deals and
// instruction states the portfolio manager routes to it, keeps its positions indexed by
// account, persists the record under its save key in the trading-data table, and answers the
// manager's checks of closing instructions.
//
// A portfolio's positions are opened and closed by the position engine's rules on the
// portfolio's own map of each account, apart from the account's holdings: the engine gets no
// account store, so nothing of the portfolio is filed into an account.
//
// Threads: host threads and the dispatcher strand. m_mutex (recursive) guards every member
// and the record's changes; no gateway or store call is made while it is held. The manager may
// hold its own lock when calling in; the wrapper never calls the manager.
#include <stdint.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <boost/noncopyable.hpp>
#include <boost/shared_ptr.hpp>

#include "Dealcore/DealcoreExport.h"
#include "recstore/IData.h"
#include "recstore/RecordEnums.h"
#include "toolbox/Bson.h"

namespace zavodurez {

class CAccountData;
class CAccountInfo;
class CDealDetail;
class COrderCommand;
class CPortfolio;

class DEALCORE_EXPORT PortfolioWrapper : boost::noncopyable {
public:
    typedef boost::shared_ptr<COrderCommand> CommandPtr;

    explicit PortfolioWrapper(const std::string& saveKey);
    ~PortfolioWrapper();

    void setData(boost::shared_ptr<CPortfolio> data);
    // Without taking the lock.
    boost::shared_ptr<CPortfolio> getData() const;
    // A new record from the persisted document; the position index rebuilt from it.
    void load(const bson::BSONObj& document);
    // Queues the record's document for writing.
    void save();
    // Removes the document; the record stays in memory.
    void deleteRedis();
    // Files the record in the global store / takes it out and removes the document.
    void init();
    void destroy();

    // Applies one deal to the portfolio's positions of its account: the keys of the positions
    // it changed, each once; empty when the deal was applied before (or cannot be applied, with
    // a warn line: it is then not recorded, so it applies when it comes again).
    std::vector<std::string> onDeal(boost::shared_ptr<CDealDetail> deal);
    // Follows an instruction's status in the two instruction tables.
    void onCommand(CommandPtr command);
    // True when the instruction passes; otherwise false with the refusal in `error`. An `error`
    // of "OnCommandTest" on entry is a test run: a pass records nothing.
    bool checkCommand(CommandPtr command, std::string& error);
    // Total volume of the portfolio's positions: kept as the record's positions change through
    // the wrapper (load, setData, onDeal), so the hourly rollover reads no position record and
    // takes no lock.
    int getPosition() const;
    // Rolls the account's portfolio positions to its trading day; true when one changed.
    bool onAccountInitilized(boost::shared_ptr<CAccountData> store);

    // Holds the wrapper's lock, so that a caller reads or changes the record apart from the
    // wrapper's own changes (the manager's increments and workflow id).
    std::unique_lock<std::recursive_mutex> lockData() const { return std::unique_lock<std::recursive_mutex>(m_mutex); }

    // Instruction tables (for the manager's tests of what was recorded).
    size_t runningCommands() const;
    size_t checkedCloseCommands() const;

protected:
    static bool isClose(const CommandPtr& command);
    bool checkCommandVolume(const CommandPtr& command);
    static bool isCanClose(bool positionIsToday, EOperationType positionOperation, EOperationType commandOperation);
    static std::string genAccountStockKey(const boost::shared_ptr<CAccountInfo>& account, const std::string& market,
                                          const std::string& code);

private:
    // Sums the record's position volumes into m_positionTotal; the caller holds m_mutex or has
    // the wrapper to itself.
    void recountPositions();

    mutable std::recursive_mutex m_mutex;
    // Written under m_mutex, read without it: the rollover reads one word per portfolio.
    std::atomic<int64_t> m_positionTotal{0};
    std::string m_saveKey;
    boost::shared_ptr<CPortfolio> m_data;
    std::map<std::string, std::map<std::string, IDataPtr> > m_mAccountPositions;
    std::map<int, CommandPtr> m_mCommands;
    std::map<int, std::pair<CommandPtr, int32_t> > m_mCloseCommands;
};

typedef boost::shared_ptr<PortfolioWrapper> PortfolioWrapperPtr;

}  // namespace zavodurez
