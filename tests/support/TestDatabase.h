#pragma once

#include <QString>
#include <QTemporaryDir>
#include <memory>

#include "db/Database.h"

namespace zelta::test {

// A fresh database per test: an SQLite file in a temporary folder, or, when ZELTA_TEST_PG
// names a PostgreSQL server ("host=... port=... dbname=... user=..."), a new database on it
// that is dropped afterwards.
class TestDatabase {
public:
    enum Contents {
        Empty,    // nothing laid out (SQLite: a new file of ours)
        Schema,   // tables, views, indexes
        Shipped,  // plus the initial rows and an administrator "admin" without a password
    };

    explicit TestDatabase(Contents contents = Shipped);
    ~TestDatabase();

    db::Database& db() { return *db_; }
    bool isPostgres() const { return !pgConnInfo_.isEmpty(); }
    // Another connection to the same database.
    std::unique_ptr<db::Database> reopen() const;
    // Closes the fixture's own connection (e.g. before copying the file).
    void close() { db_.reset(); }
    QString sqlitePath() const { return sqlitePath_; }
    QString pgConnInfo() const { return pgConnInfo_; }
    QString tempDir() const { return dir_.path(); }

    qint64 adminId() const { return adminId_; }
    qint64 adminUnitId() const { return adminUnitId_; }
    qint64 adminPostId() const { return adminPostId_; }

    static QString password() { return QStringLiteral("test-db-password"); }

private:
    QTemporaryDir dir_;
    QString sqlitePath_;
    QString pgConnInfo_;
    QString pgDbName_;
    std::unique_ptr<db::Database> db_;
    qint64 adminId_ = 0, adminUnitId_ = 0, adminPostId_ = 0;
};

}  // namespace zelta::test
