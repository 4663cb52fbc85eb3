/*
 * Implements an editable list of scales. dirty_ holds indices into rows_, with no duplicates, for
 * the rows that still need writing. Every change to that set emits dirtyChanged, which the owning
 * dialog uses to enable its save and cancel buttons. setRows and markClean empty the set.
 */
#include "resources/ui/ScaleModel.h"

#include <algorithm>

namespace zelta::resources {

void ScaleModel::setRows(std::vector<Scale> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    dirty_.clear();
    endResetModel();
    emit dirtyChanged(false);
}

std::vector<Scale*> ScaleModel::dirtyRows() {
    std::vector<Scale*> out;
    // The pointers point into rows_, so they stay valid only until rows_ next grows or shrinks.
    for (size_t i : dirty_) out.push_back(&rows_[i]);
    return out;
}

void ScaleModel::markDirty(size_t row) {
    // A row is recorded once, but the signal fires on each call.
    if (std::find(dirty_.begin(), dirty_.end(), row) == dirty_.end()) dirty_.push_back(row);
    emit dirtyChanged(true);
}

int ScaleModel::appendEmpty(qint64 kpiId) {
    const int row = rowCount();
    beginInsertRows({}, row, row);
    // The new scale has id 0 and an empty name. It is marked dirty at once so that saving writes
    // it.
    rows_.push_back(Scale{0, kpiId, QString(), 0});
    endInsertRows();
    markDirty(static_cast<size_t>(row));
    return row;
}

void ScaleModel::removeAt(int row) {
    if (row < 0 || row >= rowCount()) return;
    beginRemoveRows({}, row, row);
    rows_.erase(rows_.begin() + row);
    // Dirty indices above the removed row move down by one. Example: dirty {1,3,4}, remove row 3,
    // and the result is {1,3}.
    std::vector<size_t> kept;
    for (size_t i : dirty_) {
        if (i == static_cast<size_t>(row)) continue;
        kept.push_back(i > static_cast<size_t>(row) ? i - 1 : i);
    }
    dirty_ = kept;
    endRemoveRows();
    emit dirtyChanged(isDirty());
}

int ScaleModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int ScaleModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ScaleModel::data(const QModelIndex& index, int role) const {
    if (index.row() < 0 || index.row() >= rowCount()) return {};
    const Scale& s = rows_[static_cast<size_t>(index.row())];
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return index.column() == ColName ? QVariant(s.name) : QVariant(s.exp);
    return {};
}

bool ScaleModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || index.column() != ColName || index.row() >= rowCount())
        return false;
    Scale& s = rows_[static_cast<size_t>(index.row())];
    // Setting the same text succeeds without marking the row dirty.
    if (s.name == value.toString()) return true;
    s.name = value.toString();
    markDirty(static_cast<size_t>(index.row()));
    emit dataChanged(index, index);
    return true;
}

Qt::ItemFlags ScaleModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // Only the description can be edited; the scale value column stays read-only.
    if (index.column() == ColName) f |= Qt::ItemIsEditable;
    return f;
}

QVariant ScaleModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    return section == ColName ? tr("描述内容") : tr("标度值");
}

}  // namespace zelta::resources
