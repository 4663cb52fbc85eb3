/*
 * Adapts the open table's DesignItemList to the shared weight grid. The base model asks for the
 * row count, the text and the weight by row, and an edited weight goes straight into the list,
 * which keeps it until the table is saved or cancelled.
 */
#include "appraisal/ui/DesignItemModel.h"

namespace zelta::appraisal {

DesignItemModel::DesignItemModel(DesignItemList* items, QObject* parent)
    : ItemWeightModel(
          {tr("考核指标"), tr("指标权重"), tr("标度设计"), tr("设计…"), tr("编辑该指标的达标标度")},
          parent),
      items_(items) {}

QString DesignItemModel::itemText(int row) const {
    return items_->items()[static_cast<size_t>(row)].content;
}

QVariant DesignItemModel::itemPoint(int row) const {
    return items_->items()[static_cast<size_t>(row)].point;
}

// A value that does not convert to a number returns false and leaves the item as it was.
bool DesignItemModel::setItemPoint(int row, const QVariant& value) {
    bool ok = false;
    const double point = value.toDouble(&ok);
    if (ok) items_->setPoint(row, point);
    return ok;
}

}  // namespace zelta::appraisal
