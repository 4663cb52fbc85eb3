/*
 * Wraps one named Qt SQL connection per Database object and turns every engine failure into a
 * DbError. The static open and create functions register a fresh connection name and open it.
 * afterOpen then either lays the meta table on a new database, or checks that an existing one is
 * ours and, on SQLite, that the password matches. Every query goes through prepare, binding
 * through toBindable, and execute; Statement reuses one prepared query through its Database.
 * begin, commit and rollback keep inTransaction_ up to date so the destructor can undo an open
 * transaction before closing.
 */
#include "db/Database.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>

#include "db/ConnInfo.h"
#include "db/PasswordHash.h"
#include "db/WorkFiles.h"

namespace zelta::db {

namespace {

// Shared by all threads; each new connection takes the next number, so two Database objects never
// register the same Qt connection name.
QAtomicInt g_connectionCounter;

// Prefers the engine's own message, then the driver's, then Qt's combined text, so the thrown text
// is not blank while any of them has words.
QString engineText(const QSqlError& e) {
    QString t = e.databaseText().trimmed();
    if (t.isEmpty()) t = e.driverText().trimmed();
    if (t.isEmpty()) t = e.text().trimmed();
    return t;
}

// The engine's error as thrown, marked transient when another connection caused it:
// PostgreSQL's serialization failure (40001) and deadlock (40P01), SQLite's busy and locked.
DbError engineError(const QSqlError& e) {
    static const QStringList transientCodes = {QStringLiteral("40001"), QStringLiteral("40P01"),
                                               QStringLiteral("5"), QStringLiteral("6")};
    // The native code is compared as text: a SQLSTATE on PostgreSQL, SQLite's numeric result code
    // on SQLite.
    return DbError(engineText(e), transientCodes.contains(e.nativeErrorCode()));
}

QString newConnectionName() {
    return QStringLiteral("zelta-%1").arg(g_connectionCounter.fetchAndAddRelaxed(1));
}

const char kMetaTable[] = "ZeltaMeta";

}  // namespace

Database::Database(Engine engine, QString name) : engine_(engine), name_(std::move(name)) {}

Database::~Database() {
    {
        // The handle lives only inside this block so it is released before removeDatabase, which
        // Qt expects of a connection being removed.
        QSqlDatabase d = QSqlDatabase::database(name_, false);
        if (d.isOpen()) {
            // A transaction still open, for instance after an exception between begin and commit,
            // is undone rather than left to the engine.
            if (inTransaction_) d.rollback();
            d.close();
        }
    }
    QSqlDatabase::removeDatabase(name_);
}

QSqlDatabase Database::qt() const { return QSqlDatabase::database(name_, false); }

QString Database::describe() const { return where_; }

std::unique_ptr<Database> Database::openSqlite(const QString& path, const QString& password) {
    const QFileInfo info(path);
    // Checked first because the SQLite driver would otherwise create an empty file at a missing
    // path.
    if (!info.exists() || !info.isFile())
        throw DbError(QStringLiteral("数据库文件不存在：%1").arg(path));
    std::unique_ptr<Database> db(new Database(Engine::Sqlite, newConnectionName()));
    db->where_ = info.absoluteFilePath();
    QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), db->name_);
    d.setDatabaseName(info.absoluteFilePath());
    // Waits up to 5000 ms for another connection's lock before failing with busy, which
    // engineError marks transient.
    d.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!d.open()) throw engineError(d.lastError());
    db->afterOpen(password, false);
    return db;
}

std::unique_ptr<Database> Database::createSqlite(const QString& path, const QString& password) {
    const QFileInfo info(path);
    if (info.exists()) throw DbError(QStringLiteral("文件已存在，不会覆盖：%1").arg(path));
    // The file is made here, owner-only, before the engine opens it; the engine gives its
    // journal the same permissions.
    {
        QFile file(info.absoluteFilePath());
        // NewOnly fails if the file appeared after the exists check above, so an existing file is
        // never truncated.
        if (!file.open(QIODevice::NewOnly | QIODevice::WriteOnly))
            throw DbError(QStringLiteral("无法创建文件：%1（%2）").arg(path, file.errorString()));
        // Set while the file is still empty, before the engine writes anything into it.
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    std::unique_ptr<Database> db(new Database(Engine::Sqlite, newConnectionName()));
    db->where_ = info.absoluteFilePath();
    QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), db->name_);
    d.setDatabaseName(info.absoluteFilePath());
    if (!d.open()) throw engineError(d.lastError());
    db->afterOpen(password, true);
    return db;
}

