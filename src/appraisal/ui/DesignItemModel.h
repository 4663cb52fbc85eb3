#pragma once

#include <QAbstractTableModel>

#include "appraisal/TableDesign.h"

namespace zelta::appraisal {

// The items of the open table in a designer: the weight is edited in place; the last column
// is the button that opens the item's scale descriptions.
class DesignItemModel : public QAbstractTableModel {
    Q_OBJECT

  public:
    enum Column { ColContent, ColPoint, ColScales, ColumnCount };

    explicit DesignItemModel(DesignItemList* items, QObject* parent = nullptr)
        : QAbstractTableModel(parent), items_(items) {}

    // Call after the list changed outside the model (load, template, save, cancel).
    void reset();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  signals:
    void changed();  // a weight was edited or the list reset

  private:
    DesignItemList* items_;
};

}  // namespace zelta::appraisal
