/*
 * Counts failed logins per key and makes later attempts sleep before they are checked. failed
 * records a failure and its time, waitMs derives the remaining wait from the count and that time,
 * waitBeforeAttempt sleeps it, and passed removes the key. One mutex guards the table; the sleep
 * happens after waitMs has released it.
 */
#include "app/LoginThrottle.h"

#include <QElapsedTimer>
#include <QThread>
#include <algorithm>

namespace zelta::app {

namespace {

qint64 steadyMs() {
    // Times are milliseconds since the first call.
    static const QElapsedTimer started = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return started.elapsed();
}

}  // namespace

LoginThrottle::LoginThrottle(Settings settings, Clock clock, Sleep sleep)
    : settings_(settings), clock_(std::move(clock)), sleep_(std::move(sleep)) {
    // Empty clock or sleep functions are replaced by the real ones.
    if (!clock_) clock_ = steadyMs;
    if (!sleep_) sleep_ = [](qint64 ms) { QThread::msleep(static_cast<unsigned long>(ms)); };
}

LoginThrottle& LoginThrottle::shared() {
    static LoginThrottle throttle;
    return throttle;
}

QString LoginThrottle::key(const QString& place, const QString& login) {
    // "Alice " and "alice" at one place share one count.
    return place + QLatin1Char('\n') + login.trimmed().toLower();
}

qint64 LoginThrottle::waitAfter(int failures) const {
    // With the defaults: 4 failures wait 1000 ms, 5 wait 2000, 9 double up to 32000 and are capped
    // at 30000. The loop stops once the cap is reached, so even 1000 failures cannot overflow.
    const int beyond = failures - settings_.freeFailures;
    if (beyond <= 0) return 0;
    qint64 wait = settings_.firstWaitMs;
    for (int i = 1; i < beyond && wait < settings_.maxWaitMs; ++i) wait *= 2;
    return std::min(wait, settings_.maxWaitMs);
}

qint64 LoginThrottle::waitMs(const QString& key) const {
    std::lock_guard lock(mutex_);
    const auto it = entries_.constFind(key);
    if (it == entries_.constEnd()) return 0;
    const qint64 now = clock_();
    if (now - it->last >= settings_.forgetAfterMs) return 0;
    // Measured from the last failure: 5 failures, the last at 10000, now 11500 gives 10000 + 2000
    // - 11500 = 500 ms.
    return std::max<qint64>(0, it->last + waitAfter(it->failures) - now);
}

void LoginThrottle::waitBeforeAttempt(const QString& key) {
    if (const qint64 wait = waitMs(key); wait > 0) sleep_(wait);
}

void LoginThrottle::failed(const QString& key) {
    std::lock_guard lock(mutex_);
    const qint64 now = clock_();
    auto it = entries_.find(key);
    if (it == entries_.end()) {
        // A new key at a full table first clears stale entries.
        if (entries_.size() >= settings_.maxEntries) dropStale(now);
        it = entries_.insert(key, Entry{});
    } else if (now - it->last >= settings_.forgetAfterMs) {
        it->failures = 0;
    }
    it->failures = std::min(it->failures + 1, 1000);
    it->last = now;
}

void LoginThrottle::passed(const QString& key) {
    std::lock_guard lock(mutex_);
    entries_.remove(key);
}

int LoginThrottle::failures(const QString& key) const {
    std::lock_guard lock(mutex_);
    const auto it = entries_.constFind(key);
    return it == entries_.constEnd() ? 0 : it->failures;
}

void LoginThrottle::dropStale(qint64 now) {
    for (auto it = entries_.begin(); it != entries_.end();)
        it = now - it->last >= settings_.forgetAfterMs ? entries_.erase(it) : std::next(it);
    // Still full: the stalest half goes, so a flood of made-up names cannot grow the table.
    if (entries_.size() < settings_.maxEntries) return;
    std::vector<qint64> times;
    for (const Entry& e : std::as_const(entries_)) times.push_back(e.last);
    // nth_element finds the median of the last-failure times; every entry at or before it is
    // erased, at least half of the table.
    std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
    const qint64 median = times[times.size() / 2];
    for (auto it = entries_.begin(); it != entries_.end();)
        it = it->last <= median ? entries_.erase(it) : std::next(it);
}

}  // namespace zelta::app
