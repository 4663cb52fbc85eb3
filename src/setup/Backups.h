#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <vector>

#include "db/Database.h"
#include "db/Outcome.h"

namespace zelta::setup::backups {

// Why a backup was taken. The key is part of the file name: never rename one.
enum class Trigger {
    Manual,      // "manual": the administrator, in the window or with zelta-admin backup
    Daily,       // "daily": the first start of the program on a day
    ProjectEnd,  // "end": before a project is ended
    PayRun,      // "pay": before pay is generated
    Import,      // "import": before a staff or KPI import
    Replaced,    // "replaced": the file a restore replaced
};

QString triggerKey(Trigger trigger);
// "手动", "每日首次启动", "结束项目前", "生成工资前", "导入前", "恢复时被替换的文件"
QString triggerText(Trigger trigger);
// Taken by the program on its own; the rotation keeps the last few of these only.
bool isAutomatic(Trigger trigger);

struct BackupFile {
    QString path;
    QDateTime taken;  // from the name, local time
    qint64 size = 0;
    Trigger trigger = Trigger::Manual;
};

// Where the backups of a database file go unless told otherwise: a folder beside it named
// after it ("DBTest.MDB.backups"), readable by its owner only.
QString defaultFolder(const QString& databasePath);

// The backups of `databasePath` in `folder`, newest first. Files whose names are not ours
// are left out.
std::vector<BackupFile> ListBackups(const QString& folder, const QString& databasePath);

// The findings against a backup file, empty when it is sound: it opens as one of our
// databases with `password`, the engine's integrity check finds nothing, and the program's
// own check finds no violation. Reads the file and changes nothing in it.
QStringList VerifyBackup(const QString& path, const QString& password);

struct BackupResult {
    bool ok = false;
    QString message;  // the failure, or where the backup went
    BackupFile file;
};

// A consistent copy of the database behind `source` (an SQLite connection with no
// transaction open) while other connections keep working: the engine copies one committed
// state of the file ("vacuum into"); a writer's open transaction is not in it. The copy is
// made under a temporary name, owner-only, verified (VerifyBackup), and only then renamed
// to its place. `destination` is a folder (an existing one, or a name ending in "/": the copy
// gets a name of ours there; created owner-only when missing) or a file name that must not
// exist yet.
BackupResult TakeBackup(db::Database& source, const QString& destination, Trigger trigger,
                        const QString& password);
// The same into `folder`, made (owner-only) when it does not exist yet.
BackupResult TakeBackupInto(db::Database& source, const QString& folder, Trigger trigger, const QString& password);
// The same on a file given by path (zelta-admin): its own connection for the copy.
BackupResult BackupDatabaseFile(const QString& databasePath, const QString& destination, Trigger trigger,
                                const QString& password);

// An automatic backup of `source` into `folder`, then the rotation that keeps the last `keep`
// automatic ones.
BackupResult TakeAutomaticBackup(db::Database& source, const QString& folder, Trigger trigger, int keep,
                                 const QString& password);
// Whether `folder` holds an automatic backup of `databasePath` taken on `day`: the first start
// of a day takes one when it does not.
bool HasAutomaticBackupOn(const QString& folder, const QString& databasePath, const QDate& day);

// Removes the oldest automatic backups of `databasePath` in `folder` beyond the last `keep`;
// manual backups and replaced files stay until the administrator removes them. Returns how
// many were removed.
int PruneAutomaticBackups(const QString& folder, const QString& databasePath, int keep);

// Puts the backup `backupPath` in place of the database file `databasePath`: the backup is
// copied beside the database and the copy verified first; a backup that fails is refused
// and nothing is changed. The file it replaces is kept in `keepFolder` as a backup of its
// own (trigger Replaced); `keptAs` names it. Every connection to the database must be
// closed: the replacement is a rename over the old file.
db::Outcome RestoreBackup(const QString& backupPath, const QString& databasePath, const QString& keepFolder,
                          const QString& password, QString* keptAs = nullptr);

}  // namespace zelta::setup::backups
