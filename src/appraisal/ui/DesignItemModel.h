#pragma once

#include "appraisal/TableDesign.h"
#include "widgets/ItemWeightModel.h"

namespace zelta::appraisal {

// The items of the open table in a designer: decimal weights; the button opens the item's
// scale descriptions for editing.
class DesignItemModel : public widgets::ItemWeightModel {
  public:
    explicit DesignItemModel(DesignItemList* items, QObject* parent = nullptr);

    QString itemText(int row) const override;

  protected:
    int itemCount() const override { return items_->size(); }
    QVariant itemPoint(int row) const override;
    bool setItemPoint(int row, const QVariant& value) override;

  private:
    DesignItemList* items_;
};

}  // namespace zelta::appraisal
