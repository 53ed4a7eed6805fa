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
// Grabs put together on white: side by side, left to right and top-aligned, or one above the
// other; null when a grab is null or there is none.
QPixmap sideBySide(const std::vector<QPixmap>& parts);
QPixmap oneAboveTheOther(const std::vector<QPixmap>& parts);

// A picture of one colour (or nearly: fewer than `minColours` distinct colours) shows nothing.
bool isBlankPicture(const QImage& image, int minColours = 8);

}  // namespace host
}  // namespace zavodurez
