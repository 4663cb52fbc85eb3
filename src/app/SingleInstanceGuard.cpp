#include "app/SingleInstanceGuard.h"

#include <QDir>
#include <QStandardPaths>

namespace zelta::app {

QString SingleInstanceGuard::defaultFolder() {
    // Qt falls back to a private folder of its own (mode 0700) when the session has none.
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty()) dir = QDir::tempPath() + QStringLiteral("/zelta-") + qEnvironmentVariable("USER");
    QDir().mkpath(dir);
    return dir;
}

SingleInstanceGuard::SingleInstanceGuard(const QString& folder)
    : path_(QDir(folder.isEmpty() ? defaultFolder() : folder).filePath(QStringLiteral("ZELTA"))),
      lock_(std::make_unique<QLockFile>(path_)) {
    // Only a dead owner makes the lock stale; its age alone must not, or a second copy could
    // start beside one that has run for a while.
    lock_->setStaleLockTime(0);
}

SingleInstanceGuard::~SingleInstanceGuard() {
    release();
}

bool SingleInstanceGuard::tryAcquire() {
    if (held_) return true;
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
