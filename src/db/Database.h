#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>

#include "db/DbError.h"
#include "db/Outcome.h"
#include "db/Row.h"

namespace zelta::db {

enum class Engine { Sqlite, Postgres };

using Params = QVariantList;

class Statement;

// The one connection of a run (or of a test, or of the admin tool). Every value is bound;
// every failure throws DbError with the engine's text. Engine differences live here and in
// Dialect, nowhere else.
class Database {
public:
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens an existing SQLite database file. Refuses a missing file, a file that is not a
    // database, a database of another program, and a wrong database password.
    static std::unique_ptr<Database> openSqlite(const QString& path, const QString& password);
    // Creates a new, empty SQLite file (refuses to overwrite) protected by `password`; the
    // caller then lays the schema with Schema::create. The file is readable and writable by
    // its owner only: the database password keeps other programs of ours out, but only the
    // file's permissions keep other users of the machine from reading it.
    static std::unique_ptr<Database> createSqlite(const QString& path, const QString& password);
    // Builds a new SQLite file with `build` under a temporary name in the same folder and
    // renames it into place only when `build` has finished: an interrupted build never leaves
    // a half-made file at `path`. Refuses an existing `path`. Rethrows what `build` throws.
    // Hidden files left in the folder by earlier builds whose process is gone (killed before
    // they finished) are removed first.
    static void buildSqliteFile(const QString& path, const QString& password,
                                const std::function<void(Database&)>& build);
    // Opens a PostgreSQL database; `connInfo` is "host=... port=... dbname=... user=...".
    // The server password comes from the setting, never from connInfo.
    static std::unique_ptr<Database> openPostgres(const QString& connInfo, const QString& password);

    Engine engine() const { return engine_; }
    bool isPostgres() const { return engine_ == Engine::Postgres; }
    const QString& connectionName() const { return name_; }
    QSqlDatabase qt() const;  // for Qt SQL models in windows
    QString describe() const; // file path or server, never the password

    Rows select(const QString& sql, const Params& params = {});
    std::optional<Row> selectOne(const QString& sql, const Params& params = {});
    QVariant scalar(const QString& sql, const Params& params = {});  // null when no row
    int exec(const QString& sql, const Params& params = {});         // rows affected
    // Runs "insert ... " with " returning <idColumn>" appended and returns the new id.
    qint64 insertReturning(const QString& insertSql, const Params& params, const QString& idColumn);
    // A prepared statement for loops: prepare once, bind and run per row.
    Statement prepare(const QString& sql);
    // An executed forward-only query, for streaming large results.
    QSqlQuery run(const QString& sql, const Params& params = {});

    bool tableExists(const QString& table);

    // The engine's own check of the file's structure (SQLite's integrity_check, or the faster
    // quick_check): one line per problem found, empty when the file is sound. PostgreSQL
    // guards its own storage: always empty there.
    QStringList integrityProblems(bool quick = false);

    // Transactions: the house pattern is in Transaction.h; these are the primitives.
    // On SQLite a transaction takes the write lock when it begins (begin immediate), so a
    // check made inside it cannot be overtaken by another writer before its own write.
    void begin();
    void commit();
    void rollback();
    bool inTransaction() const { return inTransaction_; }
    // Appended to a select whose rows a transaction checks and then writes on: " for update"
    // on PostgreSQL locks them until commit; SQLite already holds the write lock.
    QString forUpdate() const { return isPostgres() ? QStringLiteral(" for update") : QString(); }
    // For checks on rows that do not exist yet (is this number still free?), which no row
    // lock can cover: transactions that take the same named lock run one after the other
    // until commit (PostgreSQL's transaction advisory lock; SQLite's writer holds the file).
    void lockName(const QString& name);

    // Binds a value the way both engines agree on: Yes/No as -1/0, dates as 'yyyy-MM-dd',
    // money to the cent.
    QVariant toBindable(const QVariant& v) const;

private:
    Database(Engine engine, QString name);
    void prepareOrThrow(QSqlQuery& q, const QString& sql);
    void execOrThrow(QSqlQuery& q, const QString& sql);
    void bindAll(QSqlQuery& q, const Params& params);
    void afterOpen(const QString& password, bool fresh);

    Engine engine_;
    QString name_;
    QString where_;
    bool inTransaction_ = false;
    friend class Statement;
};

class Statement {
public:
    void bind(const Params& params);
    void execute();                        // after bind()
    int execute(const Params& params);     // bind + execute, rows affected
    qint64 executeReturningId(const Params& params);  // for "insert ... returning x"
    Rows fetchAll(const Params& params);
    QSqlQuery& query() { return q_; }

private:
    friend class Database;
    Statement(Database* db, QSqlQuery q, QString sql) : db_(db), q_(std::move(q)), sql_(std::move(sql)) {}
    Database* db_;
    QSqlQuery q_;
    QString sql_;
};

}  // namespace zelta::db
