/*
 * Shows scale rows read-only in a two-column table whose value column is hidden, so only the
 * description text shows. Subclasses pass the rows to the protected constructor. Double-clicking a
 * row opens the full text of its description in a memo window without a save function.
 */
#include "widgets/ScaleViewer.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "widgets/TfrmShowMemo.h"

namespace zelta::widgets {

ScaleViewer::ScaleViewer(const std::vector<app::ScaleRow>& rows, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(tr("指标达标标度查看"));
    // The row count is fixed from rows before filling, so every setItem below lands inside the
    // table.
    grid_ = new QTableWidget(static_cast<int>(rows.size()), ColumnCount, this);
    grid_->setHorizontalHeaderLabels({tr("描述内容"), tr("达标值")});
    grid_->setColumnHidden(ColValue, true);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setWordWrap(true);
    grid_->verticalHeader()->setVisible(false);
    grid_->horizontalHeader()->setStretchLastSection(false);
    // With the value column hidden and the last section not stretched, the text column alone takes
    // up the width.
    grid_->horizontalHeader()->setSectionResizeMode(ColText, QHeaderView::Stretch);
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        grid_->setItem(i, ColText, new QTableWidgetItem(rows[i].text));
        grid_->setItem(i, ColValue, new QTableWidgetItem(QString::number(rows[i].value)));
    }
    // Runs after the items are set, so the wrapped text decides each row's height.
    grid_->resizeRowsToContents();
    exit_ = new QPushButton(tr("退 出"), this);
    // Without autoDefault the button does not become the default when it gets focus.
    exit_->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(exit_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid_, 1);
    layout->addLayout(buttons);
    resize(520, 360);

    connect(exit_, &QPushButton::clicked, this, &QDialog::accept);
    connect(grid_, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int) { GridDblClick(row); });
}

void ScaleViewer::GridDblClick(int row) {
    const QTableWidgetItem* item = grid_->item(row, ColText);
    // A row with no text item opens nothing.
    if (!item) return;
    // Passes true with no save function, the same argument position that TfrmPerNote fills with
    // remarkReadOnly().
    ShowMemoField(item->text(), true, tr("描述内容"), {}, this);
}

}  // namespace zelta::widgets
