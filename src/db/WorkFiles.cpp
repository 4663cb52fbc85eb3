/*
 * Names hidden work files after the process making them, and later sweeps up those whose process
 * has ended. workFileBeside places ".NAME.KIND-PID" in the target's folder.
 * RemoveWorkFilesOfEndedRuns matches that shape for the given kinds, with an optional "-journal"
 * suffix, and removes a file only after the process, file-type and owner checks all pass.
 */
#include "db/WorkFiles.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cerrno>
#include <limits>

namespace zelta::db {

// Target "/data/pay.db", kind "build" and pid 4321 give "/data/.pay.db.build-4321".
QString workFileBeside(const QString& target, const QString& kind) {
    const QFileInfo info(target);
    return QDir(info.absolutePath())
        .filePath(QStringLiteral(".%1.%2-%3")
                      .arg(info.fileName(), kind)
                      .arg(QCoreApplication::applicationPid()));
}

int RemoveWorkFilesOfEndedRuns(const QString& folder, const QStringList& kinds) {
    QStringList escaped;
    for (const QString& k : kinds) escaped << QRegularExpression::escape(k);
    // Kinds are regex-escaped and joined as alternatives, and group 1 captures the PID;
    // ".pay.db.build-4321-journal" matches too.
    const QRegularExpression pattern(
        QStringLiteral(R"(^\..+\.(?:%1)-(\d+)(-journal)?$)").arg(escaped.join(QLatin1Char('|'))));
    const QDir dir(folder);
    int removed = 0;
    const QStringList names =
        dir.entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        const auto match = pattern.match(name);
        if (!match.hasMatch()) continue;
        bool ok = false;
        const qint64 pid = match.captured(1).toLongLong(&ok);
        // Drops numbers that would not fit pid_t after the cast.
        if (!ok || pid <= 0 || pid > std::numeric_limits<pid_t>::max()) continue;
        // Only a process that does not exist: one we may not signal still runs.
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
        const QString file = dir.filePath(name);
        // lstat judges a symbolic link as itself, so a link is skipped rather than followed.
        struct stat st {};
        if (::lstat(QFile::encodeName(file).constData(), &st) != 0 || !S_ISREG(st.st_mode) ||
            st.st_uid != ::geteuid())
            continue;
        if (QFile::remove(file)) ++removed;
    }
    return removed;
}

}  // namespace zelta::db
