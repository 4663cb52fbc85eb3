#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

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
