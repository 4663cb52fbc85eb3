/*
 * Takes an automatic backup of a file database in two cases: before a change that is hard to take
 * back, or at most once per calendar day. Both entry points first ask wanted(), then call take(),
 * which shows the wait cursor while the backup is made. The backup settings (folder, keep count,
 * password) are read from AppConfig on every call.
 */
#include "widgets/AutoBackup.h"

#include <QApplication>
#include <QCursor>
#include <QDate>
#include <QObject>

#include "app/AppConfig.h"
#include "widgets/Prompter.h"

namespace zelta::widgets {

namespace backups = setup::backups;

namespace {

bool wanted(db::Database& db) {
    // A PostgreSQL database is never backed up here, and a keep count of zero or below turns
    // automatic backups off.
    return !db.isPostgres() && app::AppConfig::backupKeep() > 0;
}

backups::BackupResult take(db::Database& db, backups::Trigger trigger) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto r =
        backups::TakeAutomaticBackup(db, BackupFolderOf(db), trigger, app::AppConfig::backupKeep(),
                                     app::AppConfig::databasePassword());
    QApplication::restoreOverrideCursor();
    return r;
}

}  // namespace

QString BackupFolderOf(db::Database& db) {
    const QString folder = app::AppConfig::backupFolder();
    // An empty folder setting falls back to a default folder derived from the database's
    // description.
    return folder.isEmpty() ? backups::defaultFolder(db.describe()) : folder;
}

bool BackupBefore(db::Database& db, backups::Trigger trigger) {
    if (!wanted(db)) return true;
    const auto r = take(db, trigger);
    if (r.ok) return true;
    // When the backup fails, the user's answer decides whether the caller goes on.
    return AskConfirm(QObject::tr("自动备份失败：%1\n\n是否不备份而继续？").arg(r.message));
}

void DailyBackup(db::Database& db) {
    // The backup is skipped when the folder already holds an automatic backup dated today, so
    // several starts on one day take only one.
    if (!wanted(db) ||
        backups::HasAutomaticBackupOn(BackupFolderOf(db), db.describe(), QDate::currentDate()))
        return;
    const auto r = take(db, backups::Trigger::Daily);
    if (!r.ok) ShowWarning(QObject::tr("每日自动备份失败：%1").arg(r.message));
}

}  // namespace zelta::widgets
