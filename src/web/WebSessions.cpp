/*
 * Provides the random tokens and secret comparison used for cookies and CSRF checks. It also holds
 * the in-memory SessionStore keyed by token and the LoginThrottle that counts failed logins. Every
 * store and throttle method takes the object's mutex, so handler threads can share one instance.
 * Sessions expire by idle time, checked lazily on touch and swept on create and count.
 */
#include "web/WebSessions.h"

#include <QByteArray>
#include <QRandomGenerator>
#include <algorithm>

namespace zelta::web {

// Eight 32-bit words give 32 bytes. URL-safe base64 without padding turns them into 43 characters
// that fit a cookie or a form field.
QString randomToken() {
    quint32 words[8];
    QRandomGenerator::system()->fillRange(words);
    const QByteArray bytes(reinterpret_cast<const char*>(words), sizeof words);
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// An empty first argument never matches, so a missing csrf field fails even against an empty
// stored token. The loop ORs every byte difference and does not stop at the first mismatch.
bool sameSecret(const QString& a, const QString& b) {
    const QByteArray x = a.toUtf8(), y = b.toUtf8();
    if (x.isEmpty() || x.size() != y.size()) return false;
    unsigned diff = 0;
    for (qsizetype i = 0; i < x.size(); ++i) diff |= static_cast<unsigned char>(x[i] ^ y[i]);
    return diff == 0;
}

// The tokens are drawn before the lock is taken. The sweep under the lock drops idle sessions so
// abandoned ones do not pile up. The caller gets a copy.
WebSession SessionStore::create(qint64 eId, const QString& login, const QString& userName,
                                bool mustChange, const QString& dbPassword) {
    WebSession s;
    s.token = randomToken();
    s.csrf = randomToken();
    s.eId = eId;
    s.login = login;
    s.userName = userName;
    s.mustChange = mustChange;
    s.dbPassword = dbPassword;
    s.lastSeen = Clock::now();
    std::lock_guard lock(mutex_);
    expireLocked(s.lastSeen);
    sessions_.insert(s.token, s);
    return s;
}

// An empty token is refused before locking. A session idle for exactly `idle` is still valid, and
// only a longer gap erases it.
std::optional<WebSession> SessionStore::touch(const QString& token, Clock::time_point now) {
    if (token.isEmpty()) return std::nullopt;
    std::lock_guard lock(mutex_);
    auto it = sessions_.find(token);
    if (it == sessions_.end()) return std::nullopt;
    if (now - it->lastSeen > idle_) {
        sessions_.erase(it);
        return std::nullopt;
    }
    // max keeps lastSeen from moving backwards when a caller passes an earlier time. The return
    // value is a copy, so changes must go back through update.
    it->lastSeen = std::max(it->lastSeen, now);
    return *it;
}

// Only an existing session is replaced, so a session that expired or was removed meanwhile is not
// revived. Its lastSeen is overwritten with the copy's.
void SessionStore::update(const WebSession& s) {
    std::lock_guard lock(mutex_);
    if (auto it = sessions_.find(s.token); it != sessions_.end()) *it = s;
}

void SessionStore::remove(const QString& token) {
    std::lock_guard lock(mutex_);
    sessions_.remove(token);
}

int SessionStore::count() {
    std::lock_guard lock(mutex_);
    expireLocked(Clock::now());
    return static_cast<int>(sessions_.size());
}

void SessionStore::expireLocked(Clock::time_point now) {
    for (auto it = sessions_.begin(); it != sessions_.end();) {
        if (now - it->lastSeen > idle_)
            it = sessions_.erase(it);
        else
            ++it;
    }
}

// This prunes the deque in place. With a 15-minute window, a failure at 10:00 stops counting at
// exactly 10:15.
int LoginThrottle::recent(std::deque<Clock::time_point>& times, Clock::time_point now,
                          std::chrono::seconds window) {
    while (!times.empty() && now - times.front() >= window) times.pop_front();
    return static_cast<int>(times.size());
}

// Accounts are keyed trimmed and lower-cased, so " Alice" and "alice" share a count. Addresses are
// keyed as given. With default limits, five failures within the window refuse the account.
// operator[] creates an empty entry for an unseen key.
bool LoginThrottle::allowed(const QString& account, const QString& address, Clock::time_point now) {
    std::lock_guard lock(mutex_);
    const QString key = account.trimmed().toLower();
    if (recent(accounts_[key], now, limits_.window) >= limits_.accountLimit) return false;
    return recent(addresses_[address], now, limits_.window) < limits_.addressLimit;
}

// The sweeps run only when a table exceeds 10000 keys. They drop the keys whose failures have all
// left the window.
void LoginThrottle::failed(const QString& account, const QString& address, Clock::time_point now) {
    std::lock_guard lock(mutex_);
    accounts_[account.trimmed().toLower()].push_back(now);
    addresses_[address].push_back(now);
    // Bounded memory under a flood of made-up names: forget accounts whose failures aged out.
    if (accounts_.size() > 10000) {
        for (auto it = accounts_.begin(); it != accounts_.end();)
            it = recent(*it, now, limits_.window) == 0 ? accounts_.erase(it) : std::next(it);
    }
    if (addresses_.size() > 10000) {
        for (auto it = addresses_.begin(); it != addresses_.end();)
            it = recent(*it, now, limits_.window) == 0 ? addresses_.erase(it) : std::next(it);
    }
}

// Only the account's history is cleared. Failures counted against the client address remain until
// they age out.
void LoginThrottle::succeeded(const QString& account) {
    std::lock_guard lock(mutex_);
    accounts_.remove(account.trimmed().toLower());
}

}  // namespace zelta::web
