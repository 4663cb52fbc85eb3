#include "resources/ui/TemplateItemModel.h"

#include <QColor>

namespace zelta::resources {

void TemplateItemModel::reset() {
    beginResetModel();
    endResetModel();
    emit changed();
}

int TemplateItemModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : items_->size();
}

int TemplateItemModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TemplateItemModel::data(const QModelIndex& index, int role) const {
    if (index.row() < 0 || index.row() >= rowCount()) return {};
    const TemplateItem& it = items_->items()[static_cast<size_t>(index.row())];
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        switch (index.column()) {
            case ColName:
                return it.name;
            case ColPoint:
                return it.point;
            case ColScales:
                return role == Qt::DisplayRole ? tr("查看…") : QVariant();
        }
    }
    if (role == Qt::BackgroundRole && index.column() == ColPoint) return QColor(238, 250, 255);
    if (role == Qt::ForegroundRole && index.column() == ColScales) return QColor(Qt::blue);
    if (role == Qt::TextAlignmentRole && index.column() != ColName) return int(Qt::AlignCenter);
    if (role == Qt::ToolTipRole && index.column() == ColScales) return tr("查看该指标的达标标度");
    return {};
}

bool TemplateItemModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || index.column() != ColPoint) return false;
    bool ok = false;
    const int point = value.toInt(&ok);
    if (!ok) return false;
    items_->setPoint(index.row(), point);
    emit dataChanged(index, index);
    emit changed();
    return true;
}

Qt::ItemFlags TemplateItemModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.column() == ColPoint) f |= Qt::ItemIsEditable;
    return f;
}

QVariant TemplateItemModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    switch (section) {
        case ColName:
            return tr("指标名称");
        case ColPoint:
            return tr("指标权重");
        case ColScales:
            return tr("标度查看");
    }
    return {};
}

}  // namespace zelta::resources
