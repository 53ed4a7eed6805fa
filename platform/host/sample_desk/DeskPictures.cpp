#include "host/sample_desk/DeskPictures.h"

#include <cstdlib>
#include <memory>

#include <boost/filesystem.hpp>

#include <QApplication>
#include <QTabWidget>

#include "Dealcore/Dealcore.h"
#include "Dealcore/base/data/center/DataCenter.h"
#include "Dealcore/base/data/rules/DoubleCompare.h"
#include "Dealcore/base/task/trade/CCommonTradeFunc.h"
#include "deskclient/ClientServices.h"
#include "deskclient/HpfTable.h"
#include "deskclient/Plinthui.h"
#include "host/panel_host/Application.h"
#include "host/panel_host/DemoDay.h"
#include "host/panel_host/HostServices.h"
#include "host/panel_host/PanelPicture.h"
#include "host/panel_host/PluginLoader.h"
#include "recstore/RecordEnums.h"
#include "recstore/records/CAccountInfo.h"
#include "toolbox/LogCenter.h"

namespace zavodurez {
namespace host {

namespace {

// The columns and tabs a user finds the instruction and its detail by.
const char* const kIdHeader = "指令编号";
const char* const kDetailHeader = "指令详情";
const char* const kOrdersTab = "委托反馈";
// The one-instruction card beside the instruction table.
const char* const kCardName = "vobl_merravin_commandsonecommandpanel";
const QSize kPanelSize(1700, 420);
const QSize kDetailSize(1400, 300);
const QSize kFairPanelSize(1200, 360);

void fail(const std::string& what) { throw std::runtime_error("pictures: " + what); }

int columnHeaded(const WQ::IBaseHpfTableModel& model, const char* header) {
    for (int c = 0; c < model.columnCount(); ++c)
        if (model.headerText(c) == QString::fromUtf8(header)) return c;
    return -1;
}

// The table of the panel that has a column of each header, and rows.
WQ::CBaseHighPerformanceTable* tableWith(QWidget* panel, const std::vector<const char*>& headers) {
    for (WQ::CBaseHighPerformanceTable* table : panel->findChildren<WQ::CBaseHighPerformanceTable*>()) {
        const WQ::IBaseHpfTableModel* model = table->dataModel();
        if (!model || model->rowCount() == 0) continue;
        bool all = true;
        for (const char* header : headers) all = all && columnHeaded(*model, header) >= 0;
        if (all) return table;
    }
    return nullptr;
}

// Lets the panel's timers' work run now: pushes applied, columns fitted, the open tab refreshed.
void refresh(QWidget* widget, const char* slot) {
    QMetaObject::invokeMethod(widget, slot, Qt::DirectConnection);
    QApplication::processEvents();
}

void save(QWidget* widget, const std::string& path) {
    const QString file = QString::fromStdString(path);
    if (!savePanelPicture(widget, file)) fail(path + ": cannot be written");
    if (isBlankPicture(QImage(file))) fail(path + ": the picture is blank");
}

// The client's own exchange information: the core's instruments with the price step each
// trades in, which the panels show prices to.
void addClientInstruments() {
    KQ::CExchangeClient* client = KQ::CExchangeClient::instance();
    for (const auto& entry : Dealcore::instance()->getDataCenter()->getInstruments()) {
        if (!entry.second) continue;
        auto detail = boost::dynamic_pointer_cast<CInstrumentDetail>(entry.second->copy());
        if (!isPriceUsable(detail->m_dPriceTick))
            detail->m_dPriceTick = getPricePrecisionByExchange(detail->m_strExchangeID, detail->m_strInstrumentID);
        client->addInstrument(QString::fromStdString(detail->m_strExchangeID + detail->m_strInstrumentID), detail);
        client->addInstrument(QString::fromStdString(detail->m_strInstrumentID), detail);
    }
}

// Qt's own messages (the offscreen platform's notices among them) go to the desk's log: its
// standard error tells only what went wrong with the pictures.
void logQtMessage(QtMsgType type, const QMessageLogContext&, const QString& text) {
    const std::string line = "Qt: " + text.toStdString();
    if (type == QtDebugMsg || type == QtInfoMsg)
        YV_LOG_DEBUG(boost::format("%1%") % line);
    else
        YV_LOG_WARN(boost::format("%1%") % line);
}

// Qt's messages to the log while it lives.
class QtMessagesToLog {
public:
    QtMessagesToLog() : m_before(qInstallMessageHandler(logQtMessage)) {}
    ~QtMessagesToLog() { qInstallMessageHandler(m_before); }
    QtMessagesToLog(const QtMessagesToLog&) = delete;
    QtMessagesToLog& operator=(const QtMessagesToLog&) = delete;

private:
    QtMessageHandler m_before;
};

struct Folder {
    explicit Folder(const std::string& path) : path(path) {}
    std::string file(const char* name) const { return (boost::filesystem::path(path) / name).string(); }
    std::string path;
};

// The instruction panel with its rows, and the detail of one instruction: its card (the work
// flow), its progress and the orders it fed back, as the user opens them.
void instructionPictures(const DeskPictureRequest& request, const Folder& folder, std::vector<std::string>& paths) {
    PanelPlugin plugin(QString::fromStdString(Folder(request.pluginFolder).file("libBriefboard.so")),
                       "briefboardCreatePanel");
    if (!plugin.isLoaded()) fail(plugin.errorString().toStdString());
    // Every trader type, every status.
    std::unique_ptr<QWidget> panel(showPanel(plugin, TRADER_TYPE_ALL, QStringLiteral("|0"), kPanelSize));
    refresh(panel.get(), "slotTimeout");
    WQ::CBaseHighPerformanceTable* table = tableWith(panel.get(), {kIdHeader, kDetailHeader});
    if (!table) fail("the instruction panel shows no instruction");
    const WQ::IBaseHpfTableModel& model = *table->dataModel();
    const int idColumn = columnHeaded(model, kIdHeader);
    int row = 0;
    for (int r = 0; r < model.rowCount(); ++r)
        if (model.dataAt(r) && model.dataAt(r)->itemText(idColumn) == QString::number(request.detailCommand)) row = r;
    const QString key = model.dataAt(row)->key();
    table->selectRow(row);
    table->deliverEvent(WQ::UI_EVENT_TABLE_ROW_CHOSEN, 0, row, QStringLiteral("0"), nullptr);
    refresh(panel.get(), "slotTimeout");
    paths.push_back(folder.file("instructions.png"));
    save(panel.get(), paths.back());

    table->deliverEvent(WQ::UI_EVENT_TEXT_CELL_CLICK, columnHeaded(model, kDetailHeader), 0, key, nullptr);
    QApplication::processEvents();
    QTabWidget* tabs = nullptr;
    for (QTabWidget* t : panel->findChildren<QTabWidget*>())
        if (t->isVisible()) tabs = t;
    if (!tabs) fail("the instruction's detail did not open");
    QWidget* detail = tabs->window();
    detail->setFixedSize(kDetailSize);
    std::vector<QPixmap> tabsShown;
    tabs->setCurrentIndex(0);
    refresh(detail, "slotTimeOut");
    tabsShown.push_back(grabPanel(detail));
    for (int t = 0; t < tabs->count(); ++t)
        if (tabs->tabText(t) == QString::fromUtf8(kOrdersTab)) tabs->setCurrentIndex(t);
    refresh(detail, "slotTimeOut");
    tabsShown.push_back(grabPanel(detail));
    detail->hide();
    std::vector<QPixmap> parts;
    if (QWidget* card = panel->findChild<QWidget*>(QString::fromUtf8(kCardName))) parts.push_back(grabPanel(card));
    parts.push_back(oneAboveTheOther(tabsShown));
    paths.push_back(folder.file("instruction-detail.png"));
    const QPixmap picture = sideBySide(parts);
    if (picture.isNull() || !picture.save(QString::fromStdString(paths.back()), "PNG"))
        fail(paths.back() + ": cannot be written");
    if (isBlankPicture(QImage(QString::fromStdString(paths.back())))) fail(paths.back() + ": the picture is blank");
}

void fairTradePicture(const DeskPictureRequest& request, const Folder& folder, std::vector<std::string>& paths) {
    PanelPlugin plugin(QString::fromStdString(Folder(request.pluginFolder).file("libEvenhand.so")), "evenhandCreatePanel");
    if (!plugin.isLoaded()) fail(plugin.errorString().toStdString());
    std::unique_ptr<QWidget> panel(showPanel(plugin, TRADER_TYPE_STOCK, QString(), kFairPanelSize));
    QApplication::processEvents();
    if (!tableWith(panel.get(), {})) fail("the fair-trade panel shows no instruction");
    paths.push_back(folder.file("fair-trade.png"));
    save(panel.get(), paths.back());
}

}  // namespace

std::vector<std::string> saveDeskPictures(const DeskPictureRequest& request) {
    boost::system::error_code ec;
    boost::filesystem::create_directories(request.folder, ec);
    if (ec) fail(request.folder + ": cannot make the folder: " + ec.message());
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const QtMessagesToLog toLog;
    static int argc = 1;
    static char name[] = "sample_desk";
    static char* argv[] = {name, nullptr};
    std::unique_ptr<QApplication> application = makeApplication(argc, argv);
    std::vector<std::string> paths;
    const Folder folder(request.folder);
    {
        PanelHost services;
        DemoDay::setUpUser(request.user, KQ::ROLE_200);
        for (const boost::shared_ptr<CAccountInfo>& account : request.accounts)
            if (account) KQ::getUserConfig()->accounts[account->m_strAccountId] = account;
        PanelHost::setProduct(DemoDay::fairTradeProduct(true));
        addClientInstruments();
        instructionPictures(request, folder, paths);
        fairTradePicture(request, folder, paths);
    }
    return paths;
}

}  // namespace host
}  // namespace zavodurez
