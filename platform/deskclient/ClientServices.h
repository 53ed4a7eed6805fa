#pragma once
// The desktop client's services that a panel uses: the trading client (CFrontdesk), its
// instruction statistics (CTradeStatistics), the exchange information (CExchangeClient), the
// logged-in user's configuration (CUserConfig through getUserConfig), the module switches
// (LuaModuleCtrl), the futures hedge starter (CFutureCovermind) and the settings dialog.
//
// Each service is a singleton a host installs (install(), taking ownership); until then a
// default object answers. The defaults do nothing with a request but record it (requests()),
// so a host subclass calls the base first and then acts on the trading core. GUI thread only;
// the Qt signals are emitted by the host, from any thread (panels connect them queued or
// automatic).
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QObject>
#include <QString>
#include <QStringList>

class QWidget;

#include "recstore/records/CAccountInfo.h"
#include "recstore/records/CInstrumentDetail.h"
#include "recstore/records/COrderCommand.h"
#include "recstore/records/CProduct.h"
#include "recstore/records/CTaskDetail.h"

Q_DECLARE_METATYPE(zavodurez::COrderCommandPtr)
Q_DECLARE_METATYPE(zavodurez::CTaskDetailPtr)
Q_DECLARE_METATYPE(zavodurez::CProductPtr)
Q_DECLARE_METATYPE(std::string)

namespace KQ {

using zavodurez::COrderCommandPtr;

// Registers the signal argument types for queued delivery; every install() calls it.
void registerClientMetaTypes();

// One request a panel made of the trading client.
struct ClientRequest {
    int commandId = 0;
    int localId = 0;
    int code = 0;       // operation code or target status
    QString user;
    QString remark;     // command-status requests
};

class CTradeStatistics : public QObject {
    Q_OBJECT
public:
    static CTradeStatistics* instance();
    static void install(CTradeStatistics* statistics);

    // 1020 execute, 1021 dispatch to `user`, 1022 reject, 1023 cancel; the changed instruction
    // comes back later as a push.
    virtual void doCommandOperation(const COrderCommandPtr& command, int code, const QString& user);
    virtual void setAutoAcceptCommands(int traderType, bool on);

    const std::vector<ClientRequest>& requests() const { return m_requests; }
    const std::vector<std::pair<int, bool> >& autoAcceptChoices() const { return m_autoAccept; }
    void clearRequests() { m_requests.clear(); m_autoAccept.clear(); }

Q_SIGNALS:
    void sigPushCommand(zavodurez::COrderCommandPtr command);
    void sigAutoAcceptCommands(bool on);

private:
    std::vector<ClientRequest> m_requests;
    std::vector<std::pair<int, bool> > m_autoAccept;
};

// The client's global feature permissions.
struct CPermissionInfo {
    int autoAccept = 0;  // 1 = allowed
};

class CFrontdesk : public QObject {
    Q_OBJECT
public:
    static CFrontdesk* instance();
    static void install(CFrontdesk* frontdesk);

    virtual void setLocalCommandId(int count);
    // May be empty.
    virtual std::shared_ptr<CPermissionInfo> getPermissionInfoPtr();
    virtual void placeCreditDirectRepay(int operationType, const COrderCommandPtr& command,
                                        const zavodurez::CCodeOrderParamVec& params, bool confirm,
                                        const QString& text, int flag);
    // Asks the server to move an instruction to `targetStatus`; `done` may be empty.
    virtual void requestCommandStatus(int commandId, int targetStatus, const QString& user, const QString& remark,
                                      const std::function<void(bool)>& done, int flag);

    // What placing tasks came to: placed, or the reason it did not (shown to the user).
    typedef std::function<void(bool placed, const QString& message)> PlaceDone;
    // Asks the user to confirm the orders; the default answers with confirmAnswer().
    virtual bool confirmTask(QWidget* parent, const zavodurez::CCodeOrderParamVec& params, bool flag);
    // Places the instruction's orders as tasks; `done` (may be empty) hears the outcome. The
    // default places nothing and answers false.
    virtual bool placeTasks(int traderType, int hedgeType, const COrderCommandPtr& command,
                            const zavodurez::CCodeOrderParamVec& params, int stopLossType, bool flag,
                            const std::string& text, const PlaceDone& done, int taskGroup);
    // The client has logged in and loaded its records. Any thread.
    virtual bool inited() const { return m_inited.load(); }
    // The user wants a prompt when a task changes. Any thread.
    virtual bool prompTask() const { return m_promptTask.load(); }

    void setPermissionInfo(const std::shared_ptr<CPermissionInfo>& info) { m_permissions = info; }
    int localCommandId() const { return m_localCommandId; }
    const std::vector<ClientRequest>& statusRequests() const { return m_statusRequests; }
    const std::vector<ClientRequest>& repayRequests() const { return m_repayRequests; }
    void clearRequests() { m_statusRequests.clear(); m_repayRequests.clear(); m_confirms.clear(); m_placed.clear(); }

