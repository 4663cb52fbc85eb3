#include "setup/Backups.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QRegularExpression>
#include <algorithm>
#include <cstdio>

#include "db/Schema.h"
#include "db/WorkFiles.h"
#include "setup/Invariants.h"

namespace zelta::setup::backups {

namespace {

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions kOwnerOnlyFolder =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

const Trigger kTriggers[] = {Trigger::Manual, Trigger::Daily,  Trigger::ProjectEnd,
                             Trigger::PayRun, Trigger::Import, Trigger::Replaced};

const QString kStampFormat = QStringLiteral("yyyy-MM-dd_HH-mm-ss");

// "DBTest.MDB" gives "DBTest" and ".MDB"; a name without a suffix gets ".db".
QString baseOf(const QString& databasePath) { return QFileInfo(databasePath).completeBaseName(); }
QString suffixOf(const QString& databasePath) {
    const QString s = QFileInfo(databasePath).suffix();
    return s.isEmpty() ? QStringLiteral(".db") : QLatin1Char('.') + s;
}

// <base>_<yyyy-MM-dd_HH-mm-ss>[.n]_<trigger><suffix>; the date in the name, not the file's
// time, is what the list shows, so a copied folder keeps its dates.
QString backupName(const QString& databasePath, const QDateTime& when, int n, Trigger trigger) {
    QString stamp = when.toString(kStampFormat);
    if (n > 1) stamp += QStringLiteral(".%1").arg(n);
    return QStringLiteral("%1_%2_%3%4").arg(baseOf(databasePath), stamp, triggerKey(trigger), suffixOf(databasePath));
}

// A name no other backup in the folder has at this second, whatever its trigger, so that
// the number orders the backups taken within one second.
QString newBackupPath(const QString& folder, const QString& databasePath, Trigger trigger) {
    const QDateTime now = QDateTime::currentDateTime();
    const QDir dir(folder);
    for (int n = 1;; ++n) {
        const QString name = backupName(databasePath, now, n, trigger);
        const QString prefix = name.left(name.size() - triggerKey(trigger).size() - suffixOf(databasePath).size());
        if (dir.entryList({prefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden).isEmpty()) return dir.filePath(name);
    }
}

// A folder for backups: made owner-only when this creates it.
bool ensureFolder(const QString& folder, QString* error) {
    const QFileInfo info(folder);
    if (info.isDir()) return true;
    if (info.exists()) {
        *error = QObject::tr("备份位置不是文件夹：%1").arg(folder);
        return false;
    }
    if (!QDir().mkpath(folder)) {
        *error = QObject::tr("无法创建备份文件夹：%1").arg(folder);
        return false;
    }
    QFile::setPermissions(folder, kOwnerOnlyFolder);
    return true;
}

// The hidden names beside a backup being made or a database being restored (see
// db::workFileBeside); a killed run leaves one, which the next run in that folder removes.
const QString kPartial = QStringLiteral("partial");
const QString kRestoring = QStringLiteral("restoring");

QString tempBeside(const QString& target, const QString& kind) {
    return db::workFileBeside(target, kind);
}

void removeEndedRunsIn(const QString& folder) {
    db::RemoveWorkFilesOfEndedRuns(folder, {kPartial, kRestoring});
}

void removeWithJournal(const QString& path) {
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-journal"));
}

// An empty file that only the owner may read, for the engine to write the copy into.
bool createOwnerOnly(const QString& path, QString* error) {
    QFile f(path);
    if (!f.open(QIODevice::NewOnly | QIODevice::WriteOnly)) {
        *error = QObject::tr("无法创建文件：%1（%2）").arg(path, f.errorString());
        return false;
    }
    f.setPermissions(kOwnerOnly);
    return true;
}

// `from` copied into the new file `to`, owner-only. Unlike QFile::copy, which copies through
// a temporary file of its own that a killed run would leave behind under a name nobody
// knows, the bytes go straight into `to`, which is always one of our work files.
bool copyInto(const QString& from, const QString& to) {
    QFile in(from);
    QFile out(to);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::NewOnly | QIODevice::WriteOnly))
        return false;
    out.setPermissions(kOwnerOnly);
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 n = in.read(chunk.data(), chunk.size());
        if (n < 0) return false;
        if (n == 0) break;
        if (out.write(chunk.constData(), n) != n) return false;
    }
    return out.flush();
}

