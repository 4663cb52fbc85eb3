#pragma once

#include "resources/TemplateItemList.h"
#include "widgets/ItemWeightModel.h"

namespace zelta::resources {

// The lines of the template in the designer: whole-number weights; the button shows the KPI's
// scale descriptions.
class TemplateItemModel : public widgets::ItemWeightModel {
  public:
    explicit TemplateItemModel(TemplateItemList* items, QObject* parent = nullptr);

    QString itemText(int row) const override;

  protected:
    int itemCount() const override { return items_->size(); }
    QVariant itemPoint(int row) const override;
    bool setItemPoint(int row, const QVariant& value) override;

  private:
    TemplateItemList* items_;
};

}  // namespace zelta::resources
