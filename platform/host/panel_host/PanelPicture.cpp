#include "host/panel_host/PanelPicture.h"

#include <set>

#include <QApplication>
#include <QPixmap>

namespace zavodurez {
namespace host {

bool savePanelPicture(QWidget* widget, const QString& path) {
    if (!widget) return false;
    widget->ensurePolished();
    QApplication::processEvents();
    const QPixmap picture = widget->grab();
    return !picture.isNull() && picture.save(path, "PNG");
}

bool isBlankPicture(const QImage& image, int minColours) {
    if (image.isNull()) return true;
    std::set<QRgb> colours;
    // A sparse grid sees every text and table line of a panel.
    for (int y = 0; y < image.height(); y += 2) {
        for (int x = 0; x < image.width(); x += 2) {
            colours.insert(image.pixel(x, y));
            if (static_cast<int>(colours.size()) >= minColours) return false;
        }
    }
    return true;
}

}  // namespace host
}  // namespace zavodurez
