/*
 * Lays out and paints a bar or line chart with one mark per fixed-width slot: a title, a value
 * axis with grid lines, a value over each mark and a name under each slot. The constructor
 * measures the texts once. The width queries let a caller choose a slot width, and the mode
 * queries decide for a given width whether texts run across, turned or not at all. Those modes set
 * the headroom and label height, and so `plotRect`, which `paint` and `slotAt` both use, so
 * hit-testing matches the drawing. Character widths and label line counts are cached lazily from
 * const methods.
 */
#include "analysis/ui/SlotChartPainter.h"

#include <QColor>
#include <QFontMetricsF>
#include <QPainter>
#include <QPolygonF>
#include <algorithm>
#include <cmath>
#include <vector>

namespace zelta::analysis {

namespace {

// Distinct colours for the marks, repeated when there are more marks.
QColor markColour(int i) {
    // The table has ten entries, so mark 12 gets the same colour as mark 2.
    static const QColor colours[] = {QColor(0x20, 0x9f, 0xdf), QColor(0x99, 0xca, 0x53),
                                     QColor(0xf6, 0xa6, 0x25), QColor(0x6d, 0x5f, 0xd5),
                                     QColor(0xbf, 0x59, 0x3e), QColor(0x2e, 0xb8, 0x9b),
                                     QColor(0xe0, 0x5c, 0x8f), QColor(0x7f, 0x8c, 0x8d),
                                     QColor(0xc9, 0xb1, 0x1e), QColor(0x34, 0x5d, 0x9d)};
    return colours[i % int(sizeof colours / sizeof colours[0])];
}

// 1, 2, 2.5 or 5 times a power of ten, at least `raw`.
double niceStep(double raw) {
    if (!(raw > 0)) return 1;
    // For raw = 23 the power is 10; 10 and 20 fall short and 25 is returned. Zero, negative or NaN
    // input gives 1. The tiny tolerance lets a raw value that already is a nice step be kept
    // despite rounding.
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 2.5, 5.0, 10.0})
        if (m * power >= raw - 1e-9 * power) return m * power;
    return 10 * power;
}

}  // namespace

