/*
 * A table model over the design window's employee objects. setRows replaces the rows and marks the
 * model open, and close empties it and marks it closed, each inside a model reset so attached
 * views reload. data maps the seven columns to DesignObject fields. Complete rows get blue text on
 * a light blue background, and a weight sum over 100 is shown in red with a tooltip.
 */
#include "appraisal/ui/EmployeeObjectModel.h"

#include <QColor>

namespace zelta::appraisal {

void EmployeeObjectModel::setRows(std::vector<DesignObject> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    open_ = true;
    endResetModel();
}

void EmployeeObjectModel::close() {
    beginResetModel();
    rows_.clear();
    open_ = false;
    endResetModel();
}

int EmployeeObjectModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int EmployeeObjectModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant EmployeeObjectModel::data(const QModelIndex& index, int role) const {
    // Rows outside the vector yield an empty value rather than an access through at.
    if (index.row() < 0 || index.row() >= rowCount()) return {};
    const DesignObject& o = at(index.row());
    switch (role) {
        case Qt::DisplayRole:
            switch (index.column()) {
                case ColName:
                    return o.name;
                case ColNum:
                    return o.number;
                case ColDpt:
                    return o.dpt;
                case ColPost:
                    return o.post;
                case ColPower:
                    return o.nowPower;
                case ColComplete:
                    return o.complete ? tr("是") : tr("否");
                case ColAdmin:
                    return o.adminName;
            }
            return {};
        case Qt::ForegroundRole:
            // A total above 100 is a fault the user must see, complete or not.
            if (index.column() == ColPower && o.nowPower > 100) return QColor(0xc0, 0, 0);
            return o.complete ? QVariant(QColor(Qt::blue)) : QVariant();
        case Qt::BackgroundRole:
            return o.complete ? QVariant(QColor(240, 247, 255)) : QVariant();
        case Qt::ToolTipRole:
            if (index.column() == ColPower && o.nowPower > 100)
                return tr("权重和超过 100，请删除或调整考核表");
            return {};
        case Qt::TextAlignmentRole:
            return index.column() == ColPower || index.column() == ColComplete
                       ? QVariant(int(Qt::AlignCenter))
                       : QVariant();
    }
    return {};
}

QVariant EmployeeObjectModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    // The entries follow the Column enum order, so section indexes them directly.
    static const char* const kHeaders[ColumnCount] = {
        "员工姓名", "员工编号", "所在部门", "所在岗位", "当前权重和", "表设计完毕否", "最终修正者"};
    return tr(kHeaders[section]);
}

}  // namespace zelta::appraisal