    // One confirmation or placing request of a panel: the instruction and its orders.
    struct TaskRequest {
        COrderCommandPtr command;
        zavodurez::CCodeOrderParamVec params;
        int traderType = 0;
        int hedgeType = 0;
        int stopLossType = 0;
    };
    const std::vector<TaskRequest>& confirmRequests() const { return m_confirms; }
    const std::vector<TaskRequest>& placeRequests() const { return m_placed; }
    void setConfirmAnswer(bool answer) { m_confirmAnswer = answer; }
    bool confirmAnswer() const { return m_confirmAnswer; }
    void setInited(bool on) { m_inited = on; }
    void setPromptTask(bool on) { m_promptTask = on; }

Q_SIGNALS:
    void sigShowLocalCommand(zavodurez::COrderCommandPtr command);
    void sigRemoveLocalCommand(zavodurez::COrderCommandPtr command);
    void sigStockUnitChange();
    // The user's products changed (their flags included).
    void sigRefreshProduct(const zavodurez::CProductPtr& product);

protected:
    void recordPlacing(const COrderCommandPtr& command, const zavodurez::CCodeOrderParamVec& params, int traderType,
                       int hedgeType, int stopLossType);

private:
    std::vector<TaskRequest> m_confirms;
    std::vector<TaskRequest> m_placed;
    bool m_confirmAnswer = false;
    std::atomic<bool> m_inited{true};
    std::atomic<bool> m_promptTask{false};
    int m_localCommandId = 0;
    std::shared_ptr<CPermissionInfo> m_permissions;
    std::vector<ClientRequest> m_statusRequests;
    std::vector<ClientRequest> m_repayRequests;
};

class CExchangeClient : public QObject {
    Q_OBJECT
public:
    static CExchangeClient* instance();
    static void install(CExchangeClient* client);

    // The current trading day, in the form of an instruction's m_strTradingDay.
    virtual std::string getMaxTradingDay();
    // The code alone or market + code; empty when unknown.
    virtual zavodurez::CInstrumentDetailPtr getCodeInfo(const QString& key);

    void setMaxTradingDay(const std::string& day) { m_day = day; }
    void addInstrument(const QString& key, const zavodurez::CInstrumentDetailPtr& detail) { m_instruments[key] = detail; }
    void clearInstruments() { m_instruments.clear(); }

Q_SIGNALS:
    void sigNewTradingDate(std::string day);

private:
    std::string m_day;
    std::map<QString, zavodurez::CInstrumentDetailPtr> m_instruments;
};

// Role numbers of the user's configuration (CUserConfig::roleCode).
enum ERoleCode {
    ROLE_80 = 80,
    ROLE_90 = 90,
    ROLE_91 = 91,
    ROLE_100 = 100,
    ROLE_101 = 101,
    ROLE_102 = 102,
    ROLE_200 = 200,  // carries instructions out (places their orders)
    ROLE_400 = 400,
    ROLE_500 = 500,
};

struct CUserInfo {
    std::map<std::string, int> permissions;  // "autoexecution", "revokecmd": 0 denies
};

struct CWorkFlowStep {
    QString name;
    QStringList users;
};

struct CProductWorkFlow {
    int id = 0;
    QString name;
    int productId = 0;
    std::vector<CWorkFlowStep> steps;
};

class CUserConfig {
public:
    QString userName;
    int roleCode = 0;
    bool shareUnit = false;  // on: stock volumes in shares; off: A- and B-shares in trading units
    std::map<int, std::map<int, bool> > controlVisible;  // trader type -> control id -> visible
    std::map<int, bool> autoAccept;                       // trader type -> switch
    std::map<int, CProductWorkFlow> workFlows;
    std::map<int, QString> productNames;
    std::map<std::string, zavodurez::CAccountInfoPtr> accounts;  // by account id
    std::map<int, zavodurez::CProductPtr> products;              // by product id
    std::shared_ptr<CUserInfo> userInfo;

    // Empty when the user has no such product.
    zavodurez::CProductPtr getProductByID(int productId) const;
    // The user carries out instructions of the work flow (is in its last step).
    bool isOperatorInFlow(int workFlowId) const;

    std::shared_ptr<CUserInfo> getUserInfo() const { return userInfo; }
    QString getProductName(int productId) const;
    QString getWorkFlowName(int workFlowId) const;
    zavodurez::CAccountInfoPtr getAccountData(const std::string& accountId) const;
    const CProductWorkFlow* getWorkFlow(int workFlowId) const;
    // The user acts in the last step of the instruction's work flow (carries it out).
    bool isOperator(const COrderCommandPtr& command) const;
    // The users of the step after the user's own in the work flow.
    QStringList getNextUsers(int workFlowId) const;
    // The visible flag of a control of the trader type; absent is hidden.
    bool isControlVisible(int traderType, int controlId) const;
    bool isAutoAccept(int traderType) const;
};

class CUserManager {
public:
    static CUserManager* instance();
    CUserConfig* getUserConfig() { return &m_config; }

private:
    CUserConfig m_config;
};

// Never null.
CUserConfig* getUserConfig();

class LuaModuleCtrl {
public:
    static LuaModuleCtrl* instance();
    // Whether the module named by the path (e.g. "mdl_order", "mdl_order_trigger_price") is on.
    bool checkModule(const QStringList& path) const;
    void setModule(const QStringList& path, bool on);

private:
    std::map<QString, bool> m_modules;
};

class CFutureCovermind {
public:
    static CFutureCovermind* instance();
    virtual ~CFutureCovermind() = default;
    static void install(CFutureCovermind* covermind);
    virtual void start(const COrderCommandPtr& command);
    const std::vector<int>& started() const { return m_started; }
    void clear() { m_started.clear(); }

private:
    std::vector<int> m_started;
};

enum ESettingPage { ID_SETTING_NAVI_CONTROLVISIBLE = 1, ID_SETTING_NAVI_TRADE_BLACKLIST = 2 };

class CSettingDialogNew {
public:
    static void showSettingPage(int page);
    // The pages asked for, in order (the host shows them).
    static std::vector<int>& shownPages();
};

bool isDirectRepay(int operationType);
QString accountDisplayIDQs(const zavodurez::CAccountInfo& account);

inline QString sToQs(const std::string& s) { return QString::fromStdString(s); }
inline std::string qsToS(const QString& s) { return s.toStdString(); }

}  // namespace KQ
