/*
 * Adapts a TemplateItemList to ItemWeightModel. The base model's headers and button text are
 * passed in, and rows are read from and written to the shared list.
 */
#include "resources/ui/TemplateItemModel.h"

namespace zelta::resources {

TemplateItemModel::TemplateItemModel(TemplateItemList* items, QObject* parent)
    : ItemWeightModel(
          {tr("指标名称"), tr("指标权重"), tr("标度查看"), tr("查看…"), tr("查看该指标的达标标度")},
          parent),
      items_(items) {}

QString TemplateItemModel::itemText(int row) const {
    return items_->items()[static_cast<size_t>(row)].name;
}

QVariant TemplateItemModel::itemPoint(int row) const {
    return items_->items()[static_cast<size_t>(row)].point;
}

bool TemplateItemModel::setItemPoint(int row, const QVariant& value) {
    bool ok = false;
    // A value that does not convert to an integer, such as "12.5", is refused: the list is left
    // unchanged and false is returned.
    const int point = value.toInt(&ok);
    if (ok) items_->setPoint(row, point);
    return ok;
}

}  // namespace zelta::resources
