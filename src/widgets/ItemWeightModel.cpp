/*
 * Adapts a subclass's list of lines to a three-column Qt table and builds the grid that shows it.
 * The subclass supplies the count, text and weight of each row, and the base class maps them to
 * display, edit, colour, alignment, tooltip and header roles. A typed weight reaches the list only
 * through setData, which passes it to setItemPoint and then emits dataChanged and changed. Changes
 * made outside the model go through reset. The grid's click handlers read rows back through the
 * same model, so they check the row against rowCount first.
 */
#include "widgets/ItemWeightModel.h"

#include <QColor>
#include <QHeaderView>
#include <QTableView>

#include "widgets/TfrmShowMemo.h"

namespace zelta::widgets {

// An empty begin/end pair makes every attached view drop its rows and ask for them again. changed
// follows, so listeners get the same signal as for an edited weight.
void ItemWeightModel::reset() {
    beginResetModel();
    endResetModel();
    emit changed();
}

// The table is flat: only the invisible root has rows, so any valid parent gets 0.
int ItemWeightModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : itemCount();
}

int ItemWeightModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ItemWeightModel::data(const QModelIndex& index, int role) const {
    // An index outside the list gets an empty variant for every role.
    if (index.row() < 0 || index.row() >= rowCount()) return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        switch (index.column()) {
            case ColName:
                return itemText(index.row());
            case ColPoint:
                return itemPoint(index.row());
            case ColScales:
                // EditRole on the button column returns nothing, so only the displayed label
                // carries the button's words.
                return role == Qt::DisplayRole ? texts_.button : QVariant();
        }
    }
    // The weight column, the only editable one, gets its own background to set it apart from the
    // read-only columns.
    if (role == Qt::BackgroundRole && index.column() == ColPoint) return QColor(238, 250, 255);
    if (role == Qt::ForegroundRole && index.column() == ColScales) return QColor(Qt::blue);
    // The weight and the button are centred; the text column keeps the default alignment.
    if (role == Qt::TextAlignmentRole && index.column() != ColName) return int(Qt::AlignCenter);
    if (role == Qt::ToolTipRole && index.column() == ColScales) return texts_.tip;
    return {};
}

bool ItemWeightModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // Any role other than EditRole, or any column other than the weight, is refused, and the view
    // keeps the old value.
    if (role != Qt::EditRole || index.column() != ColPoint) return false;
    if (index.row() < 0 || index.row() >= rowCount()) return false;
    // A value that setItemPoint rejects leaves the list untouched and emits nothing.
    if (!setItemPoint(index.row(), value)) return false;
    emit dataChanged(index, index);
    emit changed();
    return true;
}

Qt::ItemFlags ItemWeightModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // Editable is added on top of the base flags for the weight column only. This is why
    // AllEditTriggers on the grid cannot open an editor anywhere else.
    if (index.column() == ColPoint) f |= Qt::ItemIsEditable;
    return f;
}

QVariant ItemWeightModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Only horizontal display headings are given; a section past ColScales falls through to an
    // empty variant.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    switch (section) {
        case ColName:
            return texts_.name;
        case ColPoint:
            return texts_.point;
        case ColScales:
            return texts_.scales;
    }
    return {};
}

QTableView* newItemWeightGrid(ItemWeightModel* model, std::function<void(int row)> onScales,
                              QWidget* parent) {
    auto* grid = new QTableView(parent);
    grid->setModel(model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // A click or a keystroke opens the editor at once. flags keeps this to the weight column.
    grid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    grid->setWordWrap(true);
    grid->verticalHeader()->hide();
    // Rows grow to fit the wrapped text of long lines.
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    grid->horizontalHeader()->setSectionResizeMode(ItemWeightModel::ColName, QHeaderView::Stretch);
    grid->setColumnWidth(ItemWeightModel::ColPoint, 90);
    grid->setColumnWidth(ItemWeightModel::ColScales, 90);
    // The grid is the connection's context, so the handler goes away with the grid. It uses
    // `model` for as long as the grid lives.
    QObject::connect(grid, &QTableView::clicked, grid,
                     [model, onScales = std::move(onScales)](const QModelIndex& index) {
                         // The row check and the test of `onScales` keep a stale index or an empty
                         // callback from running.
                         if (index.column() == ItemWeightModel::ColScales &&
                             index.row() < model->rowCount() && onScales)
                             onScales(index.row());
                     });
    QObject::connect(
        grid, &QTableView::doubleClicked, grid, [model, grid](const QModelIndex& index) {
            // Only a double click on the text column opens the memo viewer, over the grid's
            // top-level window.
            if (index.column() != ItemWeightModel::ColName || index.row() >= model->rowCount())
                return;
            ShowMemoField(model->itemText(index.row()), true, model->texts().name, {},
                          grid->window());
        });
    return grid;
}

}  // namespace zelta::widgets
