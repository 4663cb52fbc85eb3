#pragma once

#include <QPixmap>
#include <QSize>
#include <QString>

namespace zelta::app {

// A picture of the resources drawn at exactly `size` (the drawings are SVG, so they stay sharp
// at any size and on high-density screens).
QPixmap renderPicture(const QString& resource, const QSize& size, qreal devicePixelRatio = 1.0);

}  // namespace zelta::app
