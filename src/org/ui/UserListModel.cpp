#include "org/ui/UserListModel.h"

namespace zelta::org {

void UserListModel::reset(db::Rows rows, bool open) {
    beginResetModel();
    open_ = open;
    rows_ = std::move(rows);
    endResetModel();
}

qint64 UserListModel::idAt(int row) const {
    if (row < 0 || row >= int(rows_.size())) return 0;
    return rows_[row].id(QStringLiteral("E_ID"));
}

int UserListModel::rowOf(qint64 eId) const {
    for (int i = 0; i < int(rows_.size()); ++i)
        if (rows_[i].id(QStringLiteral("E_ID")) == eId) return i;
    return -1;
}

int UserListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

int UserListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant UserListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(rows_.size())) return {};
    const db::Row& r = rows_[index.row()];
    if (role == IdRole) return r.id(QStringLiteral("E_ID"));
    if (role == Qt::TextAlignmentRole && index.column() == IsHead) return int(Qt::AlignCenter);
    if (role != Qt::DisplayRole) return {};
    switch (index.column()) {
        case DataScope: return r.text(QStringLiteral("UR_DBRightName"));
        case Name: return r.text(QStringLiteral("E_Name"));
        case Number: return r.text(QStringLiteral("E_Num"));
        case IsHead: return r.flag(QStringLiteral("E_Admin")) ? tr("是") : tr("否");
        case Unit: return r.text(QStringLiteral("E_Dpt"));
        case Post: return r.text(QStringLiteral("E_Post"));
        default: return {};
    }
}

QVariant UserListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    switch (section) {
        case DataScope: return tr("数据权限");
        case Name: return tr("姓名");
        case Number: return tr("员工编号");
        case IsHead: return tr("是否机构负责人");
        case Unit: return tr("所在部门");
        case Post: return tr("所在岗位");
        default: return {};
    }
}

}  // namespace zelta::org
