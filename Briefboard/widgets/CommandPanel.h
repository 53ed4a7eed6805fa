#pragma once
// The instruction panel, the one class the plug-in exports: the day's instructions the user may
// see for the panel's trader type, kept current from the client's pushes (merged between
// 500 ms ticks), a status filter, cancel-all and reject-all, auto-accept, the settings pages and
// the one-command card.
#include <QTimer>

#include "Briefboard/data/CommandList.h"
#include "Briefboard/widgets/CommandDetail.h"
#include "Briefboard/widgets/CommandsTableWidget.h"
#include "deskclient/Controls.h"
#include "deskclient/DockPanel.h"

namespace KQ {

class CCommandPanel : public ITradeDockableWidget {
    Q_OBJECT
public:
    // Toolbar controls.
    enum { BUTTON_CANCEL_ALL = 4, BUTTON_REJECT_ALL = 5, BUTTON_SETTINGS = 6, BUTTON_BLACKLIST = 7,
           CHECKBOX_AUTO_ACCEPT = 100000 };
    // Control-visibility ids of the user's settings.
    enum { CONTROL_CANCEL_ALL = 1, CONTROL_REJECT_ALL = 9 };
    static constexpr int REFRESH_MS = 500;

    CCommandPanel(int id, QWidget* parent);
    ~CCommandPanel() override;

    void setParam(const QString& text) override;
    QString param() const override;
    void loadAccountGroupSettings() override;
    void refreshAccounts() override;
    void clear() override;
    void onTimer(int flags) override;
    void setTradeType(int traderType) override;
    void setAutoAccept(int traderType, bool on);
    bool handleEvent(int event, int first, int second, const QString& text, void* data) override;

    CCommandsTableWidget* tableWidget() const { return m_table; }
    CCommandOneCommandPanel* card() const { return m_card; }
    WQ::CComboPushButton* filterButton() const { return m_filter; }
    WQ::CSmallNoNormalButton* cancelAllButton() const { return m_cancelAll; }
    WQ::CSmallNoNormalButton* rejectAllButton() const { return m_rejectAll; }
    WQ::CSmallNoNormalButton* blacklistButton() const { return m_blacklist; }
    WQ::CPushButton* settingsButton() const { return m_settings; }
    WQ::CCheckBox* autoAcceptBox() const { return m_autoAccept; }
    const CommandInfoList& pending() const { return m_pending; }

Q_SIGNALS:
    void sigSingleCommand(std::string key);
    void sigCmdFinished(std::string key, bool finished);
    void sigAutoAcceptChanged(int traderType, bool on);
    void sigPatchCommand(QString lines);

public Q_SLOTS:
    void slotTimeout();
    void slotPushCommand(zavodurez::COrderCommandPtr command);
    void slotNewTradingDay(std::string day);
    void slotAutoAcceptCommands(bool on);
    void slotShowLocalCommand(zavodurez::COrderCommandPtr command);
    void slotRemoveLocalCommand(zavodurez::COrderCommandPtr command);
    void slotStockUnitChange();

protected:
    void createUi();
    void initCommands();
    void clearCommands();

private:
    WQ::CSmallNoNormalButton* m_cancelAll = nullptr;
    WQ::CSmallNoNormalButton* m_rejectAll = nullptr;
    WQ::CCheckBox* m_autoAccept = nullptr;
    CCommandsTableWidget* m_table = nullptr;
    CCommandOneCommandPanel* m_card = nullptr;
    WQ::CComboPushButton* m_filter = nullptr;
    QTimer* m_timer = nullptr;
    CommandInfoList m_pending;
    WQ::CPushButton* m_settings = nullptr;
    WQ::CSmallNoNormalButton* m_blacklist = nullptr;
};

}  // namespace KQ

// The plug-in's entry for a host that loads it by name.
extern "C" QWidget* briefboardCreatePanel(int id, QWidget* parent);
