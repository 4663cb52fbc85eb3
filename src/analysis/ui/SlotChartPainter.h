#pragma once

#include <QFont>
#include <QHash>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

class QPainter;
class QPaintDevice;

namespace zelta::analysis {

// Bars or a line over labelled slots: one slot per value, its name under it and its value over
// it, with a value axis at the left. The same painter draws the chart on screen and on the
// printed page; sizes follow from the font as measured on the device painted on.
struct SlotChartData {
    enum class Kind { Bars, Line };
    Kind kind = Kind::Bars;
    QString title;      // over the chart; may be empty
    QString axisTitle;  // along the value axis
    QStringList labels;
    QList<double> values;
};

// The value axis: scores from 0 to 100 keep that scale; values beyond it widen it to round
// steps.
struct ValueAxis {
    double bottom = 0;
    double top = 100;
    double step = 20;
};
ValueAxis valueAxisFor(const QList<double>& values);

// A value as written over its mark: two decimals, as in the grids.
QString markValueText(double value);

class SlotChartPainter {
  public:
    // How the marks' values and names are written at a slot width: across when they fit in
    // the slot on one line, else values turned up and names wrapped over lines as narrow as
    // the slot, else not at all (the slot is too narrow for a character; the screen shows them
    // on hover). Never cut.
    enum class TextMode { Across, Turned, Hidden };

    // Measures every label and value once, with `font` on `device` (the screen when null).
    // `axis` fixes the value axis, so that the parts of one long chart share one scale; by
    // default it follows the values (valueAxisFor).
    SlotChartPainter(SlotChartData data, const QFont& font, QPaintDevice* device = nullptr,
                     const ValueAxis* axis = nullptr);

    const SlotChartData& data() const { return data_; }
    int count() const { return int(data_.values.size()); }
    const ValueAxis& axis() const { return axis_; }

    // The narrowest slot at which every value and name is written whole (turned if need be),
    // and the slot at which values are written across.
    double readableSlotWidth() const;
    double comfortableSlotWidth() const;
    // The slot at which every name is written across on one line.
    double acrossLabelSlotWidth() const;
    TextMode valueMode(double slotWidth) const;
    TextMode labelMode(double slotWidth) const;

    // The plot inside `area`: slots start at its left edge, the value 0..top spans its height.
    QRectF plotRect(const QRectF& area, double slotWidth) const;
    // The slot under x (device units inside `area`) with the slots scrolled by `scrollX`;
    // -1 when none.
    int slotAt(const QRectF& area, double slotWidth, double scrollX, double x) const;

    // Paints the title, the axis and the slots visible in `area`: slot i stands at
    // plot.left + i × slotWidth - scrollX. Only the visible slots are visited.
    void paint(QPainter& p, const QRectF& area, double slotWidth, double scrollX = 0) const;

    // The most lines of a name wrapped under its slot; a longer name ends in "…" there (the
    // screen shows it whole on hover, the report's table in full).
    static constexpr int kMaxLabelLines = 6;

  private:
    double titleHeight() const;
    double axisWidth() const;
    double labelHeight(double slotWidth) const;
    double headroom(double slotWidth) const;
    // `text` broken into lines no wider than `width`, at most kMaxLabelLines (the last one
    // ending in "…" when the text runs on); with `lines` null only counted.
    int wrap(const QString& text, double width, QStringList* lines) const;
    double charWidth(QChar c) const;
    int labelLines(double slotWidth) const;  // the most lines a wrapped name takes

    SlotChartData data_;
    ValueAxis axis_;
    QFont font_;
    QFont titleFont_;
    double lineH_ = 0;   // one line of text
    double charW_ = 0;   // one CJK character
    double valueW_ = 0;  // the widest value text
    double labelW_ = 0;  // the widest name written across
    QPaintDevice* device_ = nullptr;
    mutable QHash<char16_t, double> charWidths_;
    mutable double linesForSlot_ = -1;  // the slot width labelLines_ was counted at
    mutable int labelLines_ = 1;
    double tickW_ = 0;  // the widest axis number
    double titleLineH_ = 0;
};

}  // namespace zelta::analysis
