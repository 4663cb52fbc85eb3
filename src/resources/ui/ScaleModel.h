#pragma once

#include <QAbstractTableModel>
#include <vector>

#include "resources/KpiLibrary.h"

namespace zelta::resources {

// The scale descriptions of one KPI, edited in place; new and changed rows are held until
// the dialog saves or cancels them.
class ScaleModel : public QAbstractTableModel {
    Q_OBJECT

  public:
    enum Column { ColName, ColExp, ColumnCount };

    using QAbstractTableModel::QAbstractTableModel;

    void setRows(std::vector<Scale> rows);
    const std::vector<Scale>& rows() const { return rows_; }
    bool isDirty() const { return !dirty_.empty(); }
    // The rows to write, and forgetting them once written.
    std::vector<Scale*> dirtyRows();
    void markClean() {
        dirty_.clear();
        emit dirtyChanged(false);
    }
    int appendEmpty(qint64 kpiId);
    void removeAt(int row);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  signals:
    void dirtyChanged(bool dirty);

  private:
    void markDirty(size_t row);

    std::vector<Scale> rows_;
    std::vector<size_t> dirty_;
};

}  // namespace zelta::resources
