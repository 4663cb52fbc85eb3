/*
 * Renders an SVG resource at a requested logical size, scaling inside the reader.
 */
#include "app/ui/Pictures.h"

#include <QImageReader>

namespace zelta::app {

QPixmap renderPicture(const QString& resource, const QSize& size, qreal devicePixelRatio) {
    QImageReader reader(resource);
    // At ratio 2, a 100×50 request is read at 200×100 and shown at 100×50.
    reader.setScaledSize(size * devicePixelRatio);
    QPixmap pixmap = QPixmap::fromImage(reader.read());
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}

}  // namespace zelta::app
