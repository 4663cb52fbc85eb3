#pragma once

#include <QAbstractTableModel>

#include "resources/TemplateItemList.h"

namespace zelta::resources {

// The lines of the template in the designer: only the weight is edited in place; the last
// column is the button that shows the KPI's scale descriptions.
class TemplateItemModel : public QAbstractTableModel {
    Q_OBJECT

  public:
    enum Column { ColName, ColPoint, ColScales, ColumnCount };

    explicit TemplateItemModel(TemplateItemList* items, QObject* parent = nullptr)
        : QAbstractTableModel(parent), items_(items) {}

    // Call after the list changed outside the model (load, add, remove, save, cancel).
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
    TemplateItemList* items_;
};

}  // namespace zelta::resources
