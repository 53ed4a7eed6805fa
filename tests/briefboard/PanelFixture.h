#pragma once
// The panel's widget tests: a QApplication on the offscreen platform for the whole run, and a
// fixture with the panel host's services over the real core, a demo user and account, and the
// day's instructions filed in the global store. The 500 ms tick is run by the test (tick()), so
// a test waits for nothing.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Briefboard/data/CommandRules.h"
#include "Briefboard/widgets/CommandPanel.h"
#include "deskclient/ClientServices.h"
#include "host/panel_host/DemoDay.h"
#include "host/panel_host/HostServices.h"
#include "support/PanelHostKit.h"

namespace zavodurez {
namespace bbtest {

class PanelFixture : public ::testing::Test {
protected:
    static constexpr const char* ME = testsupport::PanelHostKit::ME;

    void SetUp() override;
    void TearDown() override;

    // The user's role before the panel is made (the toolbar is built from it).
    void setRole(int role) { KQ::getUserConfig()->roleCode = role; }
    KQ::CCommandPanel* makePanel();
    // Files the demo day (instructions of every status) and applies it with one tick.
    std::vector<COrderCommandPtr> loadDay();
    void tick() { m_panel->slotTimeout(); }
    // A copy of a filed instruction, changed and filed again (its push follows).
    COrderCommandPtr refile(int id, const std::function<void(COrderCommand&)>& change);
    KQ::CCommandsTableWidget* table() { return m_panel->tableWidget(); }
    int rows() { return table()->table()->model()->rowCount(); }
    QString rowKey(int id);
    QString cell(int id, int column);
    const std::vector<KQ::ClientRequest>& operations() { return KQ::CTradeStatistics::instance()->requests(); }
    const std::vector<KQ::ClientRequest>& statusRequests() { return KQ::CFrontdesk::instance()->statusRequests(); }

    testsupport::PanelHostKit m_kit;
    CAccountDataPtr m_store;
    KQ::CCommandPanel* m_panel = nullptr;
};

}  // namespace bbtest
}  // namespace zavodurez