void Database::buildSqliteFile(const QString& path, const QString& password,
                               const std::function<void(Database&)>& build) {
    const QFileInfo info(path);
    if (info.exists()) throw DbError(QStringLiteral("文件已存在，不会覆盖：%1").arg(path));
    const QString target = info.absoluteFilePath();
    // Hidden, beside the target (a rename stays within one file system), and named after this
    // process so two builds never share one.
    const QString temp = workFileBeside(target, QStringLiteral("building"));
    // Removes both the database and its rollback journal, which SQLite names after the file with
    // "-journal" appended.
    const auto removeTemp = [&] {
        QFile::remove(temp);
        QFile::remove(temp + QStringLiteral("-journal"));
    };
    removeTemp();  // a leftover of an earlier, killed run of this same process id
    RemoveWorkFilesOfEndedRuns(info.absolutePath(), {QStringLiteral("building")});
    try {
        // db is destroyed when the try block ends, so the file is closed and complete before the
        // rename below.
        auto db = createSqlite(temp, password);
        build(*db);
    } catch (...) {
        removeTemp();
        throw;
    }
    // QFile::rename never replaces an existing file: a target made meanwhile is kept.
    if (!QFile::rename(temp, target)) {
        // The finished build is thrown away rather than left hidden beside the target.
        removeTemp();
        throw DbError(QStringLiteral("文件已存在，不会覆盖：%1").arg(path));
    }
}

std::unique_ptr<Database> Database::openPostgres(const QString& connInfo, const QString& password) {
    std::unique_ptr<Database> db(new Database(Engine::Postgres, newConnectionName()));
    QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), db->name_);
    // The connection is registered before the text is read, so on a bad text the destructor of db
    // removes it while the exception unwinds.
    const ConnInfo info = parseConnInfo(connInfo);
    if (!info.ok()) throw DbError(info.error);
    QStringList options;
    QString host, dbname, user;
    for (const auto& [key, value] : info.params) {
        // host and hostaddr both set the host name; whichever is written later wins.
        if (key == QLatin1String("host") || key == QLatin1String("hostaddr")) {
            d.setHostName(value);
            host = value;
        } else if (key == QLatin1String("port")) {
            d.setPort(value.toInt());
        } else if (key == QLatin1String("dbname")) {
            d.setDatabaseName(value);
            dbname = value;
        } else if (key == QLatin1String("user")) {
            d.setUserName(value);
            user = value;
        } else if (key == QLatin1String("password")) {
            // The password is a setting; one written into the connection text is ignored so it
            // never travels in logs or messages.
        } else {
            // Qt hands these on to libpq joined by ";"; a value that would break that out is
            // refused rather than passed on cut.
            if (value.contains(QLatin1Char(';')) || value.contains(QLatin1Char(' ')))
                throw DbError(QStringLiteral("连接串格式错误：参数“%1”的值不能含有空格或分号").arg(key));
            // Example: sslmode=require and connect_timeout=5 are handed on as
            // "sslmode=require;connect_timeout=5".
            options << QStringLiteral("%1=%2").arg(key, value);
        }
    }
    if (!options.isEmpty()) d.setConnectOptions(options.join(QLatin1Char(';')));
    d.setPassword(password);
    // Built only from the parsed host, port, database and user, so the description carries no
    // password; a port never set shows as Qt's default of -1.
    db->where_ = QStringLiteral("postgresql://%1@%2:%3/%4").arg(user, host).arg(d.port()).arg(dbname);
    if (!d.open()) throw engineError(d.lastError());
    // Keeps the server's notices below warning from reaching the client.
    db->exec(QStringLiteral("set client_min_messages to warning"));
    db->afterOpen(password, false);
    return db;
}

