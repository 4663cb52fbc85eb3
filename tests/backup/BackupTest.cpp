#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <sys/wait.h>
#include <unistd.h>

#include "DamagedFile.h"
#include "TestDatabase.h"
#include "db/Transaction.h"
#include "setup/Backups.h"
#include "setup/DemoData.h"

// Backups of the database file: consistent copies taken while the program works, checked
// before they are kept; restores that refuse a damaged backup; the rotation of the
// automatic ones.

using zelta::test::TestDatabase;
namespace backups = zelta::setup::backups;
using backups::Trigger;

namespace {

QByteArray digest(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

int loginRowsOf(zelta::db::Database& db, qint64 eId) {
    return db.scalar(QStringLiteral("select count(*) from UserTable where E_ID=?"), {eId}).toInt();
}

class Backups : public ::testing::Test {
protected:
    void SetUp() override {
        if (t_.isPostgres()) GTEST_SKIP() << "a server database is backed up by the server's tools";
    }
    QString folder() const { return backups::defaultFolder(t_.sqlitePath()); }
    backups::BackupResult take(Trigger trigger) {
        return backups::TakeBackup(t_.db(), QString(), trigger, TestDatabase::password());
    }

    TestDatabase t_;
};

}  // namespace

// Another user is in the middle of a write (begin immediate, a second login row for the
// administrator, which the check would report) while the backup runs: the copy holds the
// last committed state, passes the integrity check and the program's check, and the writer
// still commits afterwards.
TEST_F(Backups, CopyTakenDuringAnotherWriteHoldsTheCommittedStateAndPassesCheck) {
    TestDatabase demo(TestDatabase::Schema);
    zelta::setup::demo::fill(demo.db());
    const qint64 someone = demo.db().scalar(QStringLiteral("select min(E_ID) from UserTable")).toLongLong();
    auto writer = demo.reopen();
    writer->begin();
    writer->exec(QStringLiteral("insert into UserTable(E_ID,U_Name,UR_DBRight) values (?,?,1)"),
                 {someone, QStringLiteral("second-login")});

    const auto r = backups::TakeBackup(demo.db(), QString(), Trigger::Manual, TestDatabase::password());
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_TRUE(backups::VerifyBackup(r.file.path, TestDatabase::password()).isEmpty());
    {
        auto copy = zelta::db::Database::openSqlite(r.file.path, TestDatabase::password());
        EXPECT_EQ(loginRowsOf(*copy, someone), 1);
        EXPECT_GT(copy->scalar(QStringLiteral("select count(*) from Employee")).toInt(), 10);
    }
    EXPECT_NO_THROW(writer->commit());
    EXPECT_EQ(loginRowsOf(demo.db(), someone), 2);

    // The same state, now committed, is what the check is there to catch: that copy is not kept.
    const auto refused = backups::TakeBackup(demo.db(), QString(), Trigger::Manual, TestDatabase::password());
    EXPECT_FALSE(refused.ok);
    EXPECT_TRUE(refused.message.contains(QStringLiteral("登录行"))) << refused.message.toStdString();
    EXPECT_EQ(filesIn(backups::defaultFolder(demo.sqlitePath())), QStringList{QFileInfo(r.file.path).fileName()});
}

TEST_F(Backups, BackupsAndTheirFolderAreTheOwnersOnly) {
    const auto r = take(Trigger::Daily);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(QFile::permissions(r.file.path) & (QFileDevice::ReadGroup | QFileDevice::ReadOther |
                                                 QFileDevice::WriteGroup | QFileDevice::WriteOther),
              QFileDevice::Permissions());
    EXPECT_EQ(QFile::permissions(folder()) & (QFileDevice::ReadGroup | QFileDevice::ReadOther |
                                              QFileDevice::ExeGroup | QFileDevice::ExeOther),
              QFileDevice::Permissions());
    const auto listed = backups::ListBackups(folder(), t_.sqlitePath());
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].trigger, Trigger::Daily);
    EXPECT_EQ(listed[0].size, QFileInfo(r.file.path).size());
    EXPECT_LE(qAbs(listed[0].taken.secsTo(QDateTime::currentDateTime())), 5);
}

TEST_F(Backups, ANamedDestinationIsNeverOverwritten) {
    const QString dest = QDir(t_.tempDir()).filePath(QStringLiteral("copy.db"));
    ASSERT_TRUE(backups::TakeBackup(t_.db(), dest, Trigger::Manual, TestDatabase::password()).ok);
    const QByteArray before = digest(dest);
    const auto again = backups::TakeBackup(t_.db(), dest, Trigger::Manual, TestDatabase::password());
    EXPECT_FALSE(again.ok);
    EXPECT_EQ(digest(dest), before);
    EXPECT_FALSE(filesIn(t_.tempDir()).join(QLatin1Char(' ')).contains(QStringLiteral("partial")));
}

