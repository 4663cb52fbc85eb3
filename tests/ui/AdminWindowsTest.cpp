/*
 * Drives the administrator's backup window, the audit-log window and the automatic backups on an
 * SQLite or PostgreSQL fixture, answering each question through the prompter and checking its
 * texts. SetUp keeps at most three automatic backups and finds the backup folder from the SQLite
 * file's path. The backup tests skip on a server, and the server-only test skips on SQLite. The
 * restore test depends on an order: the main window closes first, then the fixture's connection,
 * and only then does RunPendingRestart put the backup file back.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>

#include "DamagedFile.h"
#include "UiTestSupport.h"
#include "app/AppConfig.h"
#include "app/Session.h"
#include "app/ui/Startup.h"
#include "app/ui/TfrmAuditLog.h"
#include "app/ui/TfrmBackup.h"
#include "app/ui/TfrmMain.h"
#include "db/AuditTrail.h"
#include "exchange/SheetReader.h"
#include "org/Permissions.h"
#include "org/StaffRegister.h"
#include "setup/Backups.h"
#include "widgets/AutoBackup.h"

// The administrator's windows "数据备份与恢复" and "操作日志", and the automatic backups.

using namespace zelta;
using zelta::test::UiTest;
namespace backups = setup::backups;

namespace {

// With ZELTA_SHOT_DIR set, keeps a picture of the window for a look by eye.
void shoot(QWidget& w, const char* name) {
    const QString dir = qEnvironmentVariable("ZELTA_SHOT_DIR");
    if (dir.isEmpty()) return;
    // The window is shown and events are processed so it is laid out before it is grabbed.
    w.show();
    QApplication::processEvents();
    w.grab().save(dir + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
}

QByteArray digest(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

class AdminWindows : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        // A server database has no backup folder or keep setting to prepare.
        if (fixture().isPostgres()) return;
        setKeep(3);
        folder_ = backups::defaultFolder(fixture().sqlitePath());
    }
    // Writes Backup/Keep to the ini file at AppConfig::filePath(); the rotation checked in the
    // first test rests on this number.
    static void setKeep(int keep) {
        QSettings s(app::AppConfig::filePath(), QSettings::IniFormat);
        s.setValue(QStringLiteral("Backup/Keep"), keep);
        // Syncs so the value is on disk before any code reads the file again.
        s.sync();
    }
    QString companyName() {
        return db()
            .scalar(QStringLiteral("select ST_Info from SysTree where ST_IDClass=0"))
            .toString();
    }
    void renameCompany(const QString& name) {
        db().exec(QStringLiteral("update SysTree set ST_Info=? where ST_IDClass=0"), {name});
    }

    QString folder_;
};

}  // namespace

TEST_F(AdminWindows, AutomaticBackupsRotateAndTheDailyOneIsTakenOnce) {
    if (fixture().isPostgres()) GTEST_SKIP() << "a server database is backed up by the server";
    widgets::DailyBackup(db());
    widgets::DailyBackup(db());
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(widgets::BackupBefore(db(), backups::Trigger::PayRun))
            << prompter.lastText().toStdString();
    const auto files = backups::ListBackups(folder_, fixture().sqlitePath());
    // One daily backup plus four PayRun ones makes five; with three kept, the newest three are all
    // PayRun, so the daily one has been rotated out.
    ASSERT_EQ(files.size(), 3u);  // Keep=3: the three newest automatic ones
    for (const auto& f : files) EXPECT_EQ(f.trigger, backups::Trigger::PayRun);
    EXPECT_TRUE(prompter.texts().isEmpty())
        << prompter.texts().join(QLatin1Char('\n')).toStdString();

    // A backup that cannot pass its check asks before the change goes on without one.
    db().exec(QStringLiteral("insert into UserTable(E_ID,U_Name,UR_DBRight) values (?,'second',1)"),
              {fixture().adminId()});
    // The next question is answered No. BackupBefore then returns false, and no new file joins the
    // three.
    prompter.answerNo();
    EXPECT_FALSE(widgets::BackupBefore(db(), backups::Trigger::ProjectEnd));
    ASSERT_EQ(prompter.shown().size(), 1u);
    EXPECT_TRUE(prompter.lastText().startsWith(QStringLiteral("自动备份失败：")))
        << prompter.lastText().toStdString();
    EXPECT_EQ(backups::ListBackups(folder_, fixture().sqlitePath()).size(), 3u);
}

TEST_F(AdminWindows, BackupWindowListsMakesAndRestoresBackups) {
    if (fixture().isPostgres()) GTEST_SKIP() << "a server database is backed up by the server";
    // This Import backup is taken before the rename, so it still holds "测试公司".
    ASSERT_TRUE(widgets::BackupBefore(db(), backups::Trigger::Import))
        << prompter.lastText().toStdString();
    renameCompany(QStringLiteral("改名后的公司"));

    auto main = std::make_unique<app::TfrmMain>(db(), fixture().adminId());
    QAction* entry = test::menuEntry(main->menuBar(), QStringLiteral("系统设置"),
                                     QStringLiteral("数据备份与恢复"));
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->isEnabled());
    main->show();

    app::TfrmBackup w(db());
    // Only the Import backup exists so far, and its trigger shows in column 2 as "导入前".
    ASSERT_EQ(w.list()->rowCount(), 1);
    EXPECT_EQ(w.list()->item(0, 2)->text(), QStringLiteral("导入前"));
    w.BackupCmdClick();
    EXPECT_TRUE(prompter.lastText().startsWith(QStringLiteral("备份成功")))
        << prompter.lastText().toStdString();
    ASSERT_EQ(w.list()->rowCount(), 2);
    // The list is newest first, so the manual backup goes to row 0 and the Import one moves to row
    // 1.
    EXPECT_EQ(w.list()->item(0, 2)->text(), QStringLiteral("手动"));
    // Restore starts disabled; it is only driven after a row is selected below.
    EXPECT_FALSE(w.restoreButton()->isEnabled());
    shoot(w, "backup-window");

    // A damaged backup is refused before anything closes.
    const QString damagedPath = w.list()->item(1, 0)->data(Qt::UserRole).toString();
    // A copy of the sound backup is kept so it can be put back after the damage check.
    QFile::copy(damagedPath, damagedPath + QStringLiteral(".keep"));
    ASSERT_TRUE(test::damageLastPage(damagedPath));
    w.list()->selectRow(1);
    prompter.answerYes();
    w.RestoreCmdClick();
    EXPECT_TRUE(prompter.lastText().startsWith(QStringLiteral("该备份未通过检查")))
        << prompter.lastText().toStdString();
    QApplication::processEvents();
    EXPECT_TRUE(main->isVisible());
    // The refused restore leaves no restart pending.
    EXPECT_FALSE(app::RunPendingRestart());
    QFile::remove(damagedPath);
    QFile::rename(damagedPath + QStringLiteral(".keep"), damagedPath);

    // The sound one: the main window closes, and once the connection is closed too the file
    // is put back and the login comes again.
    w.list()->selectRow(1);
    prompter.answerYes();
    w.RestoreCmdClick();
    // Only the last question is checked here: the confirmation that warns of the restart.
    EXPECT_TRUE(prompter.texts()
                    .at(prompter.texts().size() - 1)
                    .contains(QStringLiteral("恢复后程序将重新启动")));
    // Events are processed so the main window's close takes effect before its visibility is
    // checked.
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_FALSE(main->isVisible());
    main.reset();
    // The fixture's connection must be closed before RunPendingRestart can put the file back.
    fixture().close();
    ASSERT_TRUE(app::RunPendingRestart());
    EXPECT_TRUE(prompter.lastText().startsWith(QStringLiteral("恢复成功")))
        << prompter.lastText().toStdString();
    auto reopened =
        db::Database::openSqlite(fixture().sqlitePath(), test::TestDatabase::password());
    // The restored Import backup predates the rename, so the old company name comes back.
    EXPECT_EQ(reopened->scalar(QStringLiteral("select ST_Info from SysTree where ST_IDClass=0"))
                  .toString(),
              QStringLiteral("测试公司"));
    // Three files now: Import, manual, and a Replaced copy of the file that was overwritten, which
    // is newest and comes first.
    const auto files = backups::ListBackups(folder_, fixture().sqlitePath());
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(files[0].trigger, backups::Trigger::Replaced);
}

TEST_F(AdminWindows, OnAServerTheBackupWindowNamesTheServersTools) {
    if (!fixture().isPostgres()) GTEST_SKIP() << "shown for a server database";
    app::TfrmBackup w(db());
    EXPECT_TRUE(w.note()->text().contains(QStringLiteral("pg_dump")));
    EXPECT_TRUE(w.note()->text().contains(QStringLiteral("pg_restore")));
    // On a server the backup button is disabled, and BackupBefore succeeds without asking
    // anything.
    EXPECT_FALSE(w.backupButton()->isEnabled());
    EXPECT_TRUE(
        widgets::BackupBefore(db(), backups::Trigger::PayRun));  // nothing to do, nothing asked
    EXPECT_TRUE(prompter.texts().isEmpty());
}

TEST_F(AdminWindows, AuditLogWindowFiltersAndExports) {
    db::audit::setActor(fixture().adminId());
    org::EmployeeRecord r;
    r.num = QStringLiteral("E001");
    r.name = QStringLiteral("张三");
    const auto created = org::CreateEmployee(db(), r, fixture().adminPostId());
    ASSERT_TRUE(created);
    ASSERT_TRUE(org::SetDataScope(db(), {created.eId}, 2));
    // The three calls leave three audit entries: the new login, the data scope change and the
    // action rights change.
    ASSERT_TRUE(org::SetActionRights(db(), {created.eId}, {9, 10}, true));

    app::TfrmAuditLog w(db());
    // Newest first: row 0 is the rights change, row 2 the new login. Columns 4 and 5 of row 1 show
    // the scope change, 个人 then 本机构.
    ASSERT_EQ(w.list()->rowCount(), 3);
    EXPECT_EQ(w.list()->item(0, 2)->text(), QStringLiteral("操作权限变更"));
    EXPECT_EQ(w.list()->item(2, 2)->text(), QStringLiteral("新建登录"));
    EXPECT_EQ(w.list()->item(1, 4)->text(), QStringLiteral("个人"));
    EXPECT_EQ(w.list()->item(1, 5)->text(), QStringLiteral("本机构"));
    EXPECT_EQ(w.list()->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(w.countLabel()->text(), QStringLiteral("共 3 条"));
    shoot(w, "audit-log-window");

    w.kindCombo()->setCurrentIndex(w.kindCombo()->findText(QStringLiteral("数据权限变更")));
    w.QueryCmdClick();
    ASSERT_EQ(w.list()->rowCount(), 1);
    w.kindCombo()->setCurrentIndex(0);
    w.userCombo()->setCurrentIndex(w.userCombo()->findText(QStringLiteral("管理员")));
    // Every entry was written today, so a range from tomorrow to the day after finds none, and
    // export is disabled for an empty list.
    w.fromEdit()->setDate(QDate::currentDate().addDays(1));
    w.toEdit()->setDate(QDate::currentDate().addDays(2));
    w.QueryCmdClick();
    EXPECT_EQ(w.list()->rowCount(), 0);
    EXPECT_FALSE(w.exportButton()->isEnabled());
    // From today to two days ahead, all three entries come back.
    w.fromEdit()->setDate(QDate::currentDate());
    w.QueryCmdClick();
    ASSERT_EQ(w.list()->rowCount(), 3);

    const QString path = QDir(fixture().tempDir()).filePath(QStringLiteral("操作日志.xlsx"));
    prompter.answerFile(path);
    w.ExportCmdClick();
    EXPECT_TRUE(prompter.lastText().startsWith(QStringLiteral("已导出 3 条")))
        << prompter.lastText().toStdString();
    const auto read = exchange::SheetReader::read(path);
    ASSERT_TRUE(read.ok) << read.message().toStdString();
    // Row 1 of the sheet is the header and entries start at row 2; columns are one to the right of
    // the list's. So list cell (0,2) becomes sheet cell (2,3), and list (1,5) becomes sheet (3,6).
    EXPECT_EQ(read.grid.cell(1, 3), QStringLiteral("操作"));
    EXPECT_EQ(read.grid.cell(2, 3), QStringLiteral("操作权限变更"));
    // Row 4 is the oldest entry, the new login, whose target is shown as name with number.
    EXPECT_EQ(read.grid.cell(4, 4), QStringLiteral("张三（E001）"));
    EXPECT_EQ(read.grid.cell(3, 6), QStringLiteral("本机构"));
}
