#pragma once

#include <QAbstractTableModel>

#include "db/Row.h"

namespace zelta::org {

// The employee grid of the permission window: rows of V_User.
class UserListModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { DataScope, Name, Number, IsHead, Unit, Post, ColumnCount };
    static constexpr int IdRole = Qt::UserRole;  // E_ID of the row

    explicit UserListModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    // Opens the list on `rows` (perhaps none); close() empties it and marks it closed.
    void open(db::Rows rows) { reset(std::move(rows), true); }
    void close() { reset({}, false); }
    bool isOpen() const { return open_; }
    qint64 idAt(int row) const;
    int rowOf(qint64 eId) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    void reset(db::Rows rows, bool open);

    db::Rows rows_;
    bool open_ = false;
};

}  // namespace zelta::org
