#pragma once

#include <QAbstractTableModel>
#include <vector>

#include "db/Database.h"
#include "org/PagedRows.h"

namespace zelta::org {

// The employee grid of the permission window. Opening it takes only the ids of the listed
// employees; the columns are read a page at a time as the grid scrolls, so the whole
// organization opens at once.
class UserListModel : public QAbstractTableModel {
    Q_OBJECT

  public:
    enum Column { DataScope, Name, Number, IsHead, Unit, Post, ColumnCount };
    static constexpr int IdRole = Qt::UserRole;  // E_ID of the row

    explicit UserListModel(db::Database& db, QObject* parent = nullptr);

    // Opens the list on `ids` (perhaps none); close() empties it and marks it closed.
    void open(std::vector<qint64> ids) { reset(std::move(ids), true); }
    void close() { reset({}, false); }
    bool isOpen() const { return open_; }
    qint64 idAt(int row) const { return rows_.idAt(row); }
    int rowOf(qint64 eId) const { return rows_.rowOf(eId); }
    int pagesLoaded() const { return rows_.pagesLoaded(); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

  private:
    void reset(std::vector<qint64> ids, bool open);

    PagedRows rows_;
    bool open_ = false;
};

}  // namespace zelta::org
