#include "host/panel_host/HostServices.h"

#include <QDateTime>

#include "Dealcore/Dealcore.h"
#include "Dealcore/base/data/center/DataCenter.h"
#include "Dealcore/base/data/helpers/COrderCommandHelper.h"
#include "Dealcore/base/data/store/AccountData.h"
#include "recstore/RecordCodes.h"
#include "recstore/RecordEnums.h"
#include "recstore/records/CInstrumentDetail.h"

namespace zavodurez {
namespace host {

namespace {

CAccountDataPtr globalStore() {
    DealcorePtr core = Dealcore::instance();
    DataCenterPtr center = core ? core->getDataCenter() : DataCenterPtr();
    return center ? center->getGlobalData() : CAccountDataPtr();
}

void appendHistory(COrderCommand& command, const std::string& user, int operation) {
    COrderCommandOpRecordPtr entry = boost::make_shared<COrderCommandOpRecord>();
    entry->m_strTime = QDateTime::currentDateTime().toString("hh:mm:ss").toStdString();
    entry->m_strUserName = user;
    entry->m_nOperation = operation;
    command.m_opHistory.push_back(entry);
}

}  // namespace

COrderCommandPtr applyCommandOperation(int commandId, int code, const std::string& user) {
    CAccountDataPtr global = globalStore();
    if (!global) return COrderCommandPtr();
    COrderCommandPtr current = boost::dynamic_pointer_cast<COrderCommand>(
        global->getData(COrderCommand::TYPE_ID, COrderCommand::genKey(commandId)));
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
        return COrderCommandPtr();
    }
    global->updateData(next);
    return next;
}

void HostTradeStatistics::doCommandOperation(const KQ::COrderCommandPtr& command, int code, const QString& user) {
    KQ::CTradeStatistics::doCommandOperation(command, code, user);
    if (command) applyCommandOperation(command->m_nID, code, user.toStdString());
}

void HostFrontdesk::requestCommandStatus(int commandId, int targetStatus, const QString& user, const QString& remark,
                                         const std::function<void(bool)>& done, int flag) {
    KQ::CFrontdesk::requestCommandStatus(commandId, targetStatus, user, remark, done, flag);
    const int code = targetStatus == COMMAND_CANCELED ? CLIENT_COMMAND_CANCEL
                     : targetStatus == COMMAND_REJECTED ? CLIENT_COMMAND_REJECT
                                                        : 0;
    const bool applied = code != 0 && applyCommandOperation(commandId, code, user.toStdString());
    if (done) done(applied);
}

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
    m_subscription = center->subscribe("", COrderCommand::TYPE_ID, "", [](const IDataPtr& record) {
        COrderCommandPtr command = boost::dynamic_pointer_cast<COrderCommand>(record);
        // A copy: the store may file the next version while the GUI thread reads this one.
        if (command) Q_EMIT KQ::CTradeStatistics::instance()->sigPushCommand(boost::dynamic_pointer_cast<COrderCommand>(command->copy()));
    });
}

PanelHost::~PanelHost() { m_subscription.reset(); }

void PanelHost::fileCommand(const COrderCommandPtr& command) {
    CAccountDataPtr global = globalStore();
    if (global && command) global->updateData(command);
}

}  // namespace host
}  // namespace zavodurez
