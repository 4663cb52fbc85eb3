#pragma once

#include <QAbstractTableModel>
#include <vector>

#include "pay/PayLevels.h"

namespace zelta::pay {

// The per-grade rules of one pay level in a grid: the grade (read-only), the coefficient and
// the base, edited in place while the model is editable.
class PayRuleModel : public QAbstractTableModel {
    Q_OBJECT

  public:
    enum Column { ColGrade, ColCoefficient, ColBase, ColumnCount };

    using QAbstractTableModel::QAbstractTableModel;

    void setRows(std::vector<PayRule> rows);
    const std::vector<PayRule>& rows() const { return rows_; }
    void setEditable(bool editable) { editable_ = editable; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Takes text as typed: a number for the coefficient, an amount to the cent for the base.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

  signals:
    void edited();
    // Text that is not a number (or an amount) was typed; the cell keeps its value.
    void refused(const QString& message);

  private:
    std::vector<PayRule> rows_;
    bool editable_ = false;
};

}  // namespace zelta::pay
