/*
 * Brings up the host kit for one test, builds the panel on request and reads its rows back as
 * text. SetUp starts the kit and takes the account store from it; loadDay files the instructions
 * against that store's account and then ticks the panel. A test has to call makePanel before
 * loadDay, because tick goes through m_panel, which is null until then.
 */
#include "PanelFixture.h"

#include <QApplication>

#include "Briefboard/data/CommandList.h"
#include "Dealcore/Dealcore.h"
#include "Dealcore/base/data/center/DataCenter.h"
#include "deskclient/Controls.h"
#include "recstore/RecordEnums.h"
#include "support/PanelApplication.h"

namespace zavodurez {
namespace bbtest {

namespace {

const bool kRegistered = testsupport::registerPanelApplication("briefboard_widget_tests");

}  // namespace

void PanelFixture::SetUp() {
    (void)kRegistered;
    m_kit.setUp("310000009");
    m_store = m_kit.store();
    auto permissions = std::make_shared<KQ::CPermissionInfo>();
    permissions->autoAccept = 1;
    KQ::CFrontdesk::instance()->setPermissionInfo(permissions);
}

void PanelFixture::TearDown() {
    // The panel goes first, while the kit's services are still up. Without a panel the pointer is
    // null and the delete does nothing.
    delete m_panel;
    m_panel = nullptr;
    m_kit.tearDown();
    KQ::CSettingDialogNew::shownPages().clear();
    KQ::CFutureCovermind::instance()->clear();
}

KQ::CCommandPanel* PanelFixture::makePanel() {
    // A second call replaces the panel, so a pointer kept from the first one dangles.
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
    return host::PanelHost::refileCommand(id, change);
}

QString PanelFixture::rowKey(int id) {
    for (const WQ::HpfDataPtr& row : table()->table()->model()->rows()) {
        auto data = std::dynamic_pointer_cast<KQ::CHpfCommandData>(row);
        // Rows of another type or without an instruction are skipped; an id with no row ends in a
        // null QString.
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