void Database::afterOpen(const QString& password, bool fresh) {
    if (fresh) {
        // The Application row marks the database as ours; on SQLite the DbPassword row holds what
        // hashDatabasePassword derives, which later opens are checked against.
        exec(QStringLiteral("create table ZeltaMeta (MetaKey varchar(64) primary key, MetaValue varchar(512))"));
        exec(QStringLiteral("insert into ZeltaMeta(MetaKey,MetaValue) values (?,?)"),
             {QStringLiteral("Application"), QStringLiteral("ZELTA")});
        if (engine_ == Engine::Sqlite)
            exec(QStringLiteral("insert into ZeltaMeta(MetaKey,MetaValue) values (?,?)"),
                 {QStringLiteral("DbPassword"), hashDatabasePassword(password)});
        return;
    }
    // A PostgreSQL database that has not been laid out yet is acceptable here: the admin tool
    // creates the schema on it. A file, though, must be one of ours.
    if (engine_ == Engine::Postgres && !tableExists(QString::fromLatin1(kMetaTable))) return;
    // On a SQLite file without ZeltaMeta this select itself throws the engine's error; a missing
    // Application row gives a null value whose text is empty, so it is refused too.
    const auto app = scalar(QStringLiteral("select MetaValue from ZeltaMeta where MetaKey=?"),
                            {QStringLiteral("Application")});
    if (app.toString() != QLatin1String("ZELTA"))
        throw DbError(QStringLiteral("该文件不是本系统的数据库"));
    if (engine_ == Engine::Sqlite) {
        const auto stored = scalar(QStringLiteral("select MetaValue from ZeltaMeta where MetaKey=?"),
                                   {QStringLiteral("DbPassword")});
        // A file without a DbPassword row hands verifyDatabasePassword an empty stored text.
        if (!verifyDatabasePassword(stored.toString(), password))
            throw DbError(QStringLiteral("数据库密码不正确"));
    }
}

QVariant Database::toBindable(const QVariant& v) const {
    switch (v.typeId()) {
        case QMetaType::Bool:
            return QVariant(yesNo(v.toBool()));
        case QMetaType::QDate:
            return dateValue(v.toDate());
        // A date-time loses its time of day: only the date is bound.
        case QMetaType::QDateTime:
            return dateValue(v.toDateTime().date());
        default:
            break;
    }
    // Money is a custom type with no fixed type id, so it is tested after the switch: PostgreSQL
    // gets its exact text form, SQLite a double.
    if (v.metaType() == QMetaType::fromType<Money>()) {
        const Money m = v.value<Money>();
        if (engine_ == Engine::Postgres) return m.toString();
        return m.toDouble();
    }
    // An invalid QVariant is bound as a null of string type, so the driver receives a typed null.
    if (!v.isValid()) return QVariant(QMetaType::fromType<QString>());
    return v;
}

void Database::prepareOrThrow(QSqlQuery& q, const QString& sql) {
    if (!q.prepare(sql)) throw engineError(q.lastError());
}

void Database::execOrThrow(QSqlQuery& q, const QString& sql) {
    if (!q.exec()) throw engineError(q.lastError());
}

void Database::bindAll(QSqlQuery& q, const Params& params) {
    for (int i = 0; i < params.size(); ++i) q.bindValue(i, toBindable(params.at(i)));
}

QSqlQuery Database::run(const QString& sql, const Params& params) {
    QSqlQuery q(qt());
    // Forward-only lets the driver hand rows on without keeping them for moving backwards.
    q.setForwardOnly(true);
    prepareOrThrow(q, sql);
    bindAll(q, params);
    execOrThrow(q, sql);
    return q;
}

Rows Database::select(const QString& sql, const Params& params) {
    QSqlQuery q = run(sql, params);
    Rows rows;
    while (q.next()) rows.emplace_back(q.record());
    return rows;
}

std::optional<Row> Database::selectOne(const QString& sql, const Params& params) {
    QSqlQuery q = run(sql, params);
    if (!q.next()) return std::nullopt;
    return Row(q.record());
}

QVariant Database::scalar(const QString& sql, const Params& params) {
    QSqlQuery q = run(sql, params);
    // No row gives an invalid QVariant; afterOpen, for one, reads it as empty text.
    if (!q.next()) return {};
    return q.value(0);
}

int Database::exec(const QString& sql, const Params& params) {
    QSqlQuery q(qt());
    // Without parameters the SQL runs unprepared in one call, as the schema and settings
    // statements do.
    if (params.isEmpty()) {
        if (!q.exec(sql)) throw engineError(q.lastError());
        return q.numRowsAffected();
    }
    prepareOrThrow(q, sql);
    bindAll(q, params);
    execOrThrow(q, sql);
    return q.numRowsAffected();
}

