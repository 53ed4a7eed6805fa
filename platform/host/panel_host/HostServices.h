#pragma once
// The client services over the trading core: instructions of the global store reach the panels
// as pushes (from whatever thread files them; the panels connect queued), and the operations a
// panel asks for move the instruction in the global store as the server would (status, users,
// history), so its changed copy comes back as a push. The exchange client answers the trading
// day and the instruments from the data centre. Construct on the GUI thread after the
// QApplication; one at a time.
#include <functional>
#include <memory>

#include "Dealcore/base/data/store/SubTable.h"
#include "deskclient/ClientServices.h"

namespace zavodurez {

class TaskImp;

namespace host {

class HostTradeStatistics : public KQ::CTradeStatistics {
    Q_OBJECT
public:
    void doCommandOperation(const KQ::COrderCommandPtr& command, int code, const QString& user) override;
};

// Places an instruction's orders as the server does: one task per order on the core's task
// centre, run at once, the instruction's parameters holding the volume handed to the tasks.
class HostFrontdesk : public KQ::CFrontdesk {
    Q_OBJECT
public:
    static const char* const FAIR_TRADE_SCRIPT;

    ~HostFrontdesk() override;
    void requestCommandStatus(int commandId, int targetStatus, const QString& user, const QString& remark,
                              const std::function<void(bool)>& done, int flag) override;
    // Asks the user with the orders listed (a test answers through CMessageBox's answerer).
    bool confirmTask(QWidget* parent, const CCodeOrderParamVec& params, bool flag) override;
    bool placeTasks(int traderType, int hedgeType, const KQ::COrderCommandPtr& command, const CCodeOrderParamVec& params,
                    int stopLossType, bool flag, const std::string& text, const PlaceDone& done, int taskGroup) override;

    const std::vector<boost::shared_ptr<TaskImp> >& placedTasks() const { return m_tasks; }
    // Stops the placed tasks and ends their logics' hold on them (the host's end of day).
    void endPlacedTasks();

private:
    std::vector<boost::shared_ptr<TaskImp> > m_tasks;
};

class HostExchangeClient : public KQ::CExchangeClient {
    Q_OBJECT
public:
    std::string getMaxTradingDay() override;
    CInstrumentDetailPtr getCodeInfo(const QString& key) override;
};

// Installs the services and follows the global store's instructions while it lives.
class PanelHost {
public:
    PanelHost();
    ~PanelHost();
    PanelHost(const PanelHost&) = delete;
    PanelHost& operator=(const PanelHost&) = delete;

    // Files the instruction in the global store (its push follows).
    static void fileCommand(const COrderCommandPtr& command);
    // A copy of the filed instruction, changed and filed again; empty when none is filed.
    static COrderCommandPtr refileCommand(int commandId, const std::function<void(COrderCommand&)>& change);
    // The user's product, changed or new; the panels hear of it.
    static void setProduct(const CProductPtr& product);

private:
    SubRequestPtr m_subscription;
};

// The server's move of an instruction: 1020 execute, 1021 dispatch to `user`, 1022 reject,
// 1023 cancel (by `user`); returns the new record, or empty when the store has no such one.
COrderCommandPtr applyCommandOperation(int commandId, int code, const std::string& user);

}  // namespace host
}  // namespace zavodurez
