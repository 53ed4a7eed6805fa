#pragma once
// Pictures of panels: a widget grabbed to PNG, and whether a picture shows anything.
#include <vector>

#include <QImage>
#include <QPixmap>
#include <QString>
#include <QWidget>

namespace zavodurez {
namespace host {

// Lays the widget out at its size and grabs it.
QPixmap grabPanel(QWidget* widget);
// Lays the widget out at its size, grabs it and writes the PNG; false when it cannot be written.
bool savePanelPicture(QWidget* widget, const QString& path);
// One PNG of several grabs side by side, left to right, on white; false when one is empty or
// the file cannot be written.
bool saveSideBySide(const std::vector<QPixmap>& parts, const QString& path);
// A picture of one colour (or nearly: fewer than `minColours` distinct colours) shows nothing.
bool isBlankPicture(const QImage& image, int minColours = 8);

}  // namespace host
}  // namespace zavodurez
