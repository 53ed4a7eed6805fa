#pragma once
// Loads a panel plug-in by file name and makes its panel through the plug-in's entry.
#include <memory>

#include <QLibrary>
#include <QSize>
#include <QString>
#include <QWidget>

namespace zavodurez {
namespace host {

class PanelPlugin {
public:
    // `entry` is the plug-in's "QWidget* entry(int id, QWidget* parent)".
    PanelPlugin(const QString& file, const char* entry);
    bool isLoaded() const { return m_create != nullptr; }
    QString errorString() const { return m_error; }
    // Null when the plug-in did not load.
    QWidget* createPanel(int id, QWidget* parent) const;

private:
    typedef QWidget* (*Create)(int, QWidget*);
    QLibrary m_library;
    Create m_create = nullptr;
    QString m_error;
};

// The plug-in's panel for the trader type, given its setting `param` (none when empty), loaded
// with the user's settings, at `size` and shown; null when the plug-in did not load.
QWidget* showPanel(const PanelPlugin& plugin, int traderType, const QString& param, const QSize& size);

}  // namespace host
}  // namespace zavodurez
