#include "FairPanelFixture.h"

#include "Dealcore/Dealcore.h"
#include "Dealcore/base/data/center/DataCenter.h"
#include "recstore/RecordEnums.h"
#include "support/PanelApplication.h"

namespace zavodurez {
namespace ehtest {

namespace {
const bool kRegistered = testsupport::registerPanelApplication("evenhand_widget_tests");
}  // namespace

void FairPanelFixture::SetUp() {
    (void)kRegistered;
    m_kit.setUp("310000051");
    host::DemoDay::setTradeDay();
    host::DemoDay::fairTradeProduct(true);
    m_day = host::DemoDay::fileFairTrades(m_kit.store()->getAccountInfo(), ME);
}

void FairPanelFixture::TearDown() {
    delete m_panel;
    m_panel = nullptr;
    // The fair-trade manager keeps every instruction it heard of: ended, they are not offered again.
    for (const COrderCommandPtr& c : m_day) refile(c->m_nID, [](COrderCommand& next) { next.m_eStatus = COMMAND_COMPLETED; });
    m_kit.tearDown();
    Dealcore::instance()->getDataCenter()->setExchanges({});
}

KQ::CFairTradePanel* FairPanelFixture::makePanel() {
    delete m_panel;
    m_panel = new KQ::CFairTradePanel(1, nullptr);
    m_panel->resize(1200, 360);
    return m_panel;
}

QString FairPanelFixture::cell(int commandId, int column) {
    WQ::HpfDataPtr row = m_panel->rows().model().getDataByKey(KQ::fair::rowKeyOf(commandId, 0));
    return row ? row->itemText(column) : QString();
}

}  // namespace ehtest
}  // namespace zavodurez
