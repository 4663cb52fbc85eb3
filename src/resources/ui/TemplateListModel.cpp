/*
 * Implements the template list as a flat table over a FilteredRows holder. Any change to the rows
 * or the filter resets the model. data shows each template's name, total, weight sum and usable
 * flag, with styling for usable rows.
 */
#include "resources/ui/TemplateListModel.h"

#include <QColor>

namespace zelta::resources {

void TemplateListModel::setRows(std::vector<ExamTemplate> rows) {
    beginResetModel();
    rows_.setRows(std::move(rows));
    endResetModel();
}

void TemplateListModel::setFilter(const TemplateFilter& filter) {
    beginResetModel();
    rows_.setFilter(filter);
    endResetModel();
}

void TemplateListModel::clear() {
    beginResetModel();
    rows_.clear();
    endResetModel();
}

// Counts only the rows the filter shows; an index outside them yields null.
const ExamTemplate* TemplateListModel::rowAt(int row) const {
    return rows_.at(row);
}

int TemplateListModel::rowOf(qint64 emId) const {
    return rows_.indexOf(emId);
}

int TemplateListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_.size();
}

int TemplateListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TemplateListModel::data(const QModelIndex& index, int role) const {
    const ExamTemplate* t = rowAt(index.row());
    if (!t) return {};
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
            case ColName:
                return t->name;
            case ColTotal:
                return t->total;
            case ColNowTotal:
                return t->nowTotal;
            case ColUsable:
                // The usable column carries both a text and a check state; the check state is set
                // below.
                return t->usable ? tr("可用") : tr("不可用");
        }
    }
    if (role == Qt::CheckStateRole && index.column() == ColUsable)
        return t->usable ? Qt::Checked : Qt::Unchecked;
    // These colors depend only on the template, so every cell of a usable row is tinted.
    if (role == Qt::BackgroundRole && t->usable) return QColor(240, 247, 255);
    if (role == Qt::ForegroundRole && t->usable) return QColor(Qt::blue);
    if (role == Qt::ToolTipRole && index.column() == ColName) return t->describe;
    if (role == Qt::TextAlignmentRole &&
        (index.column() == ColTotal || index.column() == ColNowTotal))
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant TemplateListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    switch (section) {
        case ColName:
            return tr("考核表模板名称");
        case ColTotal:
            return tr("模板总分");
        case ColNowTotal:
            return tr("指标权重和");
        case ColUsable:
            return tr("是否可用");
    }
    // An unknown section gets no header text.
    return {};
}

}  // namespace zelta::resources
