#pragma once
// The fair-trade panel's widget tests: the panel host's services over the real core (its task
// centre included), a demo user of role 200 and a stock account, the trading day, the product
// with fair trading on and three running fair-trade instructions filed in the global store.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Evenhand/widgets/FairTradePanel.h"
#include "deskclient/ClientServices.h"
#include "host/panel_host/DemoDay.h"
#include "host/panel_host/HostServices.h"
#include "support/PanelHostKit.h"

namespace zavodurez {
namespace ehtest {

class FairPanelFixture : public ::testing::Test {
protected:
    static constexpr const char* ME = testsupport::PanelHostKit::ME;

    void SetUp() override;
    void TearDown() override;

    KQ::CFairTradePanel* makePanel();
    host::HostFrontdesk* frontdesk() { return dynamic_cast<host::HostFrontdesk*>(KQ::CFrontdesk::instance()); }
    // The shown cell of the instruction's first parameter; empty when it has no row.
    QString cell(int commandId, int column);
    int rows() { return m_panel->rows().model().rowCount(); }
    // A copy of a filed instruction, changed and filed again (its push follows).
    COrderCommandPtr refile(int id, const std::function<void(COrderCommand&)>& change) {
        return host::PanelHost::refileCommand(id, change);
    }

    testsupport::PanelHostKit m_kit;
    std::vector<COrderCommandPtr> m_day;
    KQ::CFairTradePanel* m_panel = nullptr;
};

}  // namespace ehtest
}  // namespace zavodurez
