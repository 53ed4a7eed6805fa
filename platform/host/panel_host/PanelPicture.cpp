#include "host/panel_host/PanelPicture.h"

#include <algorithm>
#include <set>

#include <QApplication>
#include <QPainter>
#include <QPixmap>

namespace zavodurez {
namespace host {

QPixmap grabPanel(QWidget* widget) {
    if (!widget) return QPixmap();
    widget->ensurePolished();
    QApplication::processEvents();
    return widget->grab();
}

bool savePanelPicture(QWidget* widget, const QString& path) {
    const QPixmap picture = grabPanel(widget);
    return !picture.isNull() && picture.save(path, "PNG");
}

bool saveSideBySide(const std::vector<QPixmap>& parts, const QString& path) {
    if (parts.empty()) return false;
    int width = 0;
    int height = 0;
    for (const QPixmap& part : parts) {
        if (part.isNull()) return false;
        width += part.width();
        height = std::max(height, part.height());
    }
    QImage whole(width, height, QImage::Format_RGB32);
    whole.fill(Qt::white);
    QPainter painter(&whole);
    int x = 0;
    for (const QPixmap& part : parts) {
        painter.drawPixmap(x, 0, part);
        x += part.width();
    }
    painter.end();
    return whole.save(path, "PNG");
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
