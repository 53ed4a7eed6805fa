/*
 * Carries out in the core's global store what the panels ask of a server. An operation copies the
 * filed instruction, changes the copy and files it again, and the subscription made in PanelHost's
 * constructor hands a further copy to the panels. Placing orders creates tasks on the core's task
 * centre, which m_tasks holds until endPlacedTasks() stops and releases them. PanelHost installs
 * the three services, so it must exist before the panels use them. A filed record is not changed
 * in place here: each change starts from copy().
 */
#include "host/panel_host/HostServices.h"

#include <QDateTime>

#include "Dealcore/Dealcore.h"
#include "Dealcore/ZwConstants.h"
#include "Dealcore/base/data/center/DataCenter.h"
#include "Dealcore/base/data/helpers/orders/COrderCommandHelper.h"
#include "Dealcore/base/data/helpers/DataHelper.h"
#include "Dealcore/base/data/store/AccountData.h"
#include "Dealcore/base/task/TaskCenter.h"
#include "Dealcore/base/task/TaskImp.h"
#include "deskclient/Dialogs.h"
#include "recstore/RecordCodes.h"
#include "recstore/RecordEnums.h"
#include "recstore/records/CInstrumentDetail.h"
#include "recstore/records/CTaskOpRecord.h"
#include "wirelay/RPCEngine.h"

