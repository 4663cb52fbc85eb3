#pragma once

#include <QAbstractTableModel>
#include <vector>

#include "resources/KpiLibrary.h"
#include "resources/ui/FilteredRows.h"

namespace zelta::resources {

// The KPI list of the library window: the loaded rows, of which the filter shows a part.
class KpiListModel : public QAbstractTableModel {
    Q_OBJECT

  public:
    enum Column { ColName, ColPublic, ColumnCount };

    using QAbstractTableModel::QAbstractTableModel;

    void setRows(std::vector<Kpi> rows);  // the filter stays
    void setFilter(const KpiFilter& filter);
    const KpiFilter& filter() const { return rows_.filter(); }
    void clear();

    const Kpi* rowAt(int row) const;  // of the shown rows
    int rowOf(qint64 ecId) const;     // -1 when not shown
    std::vector<Kpi> shownRows() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  private:
    FilteredRows<Kpi, KpiFilter> rows_;
};

}  // namespace zelta::resources
