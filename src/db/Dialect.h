#pragma once

#include <QString>

#include "db/Database.h"
#include "db/Schema.h"

namespace zelta::db {

// Where the two engines differ in text: column types and quoting of a checked table name.
class Dialect {
public:
    explicit Dialect(Engine engine) : engine_(engine) {}

    QString columnType(ColumnKind kind) const;
    QString createTable(const TableDef& table) const;
    // Quotes a table name that came from data. PostgreSQL folds unquoted names to lower case,
    // so the quoted form must be lower case too to name the same table.
    QString quoteIdentifier(const QString& name) const;

private:
    Engine engine_;
};

}  // namespace zelta::db