TEST_F(Backups, RestoringADamagedBackupIsRefusedAndChangesNothing) {
    const auto r = take(Trigger::Manual);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    ASSERT_TRUE(zelta::test::damageLastPage(r.file.path));
    t_.db().exec(QStringLiteral("update SysTree set ST_Info=? where ST_IDClass=0"), {QStringLiteral("改过的公司")});
    t_.close();
    const QByteArray before = digest(t_.sqlitePath());
    const QStringList dbFolderBefore = filesIn(t_.tempDir());
    const QStringList backupsBefore = filesIn(folder());

    QString kept = QStringLiteral("untouched");
    const auto o = backups::RestoreBackup(r.file.path, t_.sqlitePath(), folder(), TestDatabase::password(), &kept);
    EXPECT_FALSE(o.ok);
    EXPECT_TRUE(o.message.contains(QStringLiteral("未通过检查"))) << o.message.toStdString();
    EXPECT_EQ(kept, QStringLiteral("untouched"));
    EXPECT_EQ(digest(t_.sqlitePath()), before);
    EXPECT_EQ(filesIn(t_.tempDir()), dbFolderBefore);
    EXPECT_EQ(filesIn(folder()), backupsBefore);

    // Not a database of ours at all: refused the same way.
    const QString text = QDir(t_.tempDir()).filePath(QStringLiteral("notes.db"));
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(8192, 'x'));
    }
    EXPECT_FALSE(backups::RestoreBackup(text, t_.sqlitePath(), folder(), TestDatabase::password()).ok);
    EXPECT_EQ(digest(t_.sqlitePath()), before);
}

TEST_F(Backups, RestorePutsTheBackupInPlaceAndKeepsTheReplacedFile) {
    const auto r = take(Trigger::Manual);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    t_.db().exec(QStringLiteral("update SysTree set ST_Info=? where ST_IDClass=0"), {QStringLiteral("改过的公司")});
    t_.close();

    QString kept;
    const auto o = backups::RestoreBackup(r.file.path, t_.sqlitePath(), folder(), TestDatabase::password(), &kept);
    ASSERT_TRUE(o.ok) << o.message.toStdString();
    auto restored = zelta::db::Database::openSqlite(t_.sqlitePath(), TestDatabase::password());
    EXPECT_EQ(restored->scalar(QStringLiteral("select ST_Info from SysTree where ST_IDClass=0")).toString(),
              QStringLiteral("测试公司"));
    EXPECT_EQ(QFile::permissions(t_.sqlitePath()) & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
              QFileDevice::Permissions());
    auto old = zelta::db::Database::openSqlite(kept, TestDatabase::password());
    EXPECT_EQ(old->scalar(QStringLiteral("select ST_Info from SysTree where ST_IDClass=0")).toString(),
              QStringLiteral("改过的公司"));
    const auto listed = backups::ListBackups(folder(), t_.sqlitePath());
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].trigger, Trigger::Replaced);
    EXPECT_EQ(listed[0].path, QFileInfo(kept).absoluteFilePath());
}

