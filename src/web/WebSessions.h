#pragma once

#include <QHash>
#include <QString>
#include <chrono>
#include <deque>
#include <mutex>
#include <optional>

namespace zelta::web {

using Clock = std::chrono::steady_clock;

// A logged-in browser. The token is the cookie's value; the CSRF token goes into every form
// that changes data. On a server whose logins are roles the password typed at the login is
// kept here, in memory only, to open this user's own connections; it is never written out.
struct WebSession {
    QString token;
    QString csrf;
    qint64 eId = -1;
    QString login;
    QString userName;
    bool mustChange = false;
    QString dbPassword;
    QString oneTimePassword;  // while mustChange: the password the administrator gave
    Clock::time_point lastSeen;
};

// Random text for tokens: 32 bytes from the system's secure generator, URL-safe base64.
QString randomToken();
// Compares two secrets in time that does not depend on where they differ.
bool sameSecret(const QString& a, const QString& b);

// The sessions of the running server. Thread-safe; a session idle longer than `idle` is gone.
class SessionStore {
  public:
    explicit SessionStore(std::chrono::seconds idle) : idle_(idle) {}

    WebSession create(qint64 eId, const QString& login, const QString& userName, bool mustChange,
                      const QString& dbPassword);
    // The session of `token`, its idle clock restarted; nullopt when unknown or expired.
    std::optional<WebSession> touch(const QString& token, Clock::time_point now = Clock::now());
    void update(const WebSession& s);
    void remove(const QString& token);
    int count();

  private:
    void expireLocked(Clock::time_point now);

    std::chrono::seconds idle_;
    std::mutex mutex_;
    QHash<QString, WebSession> sessions_;
};

// Refuses logins after too many failures: per account `accountLimit` failures and per client
// address `addressLimit` failures within `window`; each refusal lasts until the oldest
// failure in the window has aged out. A successful login clears the account's count.
class LoginThrottle {
  public:
    struct Limits {
        int accountLimit = 5;
        int addressLimit = 20;
        std::chrono::seconds window = std::chrono::minutes(15);
    };
    LoginThrottle() = default;
    explicit LoginThrottle(Limits limits) : limits_(limits) {}

    bool allowed(const QString& account, const QString& address, Clock::time_point now);
    void failed(const QString& account, const QString& address, Clock::time_point now);
    void succeeded(const QString& account);
    const Limits& limits() const { return limits_; }

  private:
    static int recent(std::deque<Clock::time_point>& times, Clock::time_point now, std::chrono::seconds window);

    Limits limits_;
    std::mutex mutex_;
    QHash<QString, std::deque<Clock::time_point>> accounts_;
    QHash<QString, std::deque<Clock::time_point>> addresses_;
};

}  // namespace zelta::web
