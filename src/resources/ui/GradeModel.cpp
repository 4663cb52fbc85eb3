/*
 * A read-only flat table model over a vector of Grade. setRows replaces the vector inside a model
 * reset, and data and headerData map the four columns to the grade's fields.
 */
#include "resources/ui/GradeModel.h"

#include <QColor>

namespace zelta::resources {

void GradeModel::setRows(std::vector<Grade> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

int GradeModel::rowCount(const QModelIndex& parent) const {
    // Any valid parent gets no rows, so views see a flat table.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int GradeModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant GradeModel::data(const QModelIndex& index, int role) const {
    // A row outside the vector gives an empty QVariant instead of an out-of-range read.
    if (index.row() < 0 || index.row() >= rowCount()) return {};
    const Grade& g = rows_[static_cast<size_t>(index.row())];
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
            case ColName:
                return g.name;
            case ColMin:
                return g.min;
            case ColMax:
                return g.max;
            case ColSay:
                return g.say;
        }
    }
    // Every second row is shaded: indexes 1, 3 and 5, which are the second, fourth and sixth rows
    // shown, get the light background.
    if (role == Qt::BackgroundRole && index.row() % 2 == 1) return QColor(238, 250, 255);
    // Only the two score columns are right aligned.
    if (role == Qt::TextAlignmentRole && (index.column() == ColMin || index.column() == ColMax))
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant GradeModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    switch (section) {
        case ColName:
            return tr("分档名称");
        case ColMin:
            return tr("该档最低分数");
        case ColMax:
            return tr("该档最高分数");
        case ColSay:
            return tr("达标说明");
    }
    return {};
}

}  // namespace zelta::resources