// A backup or a restore killed before it finished leaves its hidden work file behind, named
// after its process: beside the backup, beside the database, or beside the file a restore
// keeps. The next backup or restore in that folder removes those whose process is gone,
// whatever its number, and leaves those of a run still going.
TEST_F(Backups, WorkFilesOfKilledRunsGoAndThoseOfRunningOnesStay) {
    const pid_t gone = fork();
    if (gone == 0) _exit(0);
    ASSERT_GT(gone, 0);
    ASSERT_EQ(waitpid(gone, nullptr, 0), gone);
    const QString dead = QString::number(gone);
    const QString alive = QString::number(getppid());  // the process that started this test
    const QString dbName = QFileInfo(t_.sqlitePath()).fileName();
    const QString backupName = QStringLiteral("test_2026-01-05_10-00-00_manual.db");
    ASSERT_TRUE(QDir().mkpath(folder()));
    const auto make = [](const QString& dir, const QString& name) {
        QFile f(QDir(dir).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << name.toStdString();
        f.write("SQLite format 3");
    };
    const auto there = [](const QString& dir, const QString& name) {
        return QFileInfo::exists(QDir(dir).filePath(name));
    };
    struct Leftover {
        QString name;
        bool stays;
    };
    const Leftover inBackups[] = {
        {QLatin1Char('.') + backupName + QStringLiteral(".partial-") + dead, false},
        {QLatin1Char('.') + backupName + QStringLiteral(".partial-") + dead + QStringLiteral("-journal"), false},
        {QLatin1Char('.') + backupName + QStringLiteral(".partial-") + alive, true},
        {QLatin1Char('.') + backupName + QStringLiteral(".partial-") + alive + QStringLiteral("-journal"), true},
        {backupName + QStringLiteral(".partial-") + dead, true},                  // not hidden: not ours
        {QLatin1Char('.') + backupName + QStringLiteral(".partial-x") + dead, true},  // no process number
        {QLatin1Char('.') + backupName + QStringLiteral(".copy-") + dead, true},      // not a work file
    };
    const Leftover besideDatabase[] = {
        {QLatin1Char('.') + dbName + QStringLiteral(".restoring-") + dead, false},
        {QLatin1Char('.') + dbName + QStringLiteral(".restoring-") + alive, true},
        {QLatin1Char('.') + dbName + QStringLiteral(".partial-") + dead, false},
    };
    for (const Leftover& l : inBackups) make(folder(), l.name);
    for (const Leftover& l : besideDatabase) make(t_.tempDir(), l.name);

    // A backup clears its own folder.
    const auto r = take(Trigger::Manual);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    for (const Leftover& l : inBackups) EXPECT_EQ(there(folder(), l.name), l.stays) << l.name.toStdString();
    for (const Leftover& l : besideDatabase) EXPECT_TRUE(there(t_.tempDir(), l.name)) << l.name.toStdString();

    // A restore clears the database's folder and the one it keeps the replaced file in.
    make(folder(), QLatin1Char('.') + dbName + QStringLiteral("_2026-01-05_10-00-00_replaced.db.partial-") + dead);
    t_.close();
    QString kept;
    const auto o = backups::RestoreBackup(r.file.path, t_.sqlitePath(), folder(), TestDatabase::password(), &kept);
    ASSERT_TRUE(o.ok) << o.message.toStdString();
    for (const Leftover& l : besideDatabase) EXPECT_EQ(there(t_.tempDir(), l.name), l.stays) << l.name.toStdString();
    QStringList hidden;
    for (const QString& name : filesIn(folder()))
        if (name.startsWith(QLatin1Char('.'))) hidden << name;
    QStringList expected;
    for (const Leftover& l : inBackups)
        if (l.stays && l.name.startsWith(QLatin1Char('.'))) expected << l.name;
    hidden.sort();
    expected.sort();
    EXPECT_EQ(hidden, expected);
    EXPECT_TRUE(QFileInfo::exists(kept));
    EXPECT_TRUE(backups::VerifyBackup(kept, TestDatabase::password()).isEmpty());
}

// A damaged database is what one restores most often: it cannot be copied the consistent
// way, so it is kept byte for byte.
TEST_F(Backups, ADamagedDatabaseIsKeptAsItIsWhenReplaced) {
    const auto r = take(Trigger::Manual);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    t_.close();
    ASSERT_TRUE(zelta::test::damageLastPage(t_.sqlitePath()));
    const QByteArray damaged = digest(t_.sqlitePath());
    QString kept;
    const auto o = backups::RestoreBackup(r.file.path, t_.sqlitePath(), folder(), TestDatabase::password(), &kept);
    ASSERT_TRUE(o.ok) << o.message.toStdString();
    EXPECT_EQ(digest(kept), damaged);
    EXPECT_TRUE(backups::VerifyBackup(t_.sqlitePath(), TestDatabase::password()).isEmpty());
}

TEST_F(Backups, RotationKeepsTheLastAutomaticOnesAndEveryManualOne) {
    const Trigger order[] = {Trigger::Daily, Trigger::Manual, Trigger::ProjectEnd, Trigger::PayRun,
                             Trigger::Import, Trigger::Daily};
    QStringList made;
    for (Trigger tr : order) {
        const auto r = take(tr);
        ASSERT_TRUE(r.ok) << r.message.toStdString();
        made << r.file.path;
    }
    EXPECT_EQ(backups::PruneAutomaticBackups(folder(), t_.sqlitePath(), 3), 2);
    QStringList left;
    for (const auto& b : backups::ListBackups(folder(), t_.sqlitePath())) left << b.path;
    // Newest first: the last three automatic ones and the manual one survive.
    EXPECT_EQ(left, (QStringList{made[5], made[4], made[3], made[1]}));
    EXPECT_EQ(backups::PruneAutomaticBackups(folder(), t_.sqlitePath(), 3), 0);
}
