#pragma once
// Desk: the sample desk's trading morning. It installs the broker simulator as the core's
// gateway and a real calculator, files the configured accounts' stores with their funds and
// fee records, places the plan's orders through one task of the task centre, replays the
// quotes on a clock of its own, and reports what happens: one line per order and deal as it
// happens, the accounts' funds after each, a progress line as the quotes replay, and a final
// table of positions and funds.
//
// Threads: the caller's (the replay), the simulator's worker (answers and pushes) and the RPC
// engine's threads (task strands). Lines are gathered from the pushes and written by the
// replay after each step, so the output follows the morning's order.
#include <iosfwd>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>
#include <boost/signals2/connection.hpp>

#include "host/broker_sim/BrokerSimulator.h"
#include "host/sample_desk/DeskConfig.h"

namespace zavodurez {

class CAccountData;
class COrderInfo;
class PortfolioDealFeed;
class TaskImp;

namespace host {

class Desk {
public:
    Desk(const DeskConfig& config, std::ostream& out);
    ~Desk();
    Desk(const Desk&) = delete;
    Desk& operator=(const Desk&) = delete;

    // Installs the gateway and the calculator and files the stores; throws std::runtime_error
    // when the core cannot take them.
    void start();
    // Replays the quotes with the plan's steps at their times; returns the number of plan
    // steps the broker or the task refused.
    int runMorning();
    // The final table: positions and funds of every account.
    std::string finalTable();

    boost::shared_ptr<CAccountData> store(const std::string& accountName) const;
    BrokerSimulator& broker() { return *m_broker; }

private:
    struct Event {
        std::string text;
    };
    void fileStore(const DeskAccount& account);
    void place(const DeskStep& step);
    void cancelRest(const DeskStep& step);
    void onPush(const boost::shared_ptr<CAccountInfo>& account, const IDataPtr& record);
    void settle();  // waits for the broker and the strands, then writes what came
    void writeFunds();
    std::string accountName(const boost::shared_ptr<CAccountInfo>& account) const;

    DeskConfig m_config;
    std::ostream& m_out;
    BrokerSimulatorPtr m_broker;
    std::vector<std::pair<std::string, boost::shared_ptr<CAccountData> > > m_stores;
    boost::shared_ptr<TaskImp> m_task;
    std::vector<std::pair<DeskStep, boost::shared_ptr<COrderInfo> > > m_orders;
    boost::signals2::scoped_connection m_pushConnection;
    boost::signals2::scoped_connection m_batchConnection;
    std::unique_ptr<PortfolioDealFeed> m_portfolioFeed;  // the pushed deals to the portfolios
    std::mutex m_mutex;
    std::vector<std::string> m_lines;
    int m_refused = 0;
    int64_t m_day = 0;
};

}  // namespace host
}  // namespace zavodurez