ValueAxis valueAxisFor(const QList<double>& values) {
    // The axis always covers 0 to 100, and values that are not finite are skipped.
    double lo = 0, hi = 100;
    for (double v : values) {
        if (!std::isfinite(v)) continue;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    // Values that all lie within 0 to 100 leave the axis at its default.
    if (lo == 0 && hi == 100) return {};
    // For values {-30, 80}: lo = -30 and hi = 100, the raw step is 26, the step is 50, and the
    // axis runs from -50 to 100.
    const double step = niceStep((hi - lo) / 5);
    return {std::floor(lo / step) * step, std::ceil(hi / step) * step, step};
}

QString markValueText(double value) {
    return QString::number(value, 'f', 2);
}

// A given axis is copied so that several painters can share one scale.
SlotChartPainter::SlotChartPainter(SlotChartData data, const QFont& font, QPaintDevice* device,
                                   const ValueAxis* axis)
    : data_(std::move(data)),
      axis_(axis ? *axis : valueAxisFor(data_.values)),
      font_(font),
      titleFont_(font),
      device_(device) {
    titleFont_.setBold(true);
    titleFont_.setPointSizeF(font.pointSizeF() * 1.25);
    // Metrics are taken on the target device so that the widths match what is drawn there.
    const QFontMetricsF fm(font_, device);
    lineH_ = fm.lineSpacing();
    charW_ = fm.horizontalAdvance(QChar(0x4E2D));
    titleLineH_ = QFontMetricsF(titleFont_, device).height();
    // Value texts differ only in their digits: measuring each length once is enough.
    std::vector<bool> measured;
    // The index is the text length. For example, "12.50" and "99.00" both measure "00000", and
    // that string is measured only once.
    for (double v : data_.values) {
        const QString text = markValueText(v);
        if (measured.size() <= size_t(text.size())) measured.resize(size_t(text.size()) + 1);
        if (measured[size_t(text.size())]) continue;
        measured[size_t(text.size())] = true;
        valueW_ = std::max(valueW_, fm.horizontalAdvance(QString(text.size(), QLatin1Char('0'))));
    }
    for (const QString& label : data_.labels)
        labelW_ = std::max(labelW_, fm.horizontalAdvance(label));
    // The half-step slack keeps the top tick from being lost to floating-point drift in the
    // repeated additions; `paint` walks the ticks the same way.
    for (double v = axis_.bottom; v <= axis_.top + axis_.step / 2; v += axis_.step)
        tickW_ = std::max(tickW_, fm.horizontalAdvance(QString::number(v, 'g', 6)));
}

double SlotChartPainter::readableSlotWidth() const {
    // The narrowest slot that still fits one turned line of text.
    return std::max(lineH_, charW_) * 1.2;
}

double SlotChartPainter::comfortableSlotWidth() const {
    // Wider than the Across threshold in `valueMode`, so this width always writes values across.
    return std::max(valueW_ + lineH_ * 0.6, readableSlotWidth());
}

double SlotChartPainter::acrossLabelSlotWidth() const {
    return labelW_ + lineH_ * 0.2;
}

SlotChartPainter::TextMode SlotChartPainter::valueMode(double slotWidth) const {
    if (slotWidth >= valueW_ + lineH_ * 0.2) return TextMode::Across;
    if (slotWidth >= readableSlotWidth()) return TextMode::Turned;
    return TextMode::Hidden;
}

SlotChartPainter::TextMode SlotChartPainter::labelMode(double slotWidth) const {
    if (slotWidth >= acrossLabelSlotWidth()) return TextMode::Across;
    if (slotWidth >= readableSlotWidth()) return TextMode::Turned;
    return TextMode::Hidden;
}

double SlotChartPainter::titleHeight() const {
    // An empty title still leaves half a line of space at the top.
    return data_.title.isEmpty() ? lineH_ * 0.5 : titleLineH_ * 1.5;
}

double SlotChartPainter::axisWidth() const {
    return tickW_ + lineH_ * 1.8;
}

double SlotChartPainter::labelHeight(double slotWidth) const {
    switch (labelMode(slotWidth)) {
        case TextMode::Across:
            return lineH_ * 1.4;
        case TextMode::Turned:
            // A turned name takes as many lines as the longest wrapped name needs at this width.
            return labelLines(slotWidth) * lineH_ + lineH_ * 0.5;
        case TextMode::Hidden:
            break;
    }
    return lineH_ * 0.6;
}

double SlotChartPainter::headroom(double slotWidth) const {
    switch (valueMode(slotWidth)) {
        case TextMode::Across:
            return lineH_ * 1.3;
        case TextMode::Turned:
            // A turned value runs upward, so the room above the plot must be as tall as the widest
            // value.
            return valueW_ + lineH_ * 0.6;
        case TextMode::Hidden:
            break;
    }
    return lineH_ * 0.6;  // half the top axis number stands above the plot
}

QRectF SlotChartPainter::plotRect(const QRectF& area, double slotWidth) const {
    const double left = area.left() + axisWidth();
    const double top = area.top() + titleHeight() + headroom(slotWidth);
    const double right = area.right() - lineH_ * 0.3;
    const double bottom = area.bottom() - labelHeight(slotWidth);
    // On a small area the plot collapses to zero size rather than getting a negative one.
    return QRectF(QPointF(left, top), QPointF(std::max(left, right), std::max(top, bottom)));
}

int SlotChartPainter::slotAt(const QRectF& area, double slotWidth, double scrollX, double x) const {
    const QRectF plot = plotRect(area, slotWidth);
    // `x` is in area coordinates and `scrollX` shifts it into chart coordinates. For example, with
    // a slot width of 20, a scroll of 100 and x 35 pixels right of the plot's left edge, the
    // result is slot floor(135/20) = 6. A position past the last mark gives -1.
    if (slotWidth <= 0 || x < plot.left() || x > plot.right()) return -1;
    const int i = int(std::floor((x - plot.left() + scrollX) / slotWidth));
    return i >= 0 && i < count() ? i : -1;
}

double SlotChartPainter::charWidth(QChar c) const {
    auto it = charWidths_.constFind(c.unicode());
    // The cache is keyed by UTF-16 unit and filled on first use.
    if (it == charWidths_.constEnd())
        it = charWidths_.insert(c.unicode(), QFontMetricsF(font_, device_).horizontalAdvance(c));
    return *it;
}

int SlotChartPainter::wrap(const QString& text, double width, QStringList* lines) const {
    int count = 0;
    double used = 0;
    qsizetype start = 0;
    const double ellipsis = charWidth(QChar(0x2026));
    for (qsizetype i = 0; i < text.size(); ++i) {
        // a surrogate pair is one character
        const qsizetype len = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        // A surrogate pair is measured as a whole and is not cached.
        const double w = len == 2 ? QFontMetricsF(font_, device_).horizontalAdvance(text.mid(i, 2))
                                  : charWidth(text[i]);
        // A line breaks before the character that would overflow it. A line always keeps at least
        // one character, so a character wider than the slot gets a line of its own.
        if (used > 0 && used + w > width) {
            // On the last allowed line, characters are dropped from its end until the ellipsis
            // fits, keeping at least one character. The count is then capped at `kMaxLabelLines`.
            if (count + 1 == kMaxLabelLines) {
                // the last line: as much as fits before "…"
                qsizetype end = i;
                double lineW = used;
                while (end > start + 1 && lineW + ellipsis > width) lineW -= charWidth(text[--end]);
                if (lines) *lines << text.mid(start, end - start) + QChar(0x2026);
                return count + 1;
            }
            if (lines) *lines << text.mid(start, i - start);
            ++count;
            start = i;
            used = 0;
        }
        used += w;
        // Steps past the low surrogate of a pair.
        i += len - 1;
    }
    // An empty text still counts as one line. Called with a null list, the function only counts
    // lines.
    if (start < text.size() || count == 0) {
        if (lines) *lines << text.mid(start);
        ++count;
    }
    return count;
}

int SlotChartPainter::labelLines(double slotWidth) const {
    if (slotWidth != linesForSlot_) {
        // counted once per slot width, over every name, so the plot does not move on scrolling
        const double width = slotWidth - lineH_ * 0.2;
        labelLines_ = 1;
        for (const QString& label : data_.labels) {
            labelLines_ = std::max(labelLines_, wrap(label, width, nullptr));
            // No name can need more lines than the cap, so the scan stops there.
            if (labelLines_ == kMaxLabelLines) break;
        }
        linesForSlot_ = slotWidth;
    }
    return labelLines_;
}

void SlotChartPainter::paint(QPainter& p, const QRectF& area, double slotWidth,
                             double scrollX) const {
    p.save();
    const QRectF plot = plotRect(area, slotWidth);
    const double pad = lineH_ * 0.15;
    const auto yOf = [&](double v) {
        const double span = axis_.top - axis_.bottom;
        // Values are clamped to the axis so that no mark leaves the plot. A zero span divides by 1
        // instead of zero.
        return plot.bottom() - plot.height() *
                                   (std::clamp(v, axis_.bottom, axis_.top) - axis_.bottom) /
                                   (span > 0 ? span : 1);
    };

    if (!data_.title.isEmpty()) {
        p.setFont(titleFont_);
        p.setPen(Qt::black);
        const QRectF r(area.left(), area.top(), area.width(), titleLineH_ * 1.4);
        p.drawText(r, Qt::AlignCenter,
                   QFontMetricsF(titleFont_, p.device())
                       .elidedText(data_.title, Qt::ElideRight, r.width()));
    }

    // value axis: grid lines, numbers, and its title turned to run up beside it
    p.setFont(font_);
    // Lines stay at least one pixel thick and grow with the font.
    const double thin = std::max(1.0, lineH_ / 16);
    for (double v = axis_.bottom; v <= axis_.top + axis_.step / 2; v += axis_.step) {
        const double y = yOf(v);
        // The zero line is drawn black so it stands out from the grey grid.
        p.setPen(QPen(v == 0 ? QColor(Qt::black) : QColor(210, 210, 210), thin));
        p.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        p.setPen(Qt::black);
        p.drawText(QRectF(plot.left() - tickW_ - lineH_ * 0.5, y - lineH_ / 2,
                          tickW_ + lineH_ * 0.3, lineH_),
                   Qt::AlignRight | Qt::AlignVCenter, QString::number(v, 'g', 6));
    }
    p.setPen(QPen(Qt::black, thin));
    p.drawLine(plot.topLeft(), plot.bottomLeft());
    p.save();
    // Rotating by -90 makes the axis title read from bottom to top, centred on the plot's height.
    p.translate(area.left() + lineH_ * 0.6, plot.center().y());
    p.rotate(-90);
    p.drawText(QRectF(-plot.height() / 2 - lineH_, -lineH_ / 2, plot.height() + 2 * lineH_, lineH_),
               Qt::AlignCenter, data_.axisTitle);
    p.restore();

    const int n = count();
    // With no marks or no slot width, only the axis is drawn; the restore here balances the save
    // at the start.
    if (n == 0 || slotWidth <= 0) {
        p.restore();
        return;
    }
    // the slots in view, and only those
    const int first = std::clamp(int(std::floor(scrollX / slotWidth)), 0, n);
    // With a slot width of 20, a scroll of 100 and a plot width of 150, the drawn slots run from 5
    // up to ceil(250/20) + 1 = 14, clamped to the mark count.
    const int last = std::clamp(int(std::ceil((scrollX + plot.width()) / slotWidth)) + 1, first, n);
    // The clip keeps scrolled marks off the axis numbers but lets texts above and below the plot
    // show.
    p.setClipRect(QRectF(plot.left(), area.top(), area.right() - plot.left(), area.height()));
    const auto centreOf = [&](int i) { return plot.left() + (i + 0.5) * slotWidth - scrollX; };
    const double zeroY = yOf(0);

    if (data_.kind == SlotChartData::Kind::Bars) {
        // Bars leave a gap only when the slot is at least 3 pixels wide, and get an outline only
        // from 4 pixels. A bar is never thinner than the line width, so it stays visible.
        const double barW = slotWidth >= 3 ? slotWidth * 0.7 : slotWidth;
        const bool outline = slotWidth >= 4;
        for (int i = first; i < last; ++i) {
            const double vy = yOf(data_.values[i]);
            // A bar spans from the zero line to its value, downward for a negative value.
            const QRectF bar(centreOf(i) - barW / 2, std::min(vy, zeroY), std::max(barW, thin),
                             std::abs(zeroY - vy));
            p.setPen(outline ? QPen(markColour(i).darker(130), thin) : QPen(Qt::NoPen));
            p.setBrush(markColour(i));
            p.drawRect(bar);
        }
    } else {
        QPolygonF line;
        // One point beyond each edge of the view is added so the segments running into the edges
        // are drawn.
        const int from = std::max(0, first - 1), to = std::min(n, last + 1);
        for (int i = from; i < to; ++i) line << QPointF(centreOf(i), yOf(data_.values[i]));
        p.setPen(QPen(QColor(22, 74, 140), thin * 2));
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(line);
        p.setBrush(QColor(22, 74, 140));
        // The dots shrink with narrow slots so that neighbouring dots do not merge.
        const double r = std::min(lineH_ * 0.2, slotWidth * 0.4);
        for (const QPointF& pt : line) p.drawEllipse(pt, r, r);
    }

    // values over the marks (over the zero line for a negative one), names under the slots
    p.setPen(Qt::black);
    p.setBrush(Qt::NoBrush);
    const TextMode values = valueMode(slotWidth);
    const TextMode labels = labelMode(slotWidth);
    const int lines = labels == TextMode::Turned ? labelLines(slotWidth) : 1;
    for (int i = first; i < last; ++i) {
        const double cx = centreOf(i);
        // a slot cut by the edge of the view keeps its texts until it is scrolled in whole
        if (cx - slotWidth / 2 < plot.left() - 0.5 || cx + slotWidth / 2 > plot.right() + 0.5)
            continue;
        // Texts sit above the top of the mark, which for a negative value is the zero line.
        const double markY = std::min(yOf(data_.values[i]), zeroY);
        const QString value = markValueText(data_.values[i]);
        if (values == TextMode::Across) {
            p.drawText(QRectF(cx - slotWidth / 2, markY - lineH_ - pad, slotWidth, lineH_),
                       Qt::AlignHCenter | Qt::AlignBottom, value);
        } else if (values == TextMode::Turned) {
            p.save();
            // A turned value starts just above the mark and runs upward.
            p.translate(cx, markY - pad);
            p.rotate(-90);
            p.drawText(QRectF(0, -lineH_ / 2, valueW_ + lineH_, lineH_),
                       Qt::AlignLeft | Qt::AlignVCenter, value);
            p.restore();
        }
        if (labels == TextMode::Across) {
            p.drawText(QRectF(cx - slotWidth / 2, plot.bottom() + pad, slotWidth, lineH_ * 1.2),
                       Qt::AlignHCenter | Qt::AlignTop, data_.labels.value(i));
        } else if (labels == TextMode::Turned) {
            QStringList wrapped;
            wrap(data_.labels.value(i), slotWidth - lineH_ * 0.2, &wrapped);
            // A name never takes more lines than the height reserved for names.
            for (int k = 0; k < wrapped.size() && k < lines; ++k)
                p.drawText(
                    QRectF(cx - slotWidth / 2, plot.bottom() + pad + k * lineH_, slotWidth, lineH_),
                    Qt::AlignHCenter | Qt::AlignTop, wrapped[k]);
        }
    }
    p.restore();
}

}  // namespace zelta::analysis
