#pragma once

#include <QDate>
#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <vector>

#include "db/SqlValue.h"

namespace zelta::db {

// One result row, read by column name in any letter case (PostgreSQL reports names in lower
// case, SQLite as written). Asking for a column the row lacks throws DbError.
class Row {
public:
    Row() = default;
    explicit Row(QSqlRecord record) : record_(std::move(record)) {}

    bool has(const QString& column) const { return record_.indexOf(column) >= 0; }
    QVariant value(const QString& column) const;   // null stays null
    QString text(const QString& column) const;     // null reads as empty text; dates as yyyy-MM-dd
    int integer(const QString& column) const;      // null reads as 0
    qint64 id(const QString& column) const;        // null reads as 0
    double number(const QString& column) const;    // null reads as 0
    bool flag(const QString& column) const;        // any non-zero is true
    int yesNo(const QString& column) const { return flag(column) ? -1 : 0; }
    QDate date(const QString& column) const;       // invalid when null or not a date
    Money money(const QString& column) const;
    QByteArray bytes(const QString& column) const;
    bool isNull(const QString& column) const { return value(column).isNull(); }

    int columnCount() const { return record_.count(); }
    QString columnName(int i) const { return record_.fieldName(i); }
    QVariant valueAt(int i) const { return record_.value(i); }
    const QSqlRecord& record() const { return record_; }

private:
    int indexOf(const QString& column) const;
    QSqlRecord record_;
};

using Rows = std::vector<Row>;

}  // namespace zelta::db
