/*
 * Supplies default service objects that record what panels ask of them, and answers lookups in the
 * user's configuration and the module switches. slot keeps one pointer per service type,
 * serviceInstance fills it on first use and installService replaces it, deleting the previous
 * object. A pointer obtained from instance() is therefore valid only until a different object is
 * installed. Lookups report a missing entry as an empty value, a null pointer or false and never
 * add one.
 */
#include "deskclient/ClientServices.h"

#include <QMetaType>

#include "recstore/RecordEnums.h"

namespace KQ {

namespace {

// One installed object of a service; the default is made on first use.
template <class T>
T*& slot() {
    // Each T gets its own static pointer. It is returned by reference so that the two functions
    // below can reassign it.
    static T* object = nullptr;
    return object;
}

template <class T>
T* serviceInstance() {
    T*& s = slot<T>();
    if (!s) {
        // Comes before the object exists, so its signals can be delivered queued from the start.
        registerClientMetaTypes();
        s = new T();
    }
    return s;
}

template <class T>
void installService(T* object) {
    registerClientMetaTypes();
    T*& s = slot<T>();
    // Installing the current object again must change nothing; without this test it would be
    // deleted and then stored as a dangling pointer.
    if (s == object) return;
    // Deletes through the base type, so a service class needs a virtual destructor. Qt connections
    // to the old object end with it, and panels have to connect to the new one. Installing null
    // empties the slot, and the next instance() call makes a fresh default.
    delete s;
    s = object;
}

// A null command is still recorded, with both ids left at 0.
ClientRequest requestOf(const COrderCommandPtr& command, int code) {
    ClientRequest r;
    if (command) {
        r.commandId = command->m_nID;
        r.localId = command->m_nLocalID;
    }
    r.code = code;
    return r;
}

}  // namespace

void registerClientMetaTypes() {
    // The initializer of a local static runs once, so repeated calls cost nothing.
    static const bool done = [] {
        // Queued delivery looks types up by name, so each string has to match the spelling used in
        // the signal declarations, namespace included.
        qRegisterMetaType<zavodurez::COrderCommandPtr>("zavodurez::COrderCommandPtr");
        qRegisterMetaType<std::string>("std::string");
        qRegisterMetaType<zavodurez::CTaskDetailPtr>("zavodurez::CTaskDetailPtr");
        qRegisterMetaType<zavodurez::CProductPtr>("zavodurez::CProductPtr");
        return true;
    }();
    (void)done;
}

// --- CTradeStatistics ---
CTradeStatistics* CTradeStatistics::instance() { return serviceInstance<CTradeStatistics>(); }
void CTradeStatistics::install(CTradeStatistics* statistics) { installService(statistics); }

void CTradeStatistics::doCommandOperation(const COrderCommandPtr& command, int code, const QString& user) {
    ClientRequest r = requestOf(command, code);
    r.user = user;
    m_requests.push_back(r);
}

// Appends the choice without replacing earlier ones, so the last entry for a trader type is the
// newest. CUserConfig::autoAccept, which isAutoAccept reads, is not touched.
void CTradeStatistics::setAutoAcceptCommands(int traderType, bool on) { m_autoAccept.emplace_back(traderType, on); }

// --- CFrontdesk ---
CFrontdesk* CFrontdesk::instance() { return serviceInstance<CFrontdesk>(); }
void CFrontdesk::install(CFrontdesk* frontdesk) { installService(frontdesk); }

void CFrontdesk::setLocalCommandId(int count) { m_localCommandId = count; }

std::shared_ptr<CPermissionInfo> CFrontdesk::getPermissionInfoPtr() { return m_permissions; }

// The operation type is stored as the request's code; the order parameters and the confirm flag
// are not recorded.
void CFrontdesk::placeCreditDirectRepay(int operationType, const COrderCommandPtr& command,
                                        const zavodurez::CCodeOrderParamVec&, bool, const QString& text, int) {
    ClientRequest r = requestOf(command, operationType);
    r.remark = text;
    m_repayRequests.push_back(r);
}

// This default never calls the completion callback; a host that wants the panel to hear the
// outcome has to call it in its override.
void CFrontdesk::requestCommandStatus(int commandId, int targetStatus, const QString& user, const QString& remark,
                                      const std::function<void(bool)>&, int) {
    ClientRequest r;
    r.commandId = commandId;
    r.code = targetStatus;
    r.user = user;
    r.remark = remark;
    m_statusRequests.push_back(r);
}

// Lets a subclass record a placing without going through the base placeTasks, which would also
// report a failure to the panel.
void CFrontdesk::recordPlacing(const COrderCommandPtr& command, const zavodurez::CCodeOrderParamVec& params,
                               int traderType, int hedgeType, int stopLossType) {
    TaskRequest r;
    r.command = command;
    r.params = params;
    r.traderType = traderType;
    r.hedgeType = hedgeType;
    r.stopLossType = stopLossType;
    m_placed.push_back(r);
}

// Records just the orders; command and the type numbers keep their defaults. The answer is false
// until setConfirmAnswer(true).
bool CFrontdesk::confirmTask(QWidget*, const zavodurez::CCodeOrderParamVec& params, bool) {
    TaskRequest r;
    r.params = params;
    m_confirms.push_back(r);
    return m_confirmAnswer;
}

bool CFrontdesk::placeTasks(int traderType, int hedgeType, const COrderCommandPtr& command,
                            const zavodurez::CCodeOrderParamVec& params, int stopLossType, bool, const std::string&,
                            const PlaceDone& done, int) {
    recordPlacing(command, params, traderType, hedgeType, stopLossType);
    // Runs before placeTasks returns, so the panel's callback must cope with being called inside
    // its own call. The message says that the trading client is not connected.
    if (done) done(false, QString::fromUtf8("交易客户端未连接"));
    return false;
}

// --- CExchangeClient ---
CExchangeClient* CExchangeClient::instance() { return serviceInstance<CExchangeClient>(); }
void CExchangeClient::install(CExchangeClient* client) { installService(client); }

std::string CExchangeClient::getMaxTradingDay() { return m_day; }

zavodurez::CInstrumentDetailPtr CExchangeClient::getCodeInfo(const QString& key) {
    // The key must equal the one given to addInstrument: an instrument added under market + code
    // only is not found by its code alone.
    auto it = m_instruments.find(key);
    return it == m_instruments.end() ? zavodurez::CInstrumentDetailPtr() : it->second;
}

// --- CUserConfig ---
QString CUserConfig::getProductName(int productId) const {
    auto it = productNames.find(productId);
    return it == productNames.end() ? QString() : it->second;
}

// Points into the map: adding other flows leaves it valid, erasing this one does not.
const CProductWorkFlow* CUserConfig::getWorkFlow(int workFlowId) const {
    auto it = workFlows.find(workFlowId);
    return it == workFlows.end() ? nullptr : &it->second;
}

QString CUserConfig::getWorkFlowName(int workFlowId) const {
    const CProductWorkFlow* flow = getWorkFlow(workFlowId);
    return flow ? flow->name : QString();
}

zavodurez::CAccountInfoPtr CUserConfig::getAccountData(const std::string& accountId) const {
    auto it = accounts.find(accountId);
    return it == accounts.end() ? zavodurez::CAccountInfoPtr() : it->second;
}

zavodurez::CProductPtr CUserConfig::getProductByID(int productId) const {
    auto it = products.find(productId);
    return it == products.end() ? zavodurez::CProductPtr() : it->second;
}

bool CUserConfig::isOperatorInFlow(int workFlowId) const {
    const CProductWorkFlow* flow = getWorkFlow(workFlowId);
    // The test for no steps must come before back(), which needs at least one. With steps {A}, {B,
    // C}, users B and C qualify and A does not.
    return flow && !flow->steps.empty() && flow->steps.back().users.contains(userName);
}

bool CUserConfig::isOperator(const COrderCommandPtr& command) const {
    return command && isOperatorInFlow(command->m_nWorkFlowID);
}

QStringList CUserConfig::getNextUsers(int workFlowId) const {
    const CProductWorkFlow* flow = getWorkFlow(workFlowId);
    if (!flow) return QStringList();
    // Writing i + 1 < size avoids the unsigned wrap of size - 1 when there are no steps. With
    // steps {A}, {B}, {C}, user B gets {C}, while C, in the last step, gets an empty list. A user
    // in several steps gets the one after the first match.
    for (size_t i = 0; i + 1 < flow->steps.size(); ++i) {
        if (flow->steps[i].users.contains(userName)) return flow->steps[i + 1].users;
    }
    return QStringList();
}

bool CUserConfig::isControlVisible(int traderType, int controlId) const {
    auto t = controlVisible.find(traderType);
    if (t == controlVisible.end()) return false;
    auto c = t->second.find(controlId);
    return c != t->second.end() && c->second;
}

bool CUserConfig::isAutoAccept(int traderType) const {
    auto it = autoAccept.find(traderType);
    return it != autoAccept.end() && it->second;
}

// Cannot be replaced as the installable services can: a host fills the one configuration in place
// through getUserConfig().
CUserManager* CUserManager::instance() {
    static CUserManager manager;
    return &manager;
}

CUserConfig* getUserConfig() { return CUserManager::instance()->getUserConfig(); }

// --- module switches ---
LuaModuleCtrl* LuaModuleCtrl::instance() {
    static LuaModuleCtrl ctrl;
    return &ctrl;
}

bool LuaModuleCtrl::checkModule(const QStringList& path) const {
    // {"mdl_order", "mdl_order_trigger_price"} is looked up as
    // "mdl_order/mdl_order_trigger_price". Each full path has its own switch, so turning
    // "mdl_order" on does not turn on anything below it, and a path never set is off.
    auto it = m_modules.find(path.join("/"));
    return it != m_modules.end() && it->second;
}

void LuaModuleCtrl::setModule(const QStringList& path, bool on) { m_modules[path.join("/")] = on; }

// --- futures hedge starter, settings ---
CFutureCovermind* CFutureCovermind::instance() { return serviceInstance<CFutureCovermind>(); }
void CFutureCovermind::install(CFutureCovermind* covermind) { installService(covermind); }

void CFutureCovermind::start(const COrderCommandPtr& command) {
    if (command) m_started.push_back(command->m_nID);
}

// Returned by mutable reference, so whoever shows the pages can also empty the list.
std::vector<int>& CSettingDialogNew::shownPages() {
    static std::vector<int> pages;
    return pages;
}

void CSettingDialogNew::showSettingPage(int page) { shownPages().push_back(page); }

bool isDirectRepay(int operationType) {
    return operationType == zavodurez::OPT_DIRECT_CASH_REPAY || operationType == zavodurez::OPT_DIRECT_SECU_REPAY;
}

QString accountDisplayIDQs(const zavodurez::CAccountInfo& account) {
    // The sub-account id wins when present: sub-account "12" of account "900" is displayed as
    // "12".
    return sToQs(account.m_strSubAccountId.empty() ? account.m_strAccountId : account.m_strSubAccountId);
}

}  // namespace KQ
