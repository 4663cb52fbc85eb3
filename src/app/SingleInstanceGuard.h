#pragma once

#include <QLockFile>
#include <QString>
#include <memory>

namespace zelta::app {

// At most one copy of the program per user: a lock file "ZELTA" in the user's own runtime
// folder ($XDG_RUNTIME_DIR, else a folder "zelta-<user id>" of his in the temporary folder),
// so one user's copy, or the lock a crashed run left behind, never keeps another user of the
// same machine out. A lock left behind by a run that crashed is taken over; a running copy's
// lock never is, however old it is.
// The folder must be the user's own and closed to others: the temporary folder is shared,
// and a folder another user made there first (or a link he put in its place) would let him
// keep the program from starting or stand in for its lock. Such a folder is refused, with a
// message saying why, rather than used.
class SingleInstanceGuard {
  public:
    explicit SingleInstanceGuard(const QString& folder = QString());  // default: defaultFolder()
    // The user's runtime folder when it passes folderProblem(), else the fallback in the
    // temporary folder, created (mode 0700) when missing.
    static QString defaultFolder();
    // Empty when `folder` is a directory of this user (not a link) that no other user can
    // write in; else what is wrong with it, for the user to read.
    static QString folderProblem(const QString& folder);
    ~SingleInstanceGuard();

    // False when another copy holds the lock, or when the folder is refused (problem()).
    bool tryAcquire();
    bool isHeld() const { return held_; }
    void release();
    QString lockPath() const { return path_; }
    QString problem() const { return problem_; }

  private:
    QString path_;
    QString problem_;
    std::unique_ptr<QLockFile> lock_;
    bool held_ = false;
};

}  // namespace zelta::app
