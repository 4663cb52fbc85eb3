#include "analysis/ui/SlotChartImages.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace zelta::analysis {

namespace {

const double kMargin = 4;  // round the chart, as on screen

// The device the pictures are measured and drawn on.
QImage probe() {
    return QImage(1, 1, QImage::Format_RGB32);
}

}  // namespace

SlotChartImages::SlotChartImages(const SlotChartData& data, const QFont& font, double slotWidth,
                                 int height)
    : data_(data), font_(font), axis_(valueAxisFor(data.values)), height_(height) {
    QImage device = probe();
    const SlotChartPainter whole(data_, font_, &device, &axis_);
    // Values across, and names across too where that takes no more than twice the width.
    const double comfortable = whole.comfortableSlotWidth();
    slot_ =
        std::max({slotWidth, comfortable, std::min(whole.acrossLabelSlotWidth(), 2 * comfortable)});
    // Beside its slots a picture holds the value axis and the margins; the plot's width does
    // not depend on the slot width.
    const QRectF probeArea(0, 0, 10000, height_);
    besidePlot_ = 2 * kMargin + probeArea.width() - whole.plotRect(probeArea, slot_).width();
    const int n = whole.count();
    const int most = std::max(1, int((kMaxWidth - besidePlot_ - 1) / slot_));
    const int parts = std::max(1, (n + most - 1) / most);
    int first = 0;
    for (int k = 0; k < parts; ++k) {
        const int count = (n - first) / (parts - k);
        parts_ << qMakePair(first, count);
        first += count;
    }
}

SlotChartData SlotChartImages::partData(int part) const {
    if (parts() == 1) return data_;
    SlotChartData d = data_;
    d.title = QStringLiteral("%1（%2/%3）").arg(data_.title).arg(part + 1).arg(parts());
    d.labels = data_.labels.mid(first(part), count(part));
    d.values = data_.values.mid(first(part), count(part));
    return d;
}

QSize SlotChartImages::size(int part) const {
    return QSize(int(std::ceil(besidePlot_ + slot_ * std::max(1, count(part)))), height_);
}

QImage SlotChartImages::image(int part) const {
    QImage out(size(part), QImage::Format_RGB32);  // opaque: no alpha in the file
    out.fill(Qt::white);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const SlotChartPainter painter(partData(part), font_, &out, &axis_);
    painter.paint(
        p, QRectF(QPointF(0, 0), QSizeF(out.size())).adjusted(kMargin, kMargin, -kMargin, -kMargin),
        slot_);
    return out;
}

}  // namespace zelta::analysis
