#include "app/SingleInstanceGuard.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>

namespace zelta::app {

QString SingleInstanceGuard::defaultFolder() {
    // The session's runtime folder when it is a proper one (a session entered with su may
    // name another user's).
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && folderProblem(runtime).isEmpty()) return runtime;
    // Named by the user id (the user name in the environment may be missing or wrong), made
    // private as it is created. One that exists already is checked before it is used.
    const QString dir = QDir::tempPath() + QStringLiteral("/zelta-") + QString::number(geteuid());
    ::mkdir(QFile::encodeName(dir).constData(), 0700);
    return dir;
}

QString SingleInstanceGuard::folderProblem(const QString& folder) {
    struct stat st {};
    const QByteArray path = QFile::encodeName(folder);
    const QString shown = QDir::toNativeSeparators(folder);
    if (::lstat(path.constData(), &st) != 0)
        return QStringLiteral("无法建立运行锁：文件夹“%1”不存在，也无法创建。").arg(shown);
    if (!S_ISDIR(st.st_mode)) {
        return QStringLiteral(
                   "无法建立运行锁：“%1”不是文件夹（可能是其他用户放置的链接）。"
                   "请删除它后再运行本系统。")
            .arg(shown);
    }
    if (st.st_uid != geteuid()) {
        return QStringLiteral(
                   "无法建立运行锁：文件夹“%1”属于其他用户。"
                   "请删除该文件夹，或设置环境变量 XDG_RUNTIME_DIR 后再运行本系统。")
            .arg(shown);
    }
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        return QStringLiteral(
                   "无法建立运行锁：其他用户可以在文件夹“%1”中写入。"
                   "请将其权限改为仅本人可用（chmod 700）后再运行本系统。")
            .arg(shown);
    }
    return {};
}

SingleInstanceGuard::SingleInstanceGuard(const QString& folder) {
    const QString dir = folder.isEmpty() ? defaultFolder() : folder;
    path_ = QDir(dir).filePath(QStringLiteral("ZELTA"));
    problem_ = folderProblem(dir);
    lock_ = std::make_unique<QLockFile>(path_);
    // Only a dead owner makes the lock stale; its age alone must not, or a second copy could
    // start beside one that has run for a while.
    lock_->setStaleLockTime(0);
}

SingleInstanceGuard::~SingleInstanceGuard() {
    release();
}

bool SingleInstanceGuard::tryAcquire() {
    if (held_) return true;
    if (!problem_.isEmpty()) return false;
    // A lock whose process is gone is taken over by tryLock itself.
    held_ = lock_->tryLock(0);
    return held_;
}

void SingleInstanceGuard::release() {
    if (!held_) return;
    lock_->unlock();
    held_ = false;
}

}  // namespace zelta::app
