#pragma once

#include <QLockFile>
#include <QString>
#include <memory>

namespace zelta::app {

// At most one copy of the program per machine: a lock file "ZELTA" in the temporary folder.
// A lock left behind by a run that crashed is taken over; a running copy's lock never is,
// however old it is.
class SingleInstanceGuard {
  public:
    explicit SingleInstanceGuard(const QString& folder = QString());  // default: the temp folder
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
