#include "app/SingleInstanceGuard.h"

#include <QDir>

namespace zelta::app {

SingleInstanceGuard::SingleInstanceGuard(const QString& folder)
    : path_(QDir(folder.isEmpty() ? QDir::tempPath() : folder).filePath(QStringLiteral("ZELTA"))),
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
