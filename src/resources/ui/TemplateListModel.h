#pragma once

#include <QAbstractTableModel>
#include <vector>

#include "resources/AppraisalTemplates.h"
#include "resources/ui/FilteredRows.h"

namespace zelta::resources {

// The templates of a group, as the template window and the picker list them; the filter
// shows a part of the loaded rows. Usable templates are painted light blue with blue text.
class TemplateListModel : public QAbstractTableModel {
    Q_OBJECT

  public:
    enum Column { ColName, ColTotal, ColNowTotal, ColUsable, ColumnCount };

    using QAbstractTableModel::QAbstractTableModel;

    void setRows(std::vector<ExamTemplate> rows);
    void setFilter(const TemplateFilter& filter);
    const TemplateFilter& filter() const { return rows_.filter(); }
    void clear();

    const ExamTemplate* rowAt(int row) const;
    int rowOf(qint64 emId) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  private:
    FilteredRows<ExamTemplate, TemplateFilter> rows_;
};

}  // namespace zelta::resources
