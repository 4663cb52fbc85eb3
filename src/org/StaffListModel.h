#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <QVariant>

#include "db/Database.h"
#include "db/Outcome.h"
#include "org/PagedRows.h"
#include "org/StaffFilter.h"
#include "org/StaffListSource.h"

namespace zelta::org {

// The staff list of the staff window. Opening it reads only the ids of the matching
// employees (one small query, so even ten thousand rows open at once); the shown columns
// are read a page at a time when the view first asks for a row of that page.
class StaffListModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    enum Column { Name, Num, Admin, Dpt, Post, Sex, WorkPhone, Email, ColumnCount };
    static constexpr int kPageSize = PagedRows::kPageSize;
    // The raw value of a cell (E_Admin as bool) and the row's employee id and state.
    enum Role { RawRole = Qt::UserRole + 1, EmployeeIdRole, StateRole };

    explicit StaffListModel(db::Database& db, QObject* parent = nullptr);

    // Opens the list on `source` narrowed by `filter`. A failed read leaves the list closed
    // and reports the engine's text.
    db::Outcome open(const StaffListSource& source, const StaffFilter& filter = {});
    db::Outcome reopen();  // the same source and filter, read again
    db::Outcome setFilter(const StaffFilter& filter);
    void close();

    bool isOpen() const { return open_; }
    const StaffListSource& source() const { return source_; }
    const StaffFilter& filter() const { return filter_; }

    qint64 employeeIdAt(int row) const;
    int stateAt(int row) const;   // E_State of the row, -1 when out of range
    int rowOf(qint64 eId) const;  // -1 when not listed

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // Pages read so far (for tests and the benchmark).
    int pagesLoaded() const { return rows_.pagesLoaded(); }

  private:
    db::Database& db_;
    bool open_ = false;
    StaffListSource source_;
    StaffFilter filter_;
    PagedRows rows_;  // E_State, then the shown columns
};

}  // namespace zelta::org