namespace zavodurez {
namespace host {

namespace {

// Tests each link in turn, so callers check one pointer: the result is empty when the core or its
// data centre is absent.
CAccountDataPtr globalStore() {
    DealcorePtr core = Dealcore::instance();
    DataCenterPtr center = core ? core->getDataCenter() : DataCenterPtr();
    return center ? center->getGlobalData() : CAccountDataPtr();
}

// Gives the record the store itself holds, so callers copy it before a change. Empty when there is
// no store or nothing is filed under the id.
COrderCommandPtr filedCommand(int commandId) {
    CAccountDataPtr global = globalStore();
    return global ? boost::dynamic_pointer_cast<COrderCommand>(
                        global->getData(COrderCommand::TYPE_ID, COrderCommand::genKey(commandId)))
                  : COrderCommandPtr();
}

// Runs what was posted to the dispatcher strand: by its threads, or here when it has none.
void settleStrand() {
    net::RPCEngine* engine = net::RPCEngine::instance();
    // Waiting for an empty job works as a barrier behind the jobs posted before it. Without
    // running threads nobody would take that job, so the queue is worked off on the calling
    // thread.
    if (engine->isRunning()) engine->postAndWait([] {});
    else engine->runUntilIdle();
}

// Changes the record it is given, so it must get an unfiled copy. The time is the local time of
// day without a date.
void appendHistory(COrderCommand& command, const std::string& user, int operation) {
    COrderCommandOpRecordPtr entry = boost::make_shared<COrderCommandOpRecord>();
    entry->m_strTime = QDateTime::currentDateTime().toString("hh:mm:ss").toStdString();
    entry->m_strUserName = user;
    entry->m_nOperation = operation;
    command.m_opHistory.push_back(entry);
}

}  // namespace

// Returns empty and leaves the store as it was for an unknown id, an ended instruction or an
// unknown code. A cancel of a running instruction, for example, files a copy with
// COMMAND_CANCELED, the canceler's name and one more history entry.
COrderCommandPtr applyCommandOperation(int commandId, int code, const std::string& user) {
    CAccountDataPtr global = globalStore();
    if (!global) return COrderCommandPtr();
    COrderCommandPtr current = filedCommand(commandId);
    // An ended instruction takes no operation: the server refuses it as well.
    if (!current || COrderCommandHelper::isEnd(current->m_eStatus)) return COrderCommandPtr();
    COrderCommandPtr next = boost::dynamic_pointer_cast<COrderCommand>(current->copy());
    switch (code) {
    case CLIENT_COMMAND_EXECUTE:
        next->m_eStatus = COMMAND_RUNNING;
        next->m_executer = user;
        appendHistory(*next, user, COMMAND_OP_EXECUTE);
        break;
    case CLIENT_COMMAND_DISPATCH:
        // A dispatch adds a user and leaves the status alone; dispatching twice to the same user
        // lists the name twice.
        next->m_vUsers.push_back(user);
        appendHistory(*next, user, COMMAND_OP_DISPATCH);
        break;
    case CLIENT_COMMAND_REJECT:
        next->m_eStatus = COMMAND_REJECTED;
        appendHistory(*next, user, COMMAND_OP_REJECT);
        break;
    case CLIENT_COMMAND_CANCEL:
        next->m_eStatus = COMMAND_CANCELED;
        next->m_canceler = user;
        appendHistory(*next, user, COMMAND_OP_CANCEL);
        break;
    default:
        // Leaves before updateData(), so the copy is dropped and no push follows.
        return COrderCommandPtr();
    }
    global->updateData(next);
    return next;
}

void HostTradeStatistics::doCommandOperation(const KQ::COrderCommandPtr& command, int code, const QString& user) {
    KQ::CTradeStatistics::doCommandOperation(command, code, user);
    // The result is not reported back: the caller learns of the change through the push. A null
    // command still reaches the base class above but moves nothing in the store.
    if (command) applyCommandOperation(command->m_nID, code, user.toStdString());
}

void HostFrontdesk::requestCommandStatus(int commandId, int targetStatus, const QString& user, const QString& remark,
                                         const std::function<void(bool)>& done, int flag) {
    KQ::CFrontdesk::requestCommandStatus(commandId, targetStatus, user, remark, done, flag);
    // Cancel and reject are the two moves offered here. Another target status gives code 0, which
    // skips the store and answers done with false.
    const int code = targetStatus == COMMAND_CANCELED ? CLIENT_COMMAND_CANCEL
                     : targetStatus == COMMAND_REJECTED ? CLIENT_COMMAND_REJECT
                                                        : 0;
    const bool applied = code != 0 && applyCommandOperation(commandId, code, user.toStdString());
    if (done) done(applied);
}

const char* const HostFrontdesk::FAIR_TRADE_SCRIPT = "fair_trade.lua";

// After PanelHost has ended the tasks the list is empty, and this call returns at once.
HostFrontdesk::~HostFrontdesk() { endPlacedTasks(); }

bool HostFrontdesk::confirmTask(QWidget* parent, const CCodeOrderParamVec& params, bool flag) {
    KQ::CFrontdesk::confirmTask(parent, params, flag);
    QStringList lines;
    for (const CCodeOrderParamPtr& p : params) {
        if (!p) continue;
        // The three texts are filled in one pass, so a percent sign in a name is not taken for a
        // marker. The later calls fill the lowest markers left: the volume, then the price to
        // three decimals, 10.5 showing as 10.500.
        lines << QString::fromUtf8("%1 %2 %3 %4股 @ %5")
                     .arg(KQ::sToQs(p->instrumentId()), KQ::sToQs(p->instrumentName()),
                          KQ::sToQs(operationValueToString(p->m_eOperationType)))
                     .arg(p->m_nNum)
                     .arg(p->m_dFixPrice, 0, 'f', 3);
    }
    return WQ::CMessageBox::question(parent, QString::fromUtf8("确认下单"), lines.join("\n"),
                                     QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) == QMessageBox::Yes;
}

// Works on one copy of the instruction for the whole batch and files it once at the end. Three
// orders of which one has volume 0 give two running tasks, one refusal and the result false; an
// empty batch gives false too.
bool HostFrontdesk::placeTasks(int traderType, int hedgeType, const KQ::COrderCommandPtr& command,
                               const CCodeOrderParamVec& params, int stopLossType, bool, const std::string&,
                               const PlaceDone& done, int taskGroup) {
    recordPlacing(command, params, traderType, hedgeType, stopLossType);
    DealcorePtr core = Dealcore::instance();
    boost::shared_ptr<TaskCenter> center = core ? core->getTaskCenter() : boost::shared_ptr<TaskCenter>();
    COrderCommandPtr filed = command ? filedCommand(command->m_nID) : COrderCommandPtr();
    if (!center || !filed) {
        if (done) done(false, QString::fromUtf8("交易服务中没有该指令"));
        return false;
    }
    COrderCommandPtr next = boost::dynamic_pointer_cast<COrderCommand>(filed->copy());
    const std::string day = core->getDataCenter()->getMaxTradeDay();
    const std::string user = KQ::getUserConfig()->userName.toLocal8Bit().toStdString();
    int placed = 0;
    int refused = 0;
    for (const CCodeOrderParamPtr& order : params) {
        CCodeOrderParamPtr own;
        for (const CCodeOrderParamPtr& p : next->m_stockParams)
            if (p && order && p->getKey() == order->getKey()) own = p;
        // A volume of 0, or of a parameter the instruction does not have, makes no task.
        if (!own || order->m_nNum <= 0) {
            ++refused;
            continue;
        }
        CZwOrderTagPtr tag = boost::make_shared<CZwOrderTag>();
        tag->m_strUser = user;
        tag->m_nCommandID = next->m_nID;
        tag->m_nFundProductID = next->m_nProductID;
        tag->m_nGroupID = taskGroup < 0 ? 0 : taskGroup;
        tag->m_strDate = day;
        tag->m_eTraderType = traderType;
        tag->m_eZwHedgeType = hedgeType;
        tag->m_eOperationType = order->m_eOperationType;
        // Raised before the parameter is written into the task's body, so the task sees its own
        // volume as frozen. Two orders of 100 and 200 on one parameter that starts at 0 carry 100
        // and then 300.
        own->m_dFrozenNum += order->m_nNum;
        // The task carries the parameter as the instruction holds it now, and its own volume.
        bson::BSONObjBuilder body;
        body.append("m_param", own->toBson());
        body.append("m_nOrderNum", order->m_nNum);
        boost::shared_ptr<TaskImp> task = center->createTask(FAIR_TRADE_SCRIPT, tag, body.obj(), false, SCRIPT_RUN_CALLBACK);
        if (!task) {
            // Takes the volume back, since no task will trade it and the copy may still be filed
            // for the other orders.
            own->m_dFrozenNum -= order->m_nNum;
            ++refused;
            continue;
        }
        m_tasks.push_back(task);
        CTaskOpRecordPtr run = boost::make_shared<CTaskOpRecord>();
        run->m_eOperation = TASK_OP_RUN;
        run->m_strOperator = user;
        task->dispatch(run);
        ++placed;
    }
    // With no task created the copy is dropped, and the filed instruction stays as it was.
    if (placed > 0) PanelHost::fileCommand(next);
    // The run operations were posted; they are worked off here, before done hears the result.
    settleStrand();
    const bool all = placed > 0 && refused == 0;
    if (done) {
        QString message = QString::fromUtf8("已下单 %1 笔").arg(placed);
        if (refused > 0) message += QString::fromUtf8("，%1 笔未下单").arg(refused);
        done(all, message);
    }
    return all;
}

// Stops first, lets the stops run, then cuts the signals and releases the tasks. A second call
// finds an empty list and does nothing.
void HostFrontdesk::endPlacedTasks() {
    if (m_tasks.empty()) return;
    for (const boost::shared_ptr<TaskImp>& task : m_tasks) {
        CTaskOpRecordPtr stop = boost::make_shared<CTaskOpRecord>();
        stop->m_eOperation = TASK_OP_STOP;
        stop->m_strOperator = SYSTEM_OPERATOR;
        task->dispatch(stop);
    }
    // The signals stay connected until the stops have been handled, so what a logic signals while
    // stopping still reaches its listeners.
    settleStrand();
    // A logic's signals hold its task until the task is torn down.
    for (const boost::shared_ptr<TaskImp>& task : m_tasks) {
        BaseTaskLogicPtr logic = task->getTaskLogic();
        if (!logic) continue;
        logic->sigOrder.disconnect_all_slots();
        logic->sigLogicComplete.disconnect_all_slots();
    }
    m_tasks.clear();
}

// A day set in the base class wins over the data centre's; without a core the answer is an empty
// string.
std::string HostExchangeClient::getMaxTradingDay() {
    const std::string set = KQ::CExchangeClient::getMaxTradingDay();
    if (!set.empty()) return set;
    DealcorePtr core = Dealcore::instance();
    DataCenterPtr center = core ? core->getDataCenter() : DataCenterPtr();
    return center ? center->getMaxTradeDay() : std::string();
}

CInstrumentDetailPtr HostExchangeClient::getCodeInfo(const QString& key) {
    CInstrumentDetailPtr known = KQ::CExchangeClient::getCodeInfo(key);
    if (known) return known;
    DealcorePtr core = Dealcore::instance();
    DataCenterPtr center = core ? core->getDataCenter() : DataCenterPtr();
    if (!center) return CInstrumentDetailPtr();
    const std::string wanted = key.toStdString();
    for (const auto& entry : center->getInstruments()) {
        const CInstrumentDetailPtr& d = entry.second;
        // Matches the bare code or the exchange directly followed by the code. A bare code listed
        // on two exchanges gives whichever entry the map holds first.
        if (d && (d->m_strInstrumentID == wanted || d->m_strExchangeID + d->m_strInstrumentID == wanted)) return d;
    }
    return CInstrumentDetailPtr();
}

PanelHost::PanelHost() {
    KQ::CTradeStatistics::install(new HostTradeStatistics());
    KQ::CFrontdesk::install(new HostFrontdesk());
    KQ::CExchangeClient::install(new HostExchangeClient());
    DealcorePtr core = Dealcore::instance();
    DataCenterPtr center = core ? core->getDataCenter() : DataCenterPtr();
    if (!center) return;
    // Made after the services are installed, because the callback emits through the statistics
    // service.
    m_subscription = center->subscribe("", COrderCommand::TYPE_ID, "", [](const IDataPtr& record) {
        COrderCommandPtr command = boost::dynamic_pointer_cast<COrderCommand>(record);
        // A copy: the store may file the next version while the GUI thread reads this one.
        if (command) Q_EMIT KQ::CTradeStatistics::instance()->sigPushCommand(boost::dynamic_pointer_cast<COrderCommand>(command->copy()));
    });
}

PanelHost::~PanelHost() {
    // Dropped before the tasks are stopped, so that changes filed during the shutdown are no
    // longer followed.
    m_subscription.reset();
    // The cast gives null when another front desk has been installed since, and there is then
    // nothing to end here.
    HostFrontdesk* frontdesk = dynamic_cast<HostFrontdesk*>(KQ::CFrontdesk::instance());
    if (frontdesk) frontdesk->endPlacedTasks();
}

COrderCommandPtr PanelHost::refileCommand(int commandId, const std::function<void(COrderCommand&)>& change) {
    COrderCommandPtr filed = filedCommand(commandId);
    if (!filed) return COrderCommandPtr();
    COrderCommandPtr next = boost::dynamic_pointer_cast<COrderCommand>(filed->copy());
    // The callback gets a copy that is not filed yet, so readers of the store do not see it half
    // changed.
    change(*next);
    fileCommand(next);
    return next;
}

void PanelHost::setProduct(const CProductPtr& product) {
    if (!product) return;
    // The map is updated before the signal, so a panel that looks the product up on hearing it
    // finds the new one.
    KQ::getUserConfig()->products[product->m_nId] = product;
    Q_EMIT KQ::CFrontdesk::instance()->sigRefreshProduct(product);
}

void PanelHost::fileCommand(const COrderCommandPtr& command) {
    CAccountDataPtr global = globalStore();
    if (global && command) global->updateData(command);
}

}  // namespace host
}  // namespace zavodurez
