#pragma once

#include <QAbstractTableModel>
#include <vector>

#include "appraisal/TableDesign.h"

namespace zelta::appraisal {

// The employee objects of the design window's employee tab. Objects whose design is complete
// are drawn in blue on light blue.
class EmployeeObjectModel : public QAbstractTableModel {
    Q_OBJECT

  public:
    enum Column { ColName, ColNum, ColDpt, ColPost, ColPower, ColComplete, ColAdmin, ColumnCount };

    using QAbstractTableModel::QAbstractTableModel;

    void setRows(std::vector<DesignObject> rows);
    void close();
    bool isOpen() const { return open_; }
    const std::vector<DesignObject>& rows() const { return rows_; }
    const DesignObject& at(int row) const { return rows_[static_cast<size_t>(row)]; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  private:
    std::vector<DesignObject> rows_;
    bool open_ = false;
};

}  // namespace zelta::appraisal
