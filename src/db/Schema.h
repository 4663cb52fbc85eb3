#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace zelta::db {

class Database;

// Column kinds as the program uses them; Dialect turns them into each engine's types.
enum class ColumnKind {
    AutoId,   // autonumber primary key
    Int,      // integer, default 0
    IntNull,  // integer, no default (empty means "none")
    Text,     // short text
    Memo,     // long text
    Date,     // 'yyyy-MM-dd' text on SQLite, date on PostgreSQL
    YesNo,    // integer -1/0, default 0
    Flag,     // integer 0/1, default 0
    Number,   // number with decimals (scores, coefficients), default 0
    Money,    // exact to the cent, default 0
    Picture,  // binary image
};

struct ColumnDef {
    const char* name;
    ColumnKind kind;
    const char* defaultSql = nullptr;  // overrides the kind's default (already SQL text)
    bool notNull = false;
};

struct TableDef {
    const char* name;
    std::vector<ColumnDef> columns;
};

namespace schema {

// The current layout version; upgrade steps bring older databases up to it.
inline constexpr int kCurrentVersion = 5;

const std::vector<TableDef>& tables();
// The dictionary tables that feed the staff form's lists; the only tables a dictionary row
// may name.
const QStringList& dictionaryTables();
bool isDictionaryTable(const QString& name);

// Lays out every table, view and index on an empty database and records the version.
void create(Database& db);
// Applies the upgrade steps a database lacks; refuses a database newer than the program.
void upgrade(Database& db);
int version(Database& db);

}  // namespace schema
}  // namespace zelta::db
