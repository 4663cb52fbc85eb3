/*
 * Declares the table model that shows the grades of one grade template in four columns.
 */
#pragma once

#include <QAbstractTableModel>
#include <vector>

#include "resources/GradeTemplates.h"

namespace zelta::resources {

// The grades of the selected grade template, in creation order.
class GradeModel : public QAbstractTableModel {
    Q_OBJECT

  public:
    // ColumnCount must stay last, because columnCount returns it as the number of columns.
    enum Column { ColName, ColMin, ColMax, ColSay, ColumnCount };

    using QAbstractTableModel::QAbstractTableModel;

    // Replaces all rows inside a model reset, so attached views reload.
    void setRows(std::vector<Grade> rows);
    const std::vector<Grade>& rows() const { return rows_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  private:
    std::vector<Grade> rows_;
};

}  // namespace zelta::resources
