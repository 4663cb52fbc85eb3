#pragma once

#include <QLockFile>
#include <QString>
#include <memory>

namespace zelta::app {

// At most one copy of the program per user: a lock file "ZELTA" in the user's own runtime
// folder ($XDG_RUNTIME_DIR), so one user's copy, or the lock a crashed run left behind, never
// keeps another user of the same machine out. A lock left behind by a run that crashed is
// taken over; a running copy's lock never is, however old it is.
class SingleInstanceGuard {
  public:
    explicit SingleInstanceGuard(const QString& folder = QString());  // default: defaultFolder()
    // The user's runtime folder (private to him), created when missing.
    static QString defaultFolder();
    ~SingleInstanceGuard();

    bool tryAcquire();
    bool isHeld() const { return held_; }
    void release();
    QString lockPath() const { return path_; }

  private:
    QString path_;
    std::unique_ptr<QLockFile> lock_;
    bool held_ = false;
};

}  // namespace zelta::app