// `from` copied to the new file `to` through a work file beside it, so that `to` is either
// whole or not there.
bool copyWhole(const QString& from, const QString& to) {
    const QString temp = tempBeside(to, kPartial);
    QFile::remove(temp);
    if (!copyInto(from, temp) || !QFile::rename(temp, to)) {
        QFile::remove(temp);
        return false;
    }
    return true;
}

QString findingsText(const QStringList& problems) {
    QStringList shown = problems.mid(0, 10);
    if (problems.size() > shown.size()) shown << QObject::tr("……共%1处").arg(problems.size());
    return shown.join(QLatin1Char('\n'));
}

}  // namespace

QString triggerKey(Trigger trigger) {
    switch (trigger) {
        case Trigger::Manual: return QStringLiteral("manual");
        case Trigger::Daily: return QStringLiteral("daily");
        case Trigger::ProjectEnd: return QStringLiteral("end");
        case Trigger::PayRun: return QStringLiteral("pay");
        case Trigger::Import: return QStringLiteral("import");
        case Trigger::Replaced: return QStringLiteral("replaced");
    }
    return {};
}

QString triggerText(Trigger trigger) {
    switch (trigger) {
        case Trigger::Manual: return QObject::tr("手动");
        case Trigger::Daily: return QObject::tr("每日首次启动");
        case Trigger::ProjectEnd: return QObject::tr("结束项目前");
        case Trigger::PayRun: return QObject::tr("生成工资前");
        case Trigger::Import: return QObject::tr("导入前");
        case Trigger::Replaced: return QObject::tr("恢复时被替换的文件");
    }
    return {};
}

bool isAutomatic(Trigger trigger) {
    return trigger == Trigger::Daily || trigger == Trigger::ProjectEnd || trigger == Trigger::PayRun ||
           trigger == Trigger::Import;
}

QString defaultFolder(const QString& databasePath) {
    const QFileInfo info(databasePath);
    return QDir(info.absolutePath()).filePath(info.fileName() + QStringLiteral(".backups"));
}

std::vector<BackupFile> ListBackups(const QString& folder, const QString& databasePath) {
    static const QRegularExpression pattern(
        QStringLiteral("^(.*)_(\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d)(?:\\.(\\d+))?_([a-z]+)(\\.[^.]*)$"));
    std::vector<BackupFile> out;
    const QString base = baseOf(databasePath);
    const QString suffix = suffixOf(databasePath);
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& f : files) {
        const auto m = pattern.match(f.fileName());
        if (!m.hasMatch() || m.captured(1) != base || m.captured(5) != suffix) continue;
        const auto trigger = std::find_if(std::begin(kTriggers), std::end(kTriggers),
                                          [&](Trigger t) { return triggerKey(t) == m.captured(4); });
        if (trigger == std::end(kTriggers)) continue;
        BackupFile b;
        b.path = f.absoluteFilePath();
        b.taken = QDateTime::fromString(m.captured(2), kStampFormat);
        if (!b.taken.isValid()) continue;
        // Two backups within one second are told apart by their number.
        b.taken = b.taken.addMSecs(std::max(0, m.captured(3).toInt() - 1));
        b.size = f.size();
        b.trigger = *trigger;
        out.push_back(b);
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const BackupFile& a, const BackupFile& b) { return a.taken > b.taken; });
    return out;
}

