/*
 * Builds a fresh database for each test. With ZELTA_TEST_PG unset it is an SQLite file in the
 * temporary folder; otherwise it is a uniquely named PostgreSQL database, created through an admin
 * connection to the given server. The Contents value decides how far the database is filled, and
 * the administrator's ids are kept for tests. The destructor undoes the server side in two steps:
 * first the roles, through a connection to the test database, then the database itself, from a
 * fresh server connection.
 */
#include "TestDatabase.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include "db/Schema.h"
#include "setup/ServerSecurity.h"
#include "setup/ShippedRows.h"
#include "db/Transaction.h"

namespace zelta::test {

namespace {

// Keeps database names unique among the fixtures of one process; the pid keeps them apart between
// processes.
QAtomicInt g_counter;

QString serverInfo() { return qEnvironmentVariable("ZELTA_TEST_PG"); }

QString withDbName(QString connInfo, const QString& dbname) {
    // Swaps an existing dbname token or appends one. For example, "host=h dbname=postgres" with
    // "zt_7_0" becomes "host=h dbname=zt_7_0".
    static const QRegularExpression re(QStringLiteral("dbname=\\S+"));
    if (connInfo.contains(re)) return connInfo.replace(re, QStringLiteral("dbname=") + dbname);
    return connInfo + QStringLiteral(" dbname=") + dbname;
}

}  // namespace

TestDatabase::TestDatabase(Contents contents) {
    const QString server = serverInfo();
    if (server.isEmpty()) {
        sqlitePath_ = dir_.filePath(QStringLiteral("test.db"));
        db_ = db::Database::createSqlite(sqlitePath_, password());
    } else {
        // Builds names such as "zt_4711_0", then "zt_4711_1" for the next fixture in the same
        // process.
        pgDbName_ = QStringLiteral("zt_%1_%2").arg(QCoreApplication::applicationPid()).arg(g_counter.fetchAndAddRelaxed(1));
        {
            auto admin = db::Database::openPostgres(server, password());
            // Clears any leftover database with the same name before creating it.
            admin->exec(QStringLiteral("drop database if exists %1").arg(pgDbName_));
            admin->exec(QStringLiteral("create database %1").arg(pgDbName_));
        }
        pgConnInfo_ = withDbName(server, pgDbName_);
        db_ = db::Database::openPostgres(pgConnInfo_, password());
    }
    if (contents == Empty) return;
    db::schema::create(*db_);
    if (contents == Schema) return;
    // The shipped rows and the administrator are written in one transaction.
    db::inTransaction(*db_, [&] {
        setup::shipped::fillInitialRows(*db_, QStringLiteral("测试公司"));
        const auto a = setup::shipped::createAdministrator(*db_, QStringLiteral("admin"), QString(),
                                                        QStringLiteral("管理员"), QStringLiteral("综合部"),
                                                        QStringLiteral("管理员岗"));
        adminId_ = a.eId;
        adminUnitId_ = a.unitId;
        adminPostId_ = a.postId;
    });
}

TestDatabase::~TestDatabase() {
    if (!pgDbName_.isEmpty()) {
        try {
            // Server roles belong to the server, not to the database: they go first.
            if (db_ && db_->inTransaction()) db_->rollback();
            // Reuses the fixture's connection when a test has not closed it; otherwise opens a new
            // one. Either way db_ ends up empty.
            auto owner = db_ ? std::move(db_) : db::Database::openPostgres(pgConnInfo_, password());
            setup::security::dropRoles(*owner);
        } catch (const db::DbError& e) {
            ADD_FAILURE() << "could not drop the test database's roles: " << e.text().toStdString();
        }
    }
    // The fixture's connection is closed before the drop, and "with (force)" ends any sessions
    // still open on the database.
    db_.reset();
    if (!pgDbName_.isEmpty()) {
        try {
            auto admin = db::Database::openPostgres(serverInfo(), password());
            admin->exec(QStringLiteral("drop database if exists %1 with (force)").arg(pgDbName_));
        } catch (const db::DbError& e) {
            ADD_FAILURE() << "could not drop test database: " << e.text().toStdString();
        }
    }
}

std::unique_ptr<db::Database> TestDatabase::reopen() const {
    if (!pgConnInfo_.isEmpty()) return db::Database::openPostgres(pgConnInfo_, password());
    return db::Database::openSqlite(sqlitePath_, password());
}

}  // namespace zelta::test
