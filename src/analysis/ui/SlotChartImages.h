#pragma once

#include <QFont>
#include <QImage>
#include <QList>
#include <QSize>

#include "analysis/ui/SlotChartPainter.h"

namespace zelta::analysis {

// A bar or line chart whole, as pictures: every mark with its value written across and its
// name under it, whatever part of the chart is scrolled into view. A picture is at most
// kMaxWidth pixels wide; a longer chart comes in parts of as equal a size as can be, each
// titled "（k/n）" like the printed chart's parts, all on one value axis. Each part is drawn
// only when asked for, so memory stays that of one picture.
class SlotChartImages {
  public:
    static constexpr int kMaxWidth = 8000;

    // `slotWidth` is the width wanted per mark (the screen's); it is widened to the width at
    // which values are written across, and names too where they are not long. `height` is
    // that of every picture.
    SlotChartImages(const SlotChartData& data, const QFont& font, double slotWidth, int height);

    int parts() const { return int(parts_.size()); }
    int first(int part) const { return parts_[part].first; }
    int count(int part) const { return parts_[part].second; }
    double slotWidth() const { return slot_; }
    QSize size(int part) const;
    QImage image(int part) const;

  private:
    SlotChartData partData(int part) const;

    SlotChartData data_;
    QFont font_;
    ValueAxis axis_;
    double slot_ = 0;
    int height_ = 0;
    double besidePlot_ = 0;         // the width a picture takes beyond its slots
    QList<QPair<int, int>> parts_;  // first mark, number of marks
};

}  // namespace zelta::analysis