QStringList VerifyBackup(const QString& path, const QString& password) {
    try {
        auto d = db::Database::openSqlite(path, password);
        QStringList problems = d->integrityProblems();
        if (!problems.isEmpty()) return problems;
        const int version = db::schema::version(*d);
        if (version < 1 || version > db::schema::kCurrentVersion)
            return {QObject::tr("数据库版本(%1)不是本程序所能使用的").arg(version)};
        // An older layout is brought up to date when the program opens it; its rules are
        // checked on the current layout only.
        if (version == db::schema::kCurrentVersion) problems = invariants::check(*d);
        return problems;
    } catch (const db::DbError& e) {
        return {e.text()};
    }
}

BackupResult TakeBackup(db::Database& source, const QString& destination, Trigger trigger,
                        const QString& password) {
    BackupResult r;
    if (source.isPostgres()) {
        r.message = QObject::tr("服务器数据库由服务器备份：请用 pg_dump 备份、pg_restore 恢复（见说明书）");
        return r;
    }
    if (source.inTransaction()) {
        r.message = QObject::tr("备份失败：数据库连接上有未完成的事务");
        return r;
    }
    const QString databasePath = source.describe();
    QString target;
    const QString dest = destination.isEmpty() ? defaultFolder(databasePath) : destination;
    const QFileInfo destInfo(dest);
    const bool folder = destination.isEmpty() || destInfo.isDir() || destination.endsWith(QLatin1Char('/'));
    if (folder) {
        if (!ensureFolder(dest, &r.message)) return r;
        target = newBackupPath(dest, databasePath, trigger);
    } else if (destInfo.exists()) {
        r.message = QObject::tr("文件已存在，不会覆盖：%1").arg(dest);
        return r;
    } else {
        target = destInfo.absoluteFilePath();
    }

    const QString temp = tempBeside(target, kPartial);
    removeWithJournal(temp);  // a leftover of an earlier, killed run of this same process id
    removeEndedRunsIn(QFileInfo(target).absolutePath());
    if (!createOwnerOnly(temp, &r.message)) return r;
    try {
        // One read transaction: the engine copies the last committed state, page by page.
        source.exec(QStringLiteral("vacuum into ?"), {temp});
    } catch (const db::DbError& e) {
        removeWithJournal(temp);
        r.message = QObject::tr("备份失败：%1").arg(e.text());
        return r;
    }
    const QStringList problems = VerifyBackup(temp, password);
    if (!problems.isEmpty()) {
        removeWithJournal(temp);
        r.message = QObject::tr("备份未通过检查，没有保留：\n%1").arg(findingsText(problems));
        return r;
    }
    QFile::setPermissions(temp, kOwnerOnly);
    // QFile::rename never replaces an existing file: one made meanwhile is kept.
    if (!QFile::rename(temp, target)) {
        removeWithJournal(temp);
        r.message = QObject::tr("文件已存在，不会覆盖：%1").arg(target);
        return r;
    }
    r.ok = true;
    r.file.path = target;
    r.file.taken = QDateTime::currentDateTime();
    r.file.size = QFileInfo(target).size();
    r.file.trigger = trigger;
    r.message = QObject::tr("已备份到 %1").arg(target);
    return r;
}

BackupResult TakeBackupInto(db::Database& source, const QString& folder, Trigger trigger, const QString& password) {
    BackupResult r;
    if (!source.isPostgres() && !ensureFolder(folder, &r.message)) return r;
    return TakeBackup(source, folder, trigger, password);
}

BackupResult BackupDatabaseFile(const QString& databasePath, const QString& destination, Trigger trigger,
                                const QString& password) {
    try {
        auto d = db::Database::openSqlite(databasePath, password);
        return TakeBackup(*d, destination, trigger, password);
    } catch (const db::DbError& e) {
        BackupResult r;
        r.message = QObject::tr("备份失败：%1").arg(e.text());
        return r;
    }
}

BackupResult TakeAutomaticBackup(db::Database& source, const QString& folder, Trigger trigger, int keep,
                                 const QString& password) {
    BackupResult r = TakeBackupInto(source, folder, trigger, password);
    if (r.ok) PruneAutomaticBackups(folder, source.describe(), keep);
    return r;
}

bool HasAutomaticBackupOn(const QString& folder, const QString& databasePath, const QDate& day) {
    for (const BackupFile& b : ListBackups(folder, databasePath))
        if (isAutomatic(b.trigger) && b.taken.date() == day) return true;
    return false;
}

