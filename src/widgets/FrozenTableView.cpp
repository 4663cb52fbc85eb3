/*
 * Implements a table view with a second QTableView (frozen_) overlaid on its left edge, showing
 * only the first count_ columns. The two views share the model and the selection model. Header
 * resize signals copy column widths and row heights from the main view to the overlay, and the
 * vertical scroll bars are linked both ways so the rows stay aligned. layoutFrozen() refits the
 * overlay after every resize or geometry update, and moveCursor() and scrollTo() keep the current
 * cell from being hidden under it.
 */
#include "widgets/FrozenTableView.h"

#include <QHeaderView>
#include <QScrollBar>

namespace zelta::widgets {

FrozenTableView::FrozenTableView(int frozenColumns, QWidget* parent)
    : QTableView(parent), count_(frozenColumns) {
    frozen_ = new QTableView(this);
    frozen_->setObjectName(QStringLiteral("FrozenColumns"));
    // The overlay never takes focus, so keyboard navigation always happens in the main view.
    frozen_->setFocusPolicy(Qt::NoFocus);
    frozen_->verticalHeader()->hide();
    frozen_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    frozen_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozen_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frozen_->setVerticalScrollMode(ScrollPerPixel);
    frozen_->setStyleSheet(QStringLiteral("QTableView { border: none; }"));
    // The main viewport is stacked under the overlay, so the frozen columns are painted on top.
    viewport()->stackUnder(frozen_);
    // Per-pixel scrolling in both views lets the linked vertical scroll values mean the same
    // offset, so the rows line up.
    setHorizontalScrollMode(ScrollPerPixel);
    setVerticalScrollMode(ScrollPerPixel);

    connect(horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int column, int, int size) {
                // Only a resize of one of the frozen columns changes the overlay's width.
                if (column < count_) {
                    frozen_->setColumnWidth(column, size);
                    layoutFrozen();
                }
            });
    connect(verticalHeader(), &QHeaderView::sectionResized, this,
            [this](int row, int, int size) { frozen_->setRowHeight(row, size); });
    connect(frozen_->verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(),
            &QAbstractSlider::setValue);
    connect(verticalScrollBar(), &QAbstractSlider::valueChanged, frozen_->verticalScrollBar(),
            &QAbstractSlider::setValue);
    // A double click on a frozen cell is re-emitted as the main view's doubleClicked.
    connect(frozen_, &QTableView::doubleClicked, this, &QTableView::doubleClicked);
}

void FrozenTableView::setModel(QAbstractItemModel* model) {
    QTableView::setModel(model);
    frozen_->setModel(model);
    // Sharing the selection model makes a row selected in either view show as selected in both.
    frozen_->setSelectionModel(selectionModel());
    frozen_->setSelectionBehavior(selectionBehavior());
    frozen_->setSelectionMode(selectionMode());
    frozen_->setEditTriggers(editTriggers());
    frozen_->setAlternatingRowColors(alternatingRowColors());
    frozen_->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
    // A reset or new columns can change the column count, so syncColumns reapplies the hiding and
    // the widths.
    connect(model, &QAbstractItemModel::modelReset, this, &FrozenTableView::syncColumns);
    connect(model, &QAbstractItemModel::columnsInserted, this, &FrozenTableView::syncColumns);
    syncColumns();
}

void FrozenTableView::syncColumns() {
    if (!model()) return;
    frozen_->setSelectionModel(selectionModel());
    for (int c = 0; c < model()->columnCount(); ++c) {
        // Columns from count_ onward are hidden in the overlay. For example, with count_ 2 and
        // five columns, columns 2, 3 and 4 are hidden.
        frozen_->setColumnHidden(c, c >= count_);
        if (c < count_) frozen_->setColumnWidth(c, columnWidth(c));
    }
    layoutFrozen();
}

int FrozenTableView::frozenWidth() const {
    int w = 0;
    // Sums the main view's widths of the frozen columns, stopping at the model's column count. The
    // result is 0 without a model.
    for (int c = 0; c < count_ && model() && c < model()->columnCount(); ++c) w += columnWidth(c);
    return w;
}

void FrozenTableView::layoutFrozen() {
    // The overlay is offset past the row header and the frame, and its height covers the header
    // row plus the viewport.
    frozen_->setGeometry(verticalHeader()->width() + frameWidth(), frameWidth(), frozenWidth(),
                         viewport()->height() + horizontalHeader()->height());
    frozen_->horizontalHeader()->setFixedHeight(horizontalHeader()->height());
}

void FrozenTableView::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    layoutFrozen();
}

void FrozenTableView::updateGeometries() {
    QTableView::updateGeometries();
    layoutFrozen();
}

QModelIndex FrozenTableView::moveCursor(CursorAction cursorAction,
                                        Qt::KeyboardModifiers modifiers) {
    const QModelIndex current = QTableView::moveCursor(cursorAction, modifiers);
    // Keep the cell the cursor moved to clear of the fixed columns.
    if (cursorAction == MoveLeft && current.column() >= count_ &&
        visualRect(current).topLeft().x() < frozenWidth()) {
        const int newValue =
            horizontalScrollBar()->value() + visualRect(current).topLeft().x() - frozenWidth();
        horizontalScrollBar()->setValue(newValue);
    }
    return current;
}

void FrozenTableView::scrollTo(const QModelIndex& index, ScrollHint hint) {
    // A cell of the fixed columns is always in view sideways: scroll only up or down.
    const int sideways = horizontalScrollBar()->value();
    QTableView::scrollTo(index, hint);
    // For a frozen column the sideways position is restored, because that cell is visible whatever
    // the horizontal scroll.
    if (index.column() < count_) horizontalScrollBar()->setValue(sideways);
}

}  // namespace zelta::widgets
