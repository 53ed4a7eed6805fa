#include "PanelFixture.h"

#include <QApplication>

#include "Briefboard/data/CommandList.h"
#include "Dealcore/Dealcore.h"
#include "Dealcore/base/data/center/DataCenter.h"
#include "deskclient/Controls.h"
#include "host/panel_host/Application.h"
#include "recstore/RecordEnums.h"

namespace zavodurez {
namespace bbtest {

namespace {

// One application for every test of the run, made before the first.
class ApplicationEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "briefboard_widget_tests";
        static char* argv[] = {name, nullptr};
        m_app = host::makeApplication(argc, argv);
    }
    void TearDown() override { m_app.reset(); }

private:
    std::unique_ptr<QApplication> m_app;
};

const bool kRegistered = (::testing::AddGlobalTestEnvironment(new ApplicationEnvironment), true);

}  // namespace

const char* const PanelFixture::ME = "trader1";

void PanelFixture::SetUp() {
    (void)kRegistered;
    m_savedUser = *KQ::getUserConfig();
    m_host.reset(new host::PanelHost());
    host::DemoDay::setUpUser(ME, KQ::ROLE_200);
    host::DemoDay::addInstruments();
    m_store = host::DemoDay::openStockAccount("310000009");
    auto permissions = std::make_shared<KQ::CPermissionInfo>();
    permissions->autoAccept = 1;
    KQ::CFrontdesk::instance()->setPermissionInfo(permissions);
}

void PanelFixture::TearDown() {
    delete m_panel;
    m_panel = nullptr;
    DataCenterPtr center = Dealcore::instance()->getDataCenter();
    CAccountDataPtr global = center->getGlobalData();
    for (const IDataPtr& r : global->getVector(COrderCommand::TYPE_ID)) global->removeData(r);
    center->removeAccount(m_store->getAccountInfo()->getKey());
    m_store->clear();
    m_host.reset();
    KQ::CExchangeClient::instance()->clearInstruments();
    KQ::CSettingDialogNew::shownPages().clear();
    KQ::CFutureCovermind::instance()->clear();
    WQ::CMessageBox::setAnswerer(WQ::CMessageBox::Answerer());
    WQ::CMessageTip::clearLastTip();
    *KQ::getUserConfig() = m_savedUser;
}

KQ::CCommandPanel* PanelFixture::makePanel() {
    delete m_panel;
    m_panel = new KQ::CCommandPanel(1, nullptr);
    m_panel->setTradeType(TRADER_TYPE_STOCK);
    m_panel->resize(1400, 480);
    return m_panel;
}

std::vector<COrderCommandPtr> PanelFixture::loadDay() {
    std::vector<COrderCommandPtr> day = host::DemoDay::fileDay(m_store->getAccountInfo(), ME);
    tick();
    return day;
}

COrderCommandPtr PanelFixture::refile(int id, const std::function<void(COrderCommand&)>& change) {
    CAccountDataPtr global = Dealcore::instance()->getDataCenter()->getGlobalData();
    COrderCommandPtr filed =
        boost::dynamic_pointer_cast<COrderCommand>(global->getData(COrderCommand::TYPE_ID, COrderCommand::genKey(id)));
    if (!filed) return COrderCommandPtr();
    COrderCommandPtr next = boost::dynamic_pointer_cast<COrderCommand>(filed->copy());
    change(*next);
    host::PanelHost::fileCommand(next);
    return next;
}

QString PanelFixture::rowKey(int id) {
    for (const WQ::HpfDataPtr& row : table()->table()->model()->rows()) {
        auto data = std::dynamic_pointer_cast<KQ::CHpfCommandData>(row);
        if (data && data->command() && data->command()->m_nID == id) return data->key();
    }
    return QString();
}

QString PanelFixture::cell(int id, int column) {
    WQ::HpfDataPtr row = table()->table()->model()->getDataByKey(rowKey(id));
    return row ? row->itemText(column) : QString();
}

}  // namespace bbtest
}  // namespace zavodurez
