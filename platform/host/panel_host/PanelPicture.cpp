/*
 * Turns widgets into pictures, joins pictures and judges whether one shows anything. Failure
 * travels as a null pixmap: a null widget gives a null grab, one null part makes the whole join
 * null, and saving a null picture answers false.
 */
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
    // Lets pending layout and paint events run before the grab; other queued handlers may run here
    // too.
    QApplication::processEvents();
    return widget->grab();
}

bool savePanelPicture(QWidget* widget, const QString& path) {
    const QPixmap picture = grabPanel(widget);
    return !picture.isNull() && picture.save(path, "PNG");
}

namespace {

// Parts of 100x50 and 80x70 give 180x70 across and 100x120 down; the uncovered area stays white.
QPixmap composed(const std::vector<QPixmap>& parts, bool across) {
    if (parts.empty()) return QPixmap();
    int width = 0;
    int height = 0;
    for (const QPixmap& part : parts) {
        if (part.isNull()) return QPixmap();
        width = across ? width + part.width() : std::max(width, part.width());
        height = across ? std::max(height, part.height()) : height + part.height();
    }
    QPixmap whole(width, height);
    whole.fill(Qt::white);
    QPainter painter(&whole);
    QPoint at(0, 0);
    for (const QPixmap& part : parts) {
        painter.drawPixmap(at, part);
        at += across ? QPoint(part.width(), 0) : QPoint(0, part.height());
    }
    return whole;
}

}  // namespace

QPixmap sideBySide(const std::vector<QPixmap>& parts) { return composed(parts, true); }

QPixmap oneAboveTheOther(const std::vector<QPixmap>& parts) { return composed(parts, false); }

// Returns as soon as enough colours are found, so a null or plain picture takes the full scan.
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
