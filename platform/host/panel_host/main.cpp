// panel_host: loads a panel plug-in over the trading core, shows it on a demo trading day and
// saves its picture.
// (not "--plugin": Qt takes that option for itself)
//   panel_host --library FILE --picture OUT.png [--role N] [--user NAME] [--filter N]
//              [--entry SYMBOL] [--day commands|fair]
// The entry is the plug-in's "QWidget* SYMBOL(int, QWidget*)" (briefboardCreatePanel by default);
// the day is the instructions of every status, or three fair-trade instructions of one user.
// Prints "picture: OUT.png" once the picture is written; exits 1 when the plug-in does not load
// or the picture is blank.
#include <iostream>
#include <string>

#include <QApplication>
#include <QTimer>

#include "Dealcore/Dealcore.h"
#include "Dealcore/base/data/center/DataCenter.h"
#include "host/panel_host/Application.h"
#include "host/panel_host/DemoDay.h"
#include "host/panel_host/HostServices.h"
#include "host/panel_host/PanelPicture.h"
#include "host/panel_host/PluginLoader.h"
#include "recstore/RecordEnums.h"
#include "wirelay/RPCEngine.h"

using namespace zavodurez;

int main(int argc, char** argv) {
    std::unique_ptr<QApplication> application = host::makeApplication(argc, argv);
    QApplication& app = *application;
    std::string plugin;
    std::string picture = "panel.png";
    std::string user = "trader1";
    int role = 200;
    int filter = 0;
    std::string entry = "briefboardCreatePanel";
    std::string dayKind = "commands";
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        const std::string value = argv[i + 1];
        if (name == "--library") plugin = value;
        else if (name == "--picture") picture = value;
        else if (name == "--user") user = value;
        else if (name == "--role") role = std::atoi(value.c_str());
        else if (name == "--filter") filter = std::atoi(value.c_str());
        else if (name == "--entry") entry = value;
        else if (name == "--day") dayKind = value;
        else {
            std::cerr << "panel_host: unknown option " << name << "\n";
            return 2;
        }
    }
    if (plugin.empty() || (dayKind != "commands" && dayKind != "fair")) {
        std::cerr << "usage: panel_host --library FILE --picture OUT.png [--role N] [--user NAME] [--filter N]"
                     " [--entry SYMBOL] [--day commands|fair]\n";
        return 2;
    }
    const bool fair = dayKind == "fair";
    net::RPCEngine::instance()->init("[app]\nio_threads=1\n");
    int rc = 0;
    {
        host::PanelHost services;
        host::DemoDay::setUpUser(user, role);
        host::DemoDay::addInstruments();
        CAccountDataPtr store = host::DemoDay::openStockAccount("310000001");
        if (fair) {
            host::DemoDay::setTradeDay();
            host::DemoDay::fairTradeProduct(true);
            host::DemoDay::fileFairTrades(store->getAccountInfo(), user);
        } else {
            const std::vector<COrderCommandPtr> day = host::DemoDay::fileDay(store->getAccountInfo(), user);
            host::DemoDay::fileTrades(store, day[1], 3, 2);
        }
        host::PanelPlugin loaded(QString::fromStdString(plugin), entry.c_str());
        if (!loaded.isLoaded()) {
            std::cerr << "panel_host: " << plugin << ": " << loaded.errorString().toStdString() << "\n";
            rc = 1;
        } else {
            // The status filter is the instruction panel's setting.
            QWidget* panel = host::showPanel(loaded, TRADER_TYPE_STOCK, fair ? QString() : QString("|%1").arg(filter),
                                             QSize(1400, 420));
            // After the panel's first ticks: pushes applied, columns fitted once shown.
            QTimer::singleShot(1200, &app, [&] {
                const QString out = QString::fromStdString(picture);
                if (!host::savePanelPicture(panel, out) || host::isBlankPicture(QImage(out))) {
                    std::cerr << "panel_host: the picture is blank or cannot be written\n";
                    rc = 1;
                } else {
                    std::cout << "picture: " << picture << std::endl;
                }
                app.quit();
            });
            app.exec();
            delete panel;
        }
        Dealcore::instance()->getDataCenter()->removeAccount(store->getAccountInfo()->getKey());
    }
    net::RPCEngine::instance()->stop();
    return rc;
}
