#include "resources/ui/KpiListModel.h"

#include <QColor>

namespace zelta::resources {

void KpiListModel::setRows(std::vector<Kpi> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    refilter();
    endResetModel();
}

void KpiListModel::setFilter(const KpiFilter& filter) {
    beginResetModel();
    filter_ = filter;
    refilter();
    endResetModel();
}

void KpiListModel::clear() {
    beginResetModel();
    rows_.clear();
    shown_.clear();
    filter_ = {};
    endResetModel();
}

void KpiListModel::refilter() {
    shown_.clear();
    for (size_t i = 0; i < rows_.size(); ++i)
        if (filter_.matches(rows_[i])) shown_.push_back(i);
}

const Kpi* KpiListModel::rowAt(int row) const {
    return row >= 0 && row < rowCount() ? &rows_[shown_[static_cast<size_t>(row)]] : nullptr;
}

int KpiListModel::rowOf(qint64 ecId) const {
    for (size_t i = 0; i < shown_.size(); ++i)
        if (rows_[shown_[i]].id == ecId) return static_cast<int>(i);
    return -1;
}

std::vector<Kpi> KpiListModel::shownRows() const {
    std::vector<Kpi> out;
    for (size_t i : shown_) out.push_back(rows_[i]);
    return out;
}

int KpiListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(shown_.size());
}

int KpiListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant KpiListModel::data(const QModelIndex& index, int role) const {
    const Kpi* k = rowAt(index.row());
    if (!k) return {};
    if (role == Qt::DisplayRole && index.column() == ColName) return k->name;
    if (role == Qt::DisplayRole && index.column() == ColPublic)
        return k->isPublic ? tr("公开") : tr("不公开");
    if (role == Qt::CheckStateRole && index.column() == ColPublic)
        return k->isPublic ? Qt::Checked : Qt::Unchecked;
    if (role == Qt::ToolTipRole && index.column() == ColName) return k->memo;
    if (role == Qt::BackgroundRole && index.row() % 2 == 1) return QColor(238, 250, 255);
    return {};
}

QVariant KpiListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    return section == ColName ? tr("考核指标名称") : tr("指标公开否");
}

}  // namespace zelta::resources
