/*
 * A table model over the grade templates. setRows swaps the list inside a model reset, and rowAt
 * and rowOf map between shown rows and template ids. data fills five columns and marks the active
 * template with an icon and a tooltip.
 */
#include "resources/ui/GradeTemplateModel.h"

#include <QApplication>
#include <QColor>
#include <QStyle>

#include "db/SqlValue.h"

namespace zelta::resources {

void GradeTemplateModel::setRows(std::vector<GradeTemplate> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

const GradeTemplate* GradeTemplateModel::rowAt(int row) const {
    // Returns null for any row outside the list, and data relies on this for its bounds check.
    return row >= 0 && row < rowCount() ? &rows_[static_cast<size_t>(row)] : nullptr;
}

// A linear search by id, giving -1 when no template has cmId, for example after a reload without
// it.
int GradeTemplateModel::rowOf(qint64 cmId) const {
    for (size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].id == cmId) return static_cast<int>(i);
    return -1;
}

int GradeTemplateModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int GradeTemplateModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant GradeTemplateModel::data(const QModelIndex& index, int role) const {
    const GradeTemplate* t = rowAt(index.row());
    if (!t) return {};
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
            case ColName:
                return t->name;
            case ColTotal:
                return t->total;
            case ColCreateMan:
                return t->createMan;
            case ColCreateTime:
                // The date goes through db::formatDate, so the column shows formatted text rather
                // than the raw value.
                return db::formatDate(t->createTime);
            case ColDescribe:
                return t->describe;
        }
    }
    // The name column shows the style's apply icon for the active template and the file icon for
    // every other one.
    if (role == Qt::DecorationRole && index.column() == ColName)
        return QApplication::style()->standardIcon(t->active ? QStyle::SP_DialogApplyButton
                                                             : QStyle::SP_FileIcon);
    if (role == Qt::ToolTipRole && index.column() == ColName && t->active) return tr("当前模板");
    // Odd indexes get the same light shading as the grade table, so alternate rows stand out.
    if (role == Qt::BackgroundRole && index.row() % 2 == 1) return QColor(238, 250, 255);
    if (role == Qt::TextAlignmentRole && index.column() == ColTotal)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant GradeTemplateModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    switch (section) {
        case ColName:
            return tr("模板名称");
        case ColTotal:
            return tr("总分");
        case ColCreateMan:
            return tr("创建人");
        case ColCreateTime:
            return tr("创建时间");
        case ColDescribe:
            return tr("描述");
    }
    return {};
}

}  // namespace zelta::resources
