#include "Briefboard/widgets/ProgressTable.h"

#include <algorithm>

#include <QApplication>
#include <QTableView>
#include <QClipboard>
#include <QVBoxLayout>

#include "deskclient/ClientServices.h"
#include "deskclient/Dialogs.h"
#include "recstore/RecordEnums.h"

namespace KQ {

namespace {
const int kAllMenus = 0xff;
// The order-operation panel that carries out a re-order.
const char* const kOrderPanelName = "下单面板";
const int kBarWidth = 120;
}  // namespace

CComandProgressTable::CComandProgressTable(QWidget* parent)
    : WQ::CPlinthui("command_progress", false, parent), m_model(new CCommandProgressTableModel()) {
    QVBoxLayout* layout = new QVBoxLayout();
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    WQ::CAutoExpandToolBar* toolbar = new WQ::CAutoExpandToolBar(nullptr, -1);
    WQ::CSmallNoNormalButton* copy = new WQ::CSmallNoNormalButton(BUTTON_COPY, true, this);
    copy->setText(QString::fromUtf8("复制未成量"));
    copy->resize(70, 22);
    toolbar->addToolItem(copy, false);
    m_reorder = new WQ::CSmallNoNormalButton(BUTTON_REORDER, true, this);
    m_reorder->setText(QString::fromUtf8("补单"));
    m_reorder->resize(30, 22);
    toolbar->addToolItem(m_reorder, false);
    m_reorder->hide();
    m_table = new WQ::CBaseHighPerformanceTable(0, this, kAllMenus);
    m_table->setDataModel(m_model.get());
    m_table->updateTable();
    m_table->setColumnDelegate(PROGRESS_COL_BAR, new WQ::CBaseTableColumnProgressWidgetDelegate(PROGRESS_COL_BAR, m_table));
    layout->addWidget(toolbar);
    layout->addWidget(m_table);
    m_table->setColumnVisible(PROGRESS_COL_TASK, false);
    setLayout(layout);
}

CComandProgressTable::~CComandProgressTable() { m_table->setDataModel(nullptr); }

void CComandProgressTable::updateCommand(const COrderCommandPtr& command) {
    if (!command) return;
    m_command = command;
    auto* bars = dynamic_cast<WQ::CBaseTableColumnProgressWidgetDelegate*>(m_table->columnDelegate(PROGRESS_COL_BAR));
    const std::vector<ProgressBar> figures = updateProgressRows(*m_model, command, getUserConfig()->shareUnit);
    if (bars) {
        for (const ProgressBar& b : figures) {
            WQ::CProgressData d;
            d.total = b.volume;
            d.done = b.dealt;
            d.showText = true;
            d.reversed = false;
            bars->setItemData(b.key, d);
        }
    }
    m_reorder->setVisible(showsReorder(m_traderType, m_hasTraderType, command));
    m_table->updateTable();
}

void CComandProgressTable::clear() {
    if (!m_model) return;
    m_model->clear();
    m_table->updateTable();
}

void CComandProgressTable::adjustColumnWidth() {
    m_table->adjustVisibleRowsColumnWidth();
    // The bar has no text width of its own.
    m_table->view()->setColumnWidth(PROGRESS_COL_BAR, std::max(m_table->columnWidth(PROGRESS_COL_BAR), kBarWidth));
}

void CComandProgressTable::setTradeType(int traderType) {
    m_traderType = traderType;
    m_hasTraderType = true;
}

bool CComandProgressTable::handleEvent(int event, int first, int, const QString&, void*) {
    if (event != WQ::UI_EVENT_CLICKED) return false;
    if (!m_command) return true;
    const QStringList lines = unfilledLines(m_command);
    if (first == BUTTON_COPY) {
        QApplication::clipboard()->setText(lines.join("\n"));
    } else if (first == BUTTON_REORDER && m_command->m_eTradeType == zavodurez::TRADER_TYPE_BASKET) {
        const int working = workingOrderCount(m_command);
        QMessageBox::StandardButton answer = QMessageBox::Ok;
        if (working > 0) {
            answer = WQ::CMessageBox::question(
                this, QString::fromUtf8("补单提示"),
                QString::fromUtf8("指令%1 还有%2 个委托未撤销, 是否继续补单?").arg(m_command->m_nID, 0, 10, QChar(' ')).arg(working, 0, 10, QChar(' ')),
                QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::NoButton);
        }
        if (answer == QMessageBox::Ok) {
            Q_EMIT sigPatchCommand(lines.join("\n"));
            WQ::CMessageTip::showTip(m_reorder, 0x44,
                                     tr("补单已就绪, 请到 ") + QString::fromUtf8(kOrderPanelName) + QString::fromUtf8(" 执行补单!"),
                                     3, 300);
        }
    }
    return true;
}

}  // namespace KQ
