/*
 * Shows a SlotChartPainter in a viewport that scrolls sideways. setData builds a painter measured
 * on the viewport; the view itself keeps only the slot width slot_ and whether the user has
 * zoomed. Every zoom path goes through setSlotWidth, which clamps the width, rescrolls so the mark
 * under an anchor stays put, and resizes the scroll bar. Painting, hit testing and tooltips all
 * pass the scroll bar's value to the painter as the scroll offset. A resize recomputes the slot
 * width unless the user zoomed, so an untouched chart keeps filling the view or staying readable.
 */
#include "analysis/ui/SlotChartView.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace zelta::analysis {

SlotChartView::SlotChartView(QWidget* parent) : QAbstractScrollArea(parent) {
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::WheelFocus);
    viewport()->setAutoFillBackground(true);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setMouseTracking(true);
    // clear() runs setData, so painter_ is set once construction ends; every other method
    // dereferences it without a check.
    clear();
}

SlotChartView::~SlotChartView() = default;

void SlotChartView::setData(SlotChartData data) {
    painter_ = std::make_unique<SlotChartPainter>(std::move(data), font(), viewport());
    zoomed_ = false;
    // The first slot width is the wider of filling the view and the comfortable width: 20 marks in
    // a 400-pixel plot fit at 20 px, but if their values need 48 px each the chart scrolls
    // instead.
    slot_ = std::max(fitWidth(), painter_->comfortableSlotWidth());
    horizontalScrollBar()->setValue(0);
    updateScrollBar();
    viewport()->update();
}

void SlotChartView::clear() {
    setData({});
}

const SlotChartData& SlotChartView::data() const {
    return painter_->data();
}

QRectF SlotChartView::area() const {
    // A 4-pixel margin on every side; painting, hit testing and scroll sizing all use this same
    // rect, so they agree on where slots are.
    return QRectF(viewport()->rect()).adjusted(4, 4, -4, -4);
}

double SlotChartView::fitWidth() const {
    // An empty chart counts as one slot, so the division is never by zero.
    const int n = std::max(1, painter_->count());
    // the plot's width does not depend on the slot width
    return std::max(painter_->plotRect(area(), 1).width(), 1.0) / n;
}

void SlotChartView::setSlotWidth(double width, double anchorX) {
    const double lo = fitWidth();
    // Zooming in stops at eight comfortable widths, and never goes below the fit width; when eight
    // comfortable widths are less than the fit, lo wins.
    const double hi = std::max(lo, painter_->comfortableSlotWidth() * 8);
    width = std::clamp(width, lo, hi);
    // keep the mark under `anchorX` where it is
    const double left = painter_->plotRect(area(), slot_).left();
    // The mark position under anchorX, in slots and possibly fractional, taken with the old width
    // before slot_ changes.
    const double at = (horizontalScrollBar()->value() + anchorX - left) / slot_;
    slot_ = width;
    zoomed_ = true;
    // The range must follow the new width before setValue, or the new scroll value would be
    // clamped to the old range.
    updateScrollBar();
    // Example: scroll 100, anchor 200, plot left 40, slot 20 gives at = 13; at slot 25 the scroll
    // becomes 13 × 25 − 160 = 165, so the same mark stays 160 px into the plot.
    horizontalScrollBar()->setValue(int(std::lround(at * slot_ - (anchorX - left))));
    viewport()->update();
}

void SlotChartView::zoomIn() {
    setSlotWidth(slot_ * 1.25, viewport()->width() / 2.0);
}
void SlotChartView::zoomOut() {
    setSlotWidth(slot_ / 1.25, viewport()->width() / 2.0);
}
void SlotChartView::showAll() {
    // At the fit width the range is 0, so the scroll value clamps to 0 whatever the anchor.
    setSlotWidth(fitWidth(), 0);
}
void SlotChartView::readableZoom() {
    setSlotWidth(std::max(fitWidth(), painter_->comfortableSlotWidth()), 0);
    // setSlotWidth set zoomed_; clearing it afterwards makes later resizes follow the untouched
    // rule again.
    zoomed_ = false;
}

void SlotChartView::updateScrollBar() {
    const double plotW = painter_->plotRect(area(), slot_).width();
    const double content = slot_ * painter_->count();
    QScrollBar* bar = horizontalScrollBar();
    // The range is how far the slots overrun the plot; the 0.01 absorbs rounding, so content of
    // 400.005 px over a 400-pixel plot gives a range of 0 instead of 1.
    bar->setRange(0, std::max(0, int(std::ceil(content - plotW - 0.01))));
    bar->setPageStep(std::max(1, int(plotW)));
    // One arrow step moves one slot; the wheel moves three of these per notch.
    bar->setSingleStep(std::max(1, int(slot_)));
}

int SlotChartView::markAt(const QPoint& pos) const {
    return painter_->slotAt(area(), slot_, horizontalScrollBar()->value(), pos.x());
}

QString SlotChartView::hoverText(int mark) const {
    if (mark < 0 || mark >= painter_->count()) return {};
    // labels.value gives an empty name when there are fewer labels than values; values[mark] is in
    // range by the check above.
    return data().labels.value(mark) + QStringLiteral("：") + markValueText(data().values[mark]);
}

void SlotChartView::paintEvent(QPaintEvent*) {
    QPainter p(viewport());
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    painter_->paint(p, area(), slot_, horizontalScrollBar()->value());
}

void SlotChartView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // untouched, the chart fills the view or keeps its readable width; zoomed, at least fills
    if (!zoomed_)
        slot_ = std::max(fitWidth(), painter_->comfortableSlotWidth());
    else
        slot_ = std::max(slot_, fitWidth());
    // The scroll value is left as it is and only clamped by the new range.
    updateScrollBar();
}

void SlotChartView::wheelEvent(QWheelEvent* event) {
    // angleDelta is in eighths of a degree, 120 per notch; with Ctrl each notch multiplies the
    // slot width by 1.25 (two notches by 1.5625), anchored at the pointer.
    const double steps = event->angleDelta().y() / 120.0;
    if (event->modifiers() & Qt::ControlModifier) {
        if (steps != 0) setSlotWidth(slot_ * std::pow(1.25, steps), event->position().x());
    } else {
        // an upright wheel scrolls the marks sideways
        const int delta =
            event->angleDelta().x() != 0 ? event->angleDelta().x() : event->angleDelta().y();
        // Three single steps, so three slots, per notch; a positive delta (wheel up or left)
        // scrolls towards the first mark.
        horizontalScrollBar()->setValue(
            horizontalScrollBar()->value() -
            int(delta / 120.0 * horizontalScrollBar()->singleStep() * 3));
    }
    // Accepted in both branches, so the wheel never reaches the parent.
    event->accept();
}

void SlotChartView::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Plus:
        case Qt::Key_Equal:
            zoomIn();
            return;
        case Qt::Key_Minus:
            zoomOut();
            return;
        case Qt::Key_0:
            showAll();
            return;
        case Qt::Key_Home:
            horizontalScrollBar()->setValue(0);
            return;
        case Qt::Key_End:
            horizontalScrollBar()->setValue(horizontalScrollBar()->maximum());
            return;
        default:
            QAbstractScrollArea::keyPressEvent(event);
    }
}

bool SlotChartView::viewportEvent(QEvent* event) {
    // The viewport receives the hover events; with no mark under the pointer the text is empty and
    // any tooltip showing is hidden.
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString text = hoverText(markAt(help->pos()));
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, viewport());
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

}  // namespace zelta::analysis
