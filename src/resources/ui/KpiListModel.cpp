/*
 * Implements the KPI list as a flat table over a FilteredRows holder, which keeps both the loaded
 * rows and the filter. Each change to the rows or the filter resets the model, so attached views
 * reread everything. Row numbers always count the shown rows only.
 */
#include "resources/ui/KpiListModel.h"

#include <QColor>

namespace zelta::resources {

void KpiListModel::setRows(std::vector<Kpi> rows) {
    // The set of shown rows can change completely, so a reset is used rather than row inserts or
    // removals.
    beginResetModel();
    rows_.setRows(std::move(rows));
    endResetModel();
}

void KpiListModel::setFilter(const KpiFilter& filter) {
    beginResetModel();
    rows_.setFilter(filter);
    endResetModel();
}

void KpiListModel::clear() {
    beginResetModel();
    rows_.clear();
    endResetModel();
}

const Kpi* KpiListModel::rowAt(int row) const {
    return rows_.at(row);
}

int KpiListModel::rowOf(qint64 ecId) const {
    return rows_.indexOf(ecId);
}

std::vector<Kpi> KpiListModel::shownRows() const {
    return rows_.shown();
}

int KpiListModel::rowCount(const QModelIndex& parent) const {
    // The list is flat, so a valid parent has no children.
    return parent.isValid() ? 0 : rows_.size();
}

int KpiListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant KpiListModel::data(const QModelIndex& index, int role) const {
    // A null here means the row is not among the shown rows, and every role then gets an empty
    // value.
    const Kpi* k = rowAt(index.row());
    if (!k) return {};
    if (role == Qt::DisplayRole && index.column() == ColName) return k->name;
    if (role == Qt::DisplayRole && index.column() == ColPublic)
        return k->isPublic ? tr("公开") : tr("不公开");
    if (role == Qt::CheckStateRole && index.column() == ColPublic)
        return k->isPublic ? Qt::Checked : Qt::Unchecked;
    if (role == Qt::ToolTipRole && index.column() == ColName) return k->memo;
    // Odd rows get a pale tint, whatever the column, giving alternating stripes.
    if (role == Qt::BackgroundRole && index.row() % 2 == 1) return QColor(238, 250, 255);
    return {};
}

QVariant KpiListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    // Any horizontal section other than ColName gets the public-flag header.
    return section == ColName ? tr("考核指标名称") : tr("指标公开否");
}

}  // namespace zelta::resources
