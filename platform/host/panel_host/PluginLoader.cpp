/*
 * Loads a shared library, resolves its entry function and makes a panel through it, keeping the
 * library's error text when loading or resolving fails.
 */
#include "host/panel_host/PluginLoader.h"

#include "deskclient/DockPanel.h"

namespace zavodurez {
namespace host {

PanelPlugin::PanelPlugin(const QString& file, const char* entry) : m_library(file) {
    if (!m_library.load()) {
        m_error = m_library.errorString();
        return;
    }
    m_create = reinterpret_cast<Create>(m_library.resolve(entry));
    if (!m_create) m_error = m_library.errorString();
}

QWidget* PanelPlugin::createPanel(int id, QWidget* parent) const { return m_create ? m_create(id, parent) : nullptr; }

QWidget* showPanel(const PanelPlugin& plugin, int traderType, const QString& param, const QSize& size) {
    QWidget* panel = plugin.createPanel(1, nullptr);
    if (!panel) return nullptr;
    // A panel without this interface is still sized and shown. With it, the trade type and
    // parameter are set before the settings are loaded.
    WQ::IDockableWidget* dock = dynamic_cast<WQ::IDockableWidget*>(panel);
    if (dock) {
        dock->setTradeType(traderType);
        if (!param.isEmpty()) dock->setParam(param);
        dock->loadAccountGroupSettings();
    }
    panel->resize(size);
    panel->show();
    return panel;
}

}  // namespace host
}  // namespace zavodurez
