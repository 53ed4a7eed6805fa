#pragma once
// What a panel's widget test sets up around its panel: the panel host's services over the real
// core, the demo user (role 200) and instruments, a stock account registered in the data centre;
// and what it takes away again: the instructions and task records of the global store, the
// account, the services, the instruments, the answers and tips, the user as it was.
#include <functional>
#include <memory>
#include <string>

#include "Dealcore/Dealcore.h"
#include "Dealcore/base/data/center/DataCenter.h"
#include "deskclient/ClientServices.h"
#include "deskclient/Controls.h"
#include "deskclient/Dialogs.h"
#include "host/panel_host/DemoDay.h"
#include "host/panel_host/HostServices.h"

namespace testsupport {

class PanelHostKit {
public:
    static constexpr const char* ME = "trader1";

    void setUp(const std::string& accountId) {
        m_savedUser = *KQ::getUserConfig();
        m_host.reset(new zavodurez::host::PanelHost());
        zavodurez::host::DemoDay::setUpUser(ME, KQ::ROLE_200);
        zavodurez::host::DemoDay::addInstruments();
        m_store = zavodurez::host::DemoDay::openStockAccount(accountId);
    }
    void tearDown() {
        zavodurez::DataCenterPtr center = zavodurez::Dealcore::instance()->getDataCenter();
        zavodurez::CAccountDataPtr global = center->getGlobalData();
        for (int type : {zavodurez::COrderCommand::TYPE_ID, zavodurez::CTaskDetail::TYPE_ID})
            for (const zavodurez::IDataPtr& r : global->getVector(type)) global->removeData(r);
        center->removeAccount(m_store->getAccountInfo()->getKey());
        m_store->clear();
        m_host.reset();
        KQ::CExchangeClient::instance()->clearInstruments();
        KQ::CFrontdesk::instance()->clearRequests();
        WQ::CMessageBox::setAnswerer(WQ::CMessageBox::Answerer());
        WQ::CMessageTip::clearLastTip();
        *KQ::getUserConfig() = m_savedUser;
    }
    const zavodurez::CAccountDataPtr& store() const { return m_store; }

private:
    std::unique_ptr<zavodurez::host::PanelHost> m_host;
    zavodurez::CAccountDataPtr m_store;
    KQ::CUserConfig m_savedUser;
};

}  // namespace testsupport
