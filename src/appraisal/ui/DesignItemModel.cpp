#include "appraisal/ui/DesignItemModel.h"

#include <QColor>

namespace zelta::appraisal {

void DesignItemModel::reset() {
    beginResetModel();
    endResetModel();
    emit changed();
}

int DesignItemModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : items_->size();
}

int DesignItemModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant DesignItemModel::data(const QModelIndex& index, int role) const {
    if (index.row() < 0 || index.row() >= rowCount()) return {};
    const DesignItem& it = items_->items()[static_cast<size_t>(index.row())];
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        switch (index.column()) {
            case ColContent:
                return it.content;
            case ColPoint:
                return it.point;
            case ColScales:
                return role == Qt::DisplayRole ? tr("设计…") : QVariant();
        }
    }
    if (role == Qt::BackgroundRole && index.column() == ColPoint) return QColor(238, 250, 255);
    if (role == Qt::ForegroundRole && index.column() == ColScales) return QColor(Qt::blue);
    if (role == Qt::TextAlignmentRole && index.column() != ColContent) return int(Qt::AlignCenter);
    if (role == Qt::ToolTipRole && index.column() == ColScales) return tr("编辑该指标的达标标度");
    return {};
}

bool DesignItemModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || index.column() != ColPoint) return false;
    bool ok = false;
    const double point = value.toDouble(&ok);
    if (!ok) return false;
    items_->setPoint(index.row(), point);
    emit dataChanged(index, index);
    emit changed();
    return true;
}

Qt::ItemFlags DesignItemModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.column() == ColPoint) f |= Qt::ItemIsEditable;
    return f;
}

QVariant DesignItemModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    switch (section) {
        case ColContent:
            return tr("考核指标");
        case ColPoint:
            return tr("指标权重");
        case ColScales:
            return tr("标度设计");
    }
    return {};
}

}  // namespace zelta::appraisal
