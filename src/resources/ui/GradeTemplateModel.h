/*
 * Declares a table model over a vector of GradeTemplate rows with five columns: name, total,
 * creator, creation time and description. setRows hands the model a whole new list. rowAt and
 * rowOf map between a view row and a template, the second by its id.
 */
#pragma once

#include <QAbstractTableModel>
#include <vector>

#include "resources/GradeTemplates.h"

namespace zelta::resources {

// The template list of the grade template window; the active template carries its own icon.
class GradeTemplateModel : public QAbstractTableModel {
    Q_OBJECT

  public:
    enum Column { ColName, ColTotal, ColCreateMan, ColCreateTime, ColDescribe, ColumnCount };

    using QAbstractTableModel::QAbstractTableModel;

    void setRows(std::vector<GradeTemplate> rows);
    const GradeTemplate* rowAt(int row) const;
    int rowOf(qint64 cmId) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  private:
    // The templates in view order; a view row number is an index into this vector.
    std::vector<GradeTemplate> rows_;
};

}  // namespace zelta::resources
