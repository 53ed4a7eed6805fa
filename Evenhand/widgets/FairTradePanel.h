#pragma once
// The fair-trade panel: the open fair-trade instructions the user carries out, one row per
// instrument parameter, a total volume for this time split over the rows in proportion to what
// each still lacks (cut to trading units), and the split placed as tasks through the client.
//
// Threads: the fair-trade manager calls updateCommand on its thread and the task records reach
// onTaskDetail on the thread that publishes them; both only emit queued signals. Everything else
// runs on the GUI thread, the kept instructions included.
#include <map>
#include <memory>
#include <string>

#include "Dealcore/base/data/center/FairTradeManager.h"
#include "Dealcore/base/data/store/SubTable.h"
#include "Evenhand/data/FairRows.h"
#include "Evenhand/widgets/FairTradeTable.h"
#include "deskclient/ClientServices.h"
#include "deskclient/Controls.h"
#include "deskclient/DockPanel.h"
#include "deskclient/Inputs.h"

namespace KQ {

class CFairTradePanel : public ITradeDockableWidget {
    Q_OBJECT
public:
    // Control ids of the panel's UI events.
    enum { ID_PRICE_VALUE = 1, ID_TOTAL = 2, ID_ORDER = 3, ID_TABLE = 4, ID_NAMES = 5, ID_DIRECTION = 7 };
    static constexpr int TOTAL_MAX = 1000000;
    static constexpr int TOTAL_INITIAL = 100;

    CFairTradePanel(int id, QWidget* parent);
    ~CFairTradePanel() override;

    void setParam(const QString& text) override;
    QString param() const override;
    // Only logs: the rows and instructions stay.
    void clear() override;
    bool handleEvent(int event, int first, int second, const QString& text, void* data) override;

    // From the fair-trade manager, on its thread.
    void updateCommand(const zavodurez::COrderCommandPtr& command);
    void updateStatData();
    void filterAccountData(const WQ::ColumnFilterMap& filters);
    // From the data centre, on the publishing thread.
    void onTaskDetail(const zavodurez::IDataPtr& record);
    // The row showing the parameter; 0 when none does.
    int rowIndexByParam(const zavodurez::CCodeOrderParam& param) const;
    // Forgets the rows and the kept instructions.
    void doClear();
    // Takes the shown rows that fail a column filter out of the table (the next rebuild
    // applies the panel's own filters again).
    void filterByTable(const WQ::ColumnFilterMap& filters);

    CFairTradeTable* table() const { return m_table; }
    WQ::CParameterCell* totalCell() const { return m_total; }
    WQ::COpButton* orderButton() const { return m_order; }
    WQ::CComboBox* nameSelector() const { return m_names; }
    WQ::CComboBox* directionSelector() const { return m_direction; }
    WQ::CComboPushButton* priceCompare() const { return m_priceCompare; }
    WQ::CLineEdit* priceValue() const { return m_priceValue; }
    const fair::FairRows& rows() const { return m_rows; }
    const std::map<int, zavodurez::COrderCommandPtr>& commands() const { return m_commands; }

Q_SIGNALS:
    void sigCommand(zavodurez::COrderCommandPtr command);
    void reloadParams();
    void sigTaskDetail(zavodurez::CTaskDetailPtr task, bool prompt);

public Q_SLOTS:
    void updateCommandStatus(zavodurez::COrderCommandPtr command);
    void filterAndSplit();
    void onPushProduct(const zavodurez::CProductPtr& product);
    void slotTimeout() {}
    void slotTaskDetail(zavodurez::CTaskDetailPtr task, bool prompt);

protected:
    void createUi();
    void initTable();
    void reloadData();
    void calcSplitCount();
    void calcParamMinCount();
    void doOperation();
    // The instruction's shown parameters with the shares of column 8; shares of 0 are left out.
    void fillStockParams(const zavodurez::COrderCommandPtr& command, zavodurez::CCodeOrderParamVec& out) const;
    bool isStkSubjects(const zavodurez::COrderCommandPtr& command) const;

private:
    struct Guard;

    fair::RowFilter currentFilter() const;
    void showResult(const QString& text);

    WQ::CSimpleTextWidget* m_priceCaption = nullptr;
    WQ::CComboPushButton* m_priceCompare = nullptr;
    WQ::CLineEdit* m_priceValue = nullptr;
    CFairTradeTable* m_table = nullptr;
    WQ::CParameterCell* m_total = nullptr;
    WQ::COpButton* m_order = nullptr;
    WQ::CComboBox* m_names = nullptr;
    WQ::CComboBox* m_direction = nullptr;
    std::map<int, zavodurez::COrderCommandPtr> m_commands;
    fair::FairRows m_rows;
    bool m_updating = false;
    bool m_ready = false;  // the controls are built
    WQ::ColumnFilterMap m_filters;
    std::string m_user;  // the logged-in user in the local code page
    // Cleared by the destructor: the service callbacks become no-ops.
    std::shared_ptr<Guard> m_guard;
    zavodurez::FairTradeManager::CallBackId m_callback = 0;
    zavodurez::SubRequestPtr m_taskSubscription;
};

}  // namespace KQ

// The plug-in's entry for a host that loads it by name.
extern "C" QWidget* evenhandCreatePanel(int id, QWidget* parent);