qint64 Database::insertReturning(const QString& insertSql, const Params& params,
                                 const QString& idColumn) {
    // Example: ("insert into T(a) values (?)", {1}, "ID") runs "insert into T(a) values (?)
    // returning ID", so the engine must accept a returning clause.
    QSqlQuery q = run(insertSql + QStringLiteral(" returning ") + idColumn, params);
    if (!q.next()) throw DbError(QStringLiteral("插入后未返回新编号"));
    return q.value(0).toLongLong();
}

Statement Database::prepare(const QString& sql) {
    QSqlQuery q(qt());
    q.setForwardOnly(true);
    prepareOrThrow(q, sql);
    return Statement(this, std::move(q), sql);
}

bool Database::tableExists(const QString& table) {
    if (engine_ == Engine::Postgres) {
        // PostgreSQL folds unquoted names to lower case, so the name is lowered and looked up only
        // in the current schema.
        return scalar(QStringLiteral("select count(*) from information_schema.tables where "
                                     "table_schema = current_schema() and table_name = lower(?)"),
                      {table})
                   .toInt() > 0;
    }
    // Views count as tables here, and the name is matched without regard to case, as SQLite
    // matches names.
    return scalar(QStringLiteral("select count(*) from sqlite_master where type in ('table','view') "
                                 "and lower(name) = lower(?)"),
                  {table})
               .toInt() > 0;
}

QStringList Database::integrityProblems(bool quick) {
    if (engine_ != Engine::Sqlite) return {};
    QStringList problems;
    try {
        // At most 100 problems are listed; a sound file returns a single "ok" row, which is
        // dropped.
        QSqlQuery q = run(quick ? QStringLiteral("pragma quick_check(100)") : QStringLiteral("pragma integrity_check(100)"));
        while (q.next()) {
            const QString line = q.value(0).toString();
            if (line != QLatin1String("ok")) problems << line;
        }
    } catch (const DbError& e) {
        // A file damaged badly enough stops the check itself; that is its finding.
        problems << e.text();
    }
    return problems;
}

void Database::begin() {
    // SQLite's plain begin would take the write lock only at the first write.
    if (engine_ == Engine::Sqlite) {
        QSqlQuery q(qt());
        if (!q.exec(QStringLiteral("begin immediate"))) throw engineError(q.lastError());
    } else if (!qt().transaction()) {
        throw engineError(qt().lastError());
    }
    // Set only after the engine accepted the begin, so a failed begin leaves the flag false.
    inTransaction_ = true;
}

void Database::commit() {
    // A failed commit is rolled back and the flag cleared before throwing, so the connection can
    // start the next transaction and the destructor does not roll back again.
    if (!qt().commit()) {
        const DbError e = engineError(qt().lastError());
        qt().rollback();
        inTransaction_ = false;
        throw e;
    }
    inTransaction_ = false;
}

void Database::lockName(const QString& name) {
    // hashtext turns the name into the lock's integer key; select is used because the lock
    // function returns a row. On SQLite nothing is done.
    if (isPostgres()) select(QStringLiteral("select pg_advisory_xact_lock(hashtext(?))"), {name});
}

void Database::rollback() {
    // The flag is cleared whatever rollback returns.
    qt().rollback();
    inTransaction_ = false;
}

void Statement::bind(const Params& params) {
    // Binds by position in the order of the list, converted the same way as Database::bindAll.
    for (int i = 0; i < params.size(); ++i) q_.bindValue(i, db_->toBindable(params.at(i)));
}

void Statement::execute() { db_->execOrThrow(q_, sql_); }

int Statement::execute(const Params& params) {
    bind(params);
    execute();
    // The count is what the driver reports for the last execution.
    return q_.numRowsAffected();
}

qint64 Statement::executeReturningId(const Params& params) {
    bind(params);
    execute();
    // The statement must end in a returning clause so the new id is the first column of its first
    // row.
    if (!q_.next()) throw DbError(QStringLiteral("插入后未返回新编号"));
    const qint64 id = q_.value(0).toLongLong();
    // finish releases the result so the next execution of the same prepared query starts clean.
    q_.finish();
    return id;
}

Rows Statement::fetchAll(const Params& params) {
    bind(params);
    execute();
    Rows rows;
    while (q_.next()) rows.emplace_back(q_.record());
    // Released for the same reason as in executeReturningId, since the statement is run again for
    // the next row.
    q_.finish();
    return rows;
}

}  // namespace zelta::db
