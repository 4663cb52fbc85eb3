#pragma once

#include <QHash>
#include <QString>
#include <functional>
#include <mutex>

namespace zelta::app {

// Slows down the guessing of one login's password: after a few failed attempts each next
// attempt for that login waits, twice as long after every further failure, up to a cap. A
// passed login clears the count; a count left alone for a while is forgotten. Counts are kept
// per place (database file or server) and login name, in this process: the login window and
// every CheckLogin share them. Thread-safe.
struct LoginThrottleSettings {
    int freeFailures = 3;         // failures before the first wait
    qint64 firstWaitMs = 1000;    // the wait after the first failure beyond those
    qint64 maxWaitMs = 30000;     // the cap
    qint64 forgetAfterMs = 15 * 60 * 1000;
    int maxEntries = 4096;        // logins remembered at once; the stalest go first
};

class LoginThrottle {
  public:
    using Settings = LoginThrottleSettings;
    using Clock = std::function<qint64()>;       // milliseconds, never going back
    using Sleep = std::function<void(qint64)>;   // waits that many milliseconds

    explicit LoginThrottle(Settings settings = {}, Clock clock = {}, Sleep sleep = {});

    // The one the program uses.
    static LoginThrottle& shared();

    // The key of `login` (case and blanks ignored, as logins are) at `place`.
    static QString key(const QString& place, const QString& login);

    // How long an attempt made now must wait before it is checked; 0 when it need not.
    qint64 waitMs(const QString& key) const;
    // Waits as long as waitMs says.
    void waitBeforeAttempt(const QString& key);
    void failed(const QString& key);
    void passed(const QString& key);
    int failures(const QString& key) const;

    // The wait after `failures` failures in a row.
    qint64 waitAfter(int failures) const;

  private:
    struct Entry {
        int failures = 0;
        qint64 last = 0;  // time of the last failure
    };
    void dropStale(qint64 now);

    Settings settings_;
    Clock clock_;
    Sleep sleep_;
    mutable std::mutex mutex_;
    QHash<QString, Entry> entries_;
};

}  // namespace zelta::app
