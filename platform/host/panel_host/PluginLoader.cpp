#include "host/panel_host/PluginLoader.h"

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

}  // namespace host
}  // namespace zavodurez