int PruneAutomaticBackups(const QString& folder, const QString& databasePath, int keep) {
    keep = std::max(keep, 1);
    int kept = 0, removed = 0;
    for (const BackupFile& b : ListBackups(folder, databasePath)) {
        if (!isAutomatic(b.trigger)) continue;
        if (kept < keep) {
            ++kept;
            continue;
        }
        if (QFile::remove(b.path)) ++removed;
    }
    return removed;
}

db::Outcome RestoreBackup(const QString& backupPath, const QString& databasePath, const QString& keepFolder,
                          const QString& password, QString* keptAs) {
    const QFileInfo backup(backupPath);
    const QFileInfo current(databasePath);
    if (!backup.isFile()) return db::Outcome::failure(QObject::tr("备份文件不存在：%1").arg(backupPath));
    if (current.exists() && backup.canonicalFilePath() == current.canonicalFilePath())
        return db::Outcome::failure(QObject::tr("备份文件就是要恢复的数据库文件"));
    const QString target = current.absoluteFilePath();

    // The copy beside the database is what gets checked and then renamed into place, so the
    // bytes checked are the bytes used.
    const QString temp = tempBeside(target, kRestoring);
    removeWithJournal(temp);
    removeEndedRunsIn(current.absolutePath());
    if (QFileInfo(keepFolder).isDir()) removeEndedRunsIn(keepFolder);
    if (!copyInto(backup.absoluteFilePath(), temp)) {
        removeWithJournal(temp);
        return db::Outcome::failure(QObject::tr("无法复制备份文件：%1").arg(backupPath));
    }
    QFile::setPermissions(temp, kOwnerOnly);
    const QStringList problems = VerifyBackup(temp, password);
    if (!problems.isEmpty()) {
        removeWithJournal(temp);
        return db::Outcome::failure(
            QObject::tr("备份文件未通过检查，没有恢复，数据库未作改动：\n%1").arg(findingsText(problems)));
    }

    QString kept;
    if (current.exists()) {
        QString error;
        if (!ensureFolder(keepFolder, &error)) {
            removeWithJournal(temp);
            return db::Outcome::failure(error);
        }
        // Byte for byte, with its journal if a write was cut off: every connection is closed,
        // so these bytes are the whole state, damaged or not (damage is often why one restores).
        kept = newBackupPath(keepFolder, target, Trigger::Replaced);
        bool copied = copyWhole(target, kept);
        for (const char* side : {"-journal", "-wal"}) {
            const QString from = target + QLatin1String(side);
            if (copied && QFileInfo::exists(from)) copied = copyWhole(from, kept + QLatin1String(side));
        }
        if (!copied) {
            for (const char* side : {"", "-journal", "-wal"}) QFile::remove(kept + QLatin1String(side));
            removeWithJournal(temp);
            return db::Outcome::failure(QObject::tr("无法保留当前的数据库文件，没有恢复：%1").arg(target));
        }
        for (const char* side : {"", "-journal", "-wal"}) QFile::setPermissions(kept + QLatin1String(side), kOwnerOnly);
    }
    // A journal left beside the old file would be played back into the restored one.
    QFile::remove(target + QStringLiteral("-journal"));
    QFile::remove(target + QStringLiteral("-wal"));
    QFile::remove(target + QStringLiteral("-shm"));
    // rename(2) puts the new file in place in one step, over the old one.
    if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(target).constData()) != 0) {
        removeWithJournal(temp);
        return db::Outcome::failure(QObject::tr("无法替换数据库文件：%1").arg(target));
    }
    if (keptAs) *keptAs = kept;
    return db::Outcome::success(kept.isEmpty()
                                    ? QObject::tr("已从 %1 恢复数据库").arg(backupPath)
                                    : QObject::tr("已从 %1 恢复数据库；原来的文件保存为 %2").arg(backupPath, kept));
}

}  // namespace zelta::setup::backups
