/*
 * Table model over PagedRows. reset swaps in a new id list between beginResetModel and
 * endResetModel, and data reads a row's values from rows_ as the view asks for them. The table is
 * flat, so any valid parent has no rows or columns.
 */
#include "org/ui/UserListModel.h"

#include "db/SqlValue.h"
#include "org/UserList.h"

namespace zelta::org {

UserListModel::UserListModel(db::Database& db, QObject* parent)
    : QAbstractTableModel(parent), rows_(db, userColumnsSelect(), kUserColumns) {}

void UserListModel::reset(std::vector<qint64> ids, bool open) {
    beginResetModel();
    open_ = open;
    rows_.reset(std::move(ids));
    endResetModel();
}

int UserListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_.size();
}

int UserListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant UserListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows_.size()) return {};
    // IdRole answers for every column, so a caller may ask any cell of a row for its E_ID.
    if (role == IdRole) return rows_.idAt(index.row());
    if (role == Qt::TextAlignmentRole && index.column() == IsHead) return int(Qt::AlignCenter);
    if (role != Qt::DisplayRole) return {};
    // The columns after E_ID follow the Column order.
    const QVariant& v = rows_.row(index.row())[index.column()];
    if (index.column() == IsHead) {
        // The head flag shows as 是 or 否 through db::isYes; a null value shows as an empty cell
        // rather than 否.
        if (v.isNull()) return QString();
        return db::isYes(v) ? tr("是") : tr("否");
    }
    return v.isNull() ? QString() : v.toString();
}

QVariant UserListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    switch (section) {
        case DataScope:
            return tr("数据权限");
        case Name:
            return tr("姓名");
        case Number:
            return tr("员工编号");
        case IsHead:
            return tr("是否机构负责人");
        case Unit:
            return tr("所在部门");
        case Post:
            return tr("所在岗位");
        default:
            return {};
    }
}

}  // namespace zelta::org
