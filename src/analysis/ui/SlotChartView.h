#pragma once

#include <QAbstractScrollArea>
#include <memory>

#include "analysis/ui/SlotChartPainter.h"

namespace zelta::analysis {

// Bars or a line of any number of marks on screen. Each mark keeps a slot wide enough for its
// value to be read whole; when the marks do not fit the view scrolls sideways. Ctrl+wheel, "+"
// and "-" zoom, "0" shows every mark at once; pointing at a mark shows its name and value.
// Painting visits only the marks in view, so a chart of ten thousand marks is as quick to
// show as one of ten.
class SlotChartView : public QAbstractScrollArea {
    Q_OBJECT

  public:
    explicit SlotChartView(QWidget* parent = nullptr);
    ~SlotChartView() override;

    void setData(SlotChartData data);
    void clear();
    const SlotChartData& data() const;
    const SlotChartPainter* painter() const { return painter_.get(); }

    // The width of one slot in pixels now; zoomed() is true once the user changed it.
    double slotWidth() const { return slot_; }
    bool zoomed() const { return zoomed_; }
    void zoomIn();
    void zoomOut();
    void showAll();       // every mark in view at once
    void readableZoom();  // back to the width at which values are read across

    // The mark under a point of the viewport, -1 when none; its hover text.
    int markAt(const QPoint& viewportPos) const;
    QString hoverText(int mark) const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool viewportEvent(QEvent* event) override;

  private:
    QRectF area() const;
    double fitWidth() const;  // the slot width that puts every mark in view
    void setSlotWidth(double width, double anchorX);
    void updateScrollBar();

    std::unique_ptr<SlotChartPainter> painter_;
    double slot_ = 0;
    bool zoomed_ = false;
};

}  // namespace zelta::analysis
