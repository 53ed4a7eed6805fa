#include "Briefboard/widgets/SourceDialog.h"

#include "Briefboard/data/CommandRules.h"

namespace KQ {

namespace {
// Exactly these flags: no sorting flag, the history keeps the command's order.
const int kHistoryFlags = 0x11;
}  // namespace

CCommandSourceWidget::CCommandSourceWidget(QWidget* parent) : WQ::CCommonDialog(parent), m_table(new WQ::COddEvenRowTable(0, this)) {
    m_table->setFlag(kHistoryFlags);
    QStringList headers;
    for (const char* h : {"时间", "用户名称", "操作", "MAC地址", "外网地址", "CPU ID", "磁盘ID", "GUID", "CPU标识",
                          "BIOS ID", "主机名称", "磁盘信息", "内网地址"})
        headers << QString::fromUtf8(h);
    m_table->setColumns(headers);
    setInnerWidget(m_table);
    setTitle(QString::fromUtf8("来源详情"));
}

void CCommandSourceWidget::setCommand(const zavodurez::COrderCommandPtr& command) {
    if (!m_table || !command) return;
    m_table->clear();
    m_table->setRowCount(static_cast<int>(command->m_opHistory.size()));
    int row = 0;
    for (const zavodurez::COrderCommandOpRecordPtr& e : command->m_opHistory) {
        if (e) {
            const QString cells[] = {
                QString::fromStdString(e->m_strTime),     QString::fromStdString(e->m_strUserName),
                historyOperationText(e->m_nOperation),    QString::fromStdString(e->m_strMac),
                QString::fromStdString(e->m_strExternalIp), QString::fromStdString(e->m_strCpuId),
                QString::fromStdString(e->m_strDiskId),   QString::fromStdString(e->m_strGuid),
                QString::fromStdString(e->m_strCpuIdEx),  QString::fromStdString(e->m_strBiosId),
                QString::fromStdString(e->m_strHostName), QString::fromStdString(e->m_strDiskInfo),
                QString::fromStdString(e->m_strInternalIp)};
            for (int c = 0; c < 13; ++c) m_table->setItemText(row, c, cells[c], false);
        }
        ++row;
    }
    m_table->updateUi();
    m_table->adjustColumnWidth();
}

void CCommandSourceWidget::adjustColumnWidths() {
    if (m_table) m_table->adjustVisibleRowsColumnWidth();
}

void CCommandSourceWidget::loadConfigStr(const QString& text) {
    if (m_table) m_table->loadConfigStr(text);
}

QString CCommandSourceWidget::saveConfigStr() const { return m_table ? m_table->saveConfigStr() : QString(); }

}  // namespace KQ
