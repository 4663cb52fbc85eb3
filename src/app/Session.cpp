/*
 * Keeps the run's connection, the logged-in and current user and the input method name in one
 * function-local static State, so every static Session method reads and writes the same values.
 * reset() puts each field back to the value the struct declares and closes the connection by
 * destroying it.
 */
#include "app/Session.h"

#include "db/AuditTrail.h"

namespace zelta::app {

namespace {

struct State {
    std::unique_ptr<db::Database> database;
    qint64 loginUserId = -1;
    qint64 currentUserId = -1;
    QString currentUserName;
    int currentDataScope = 1;
    QString imeName;
};

// A function-local static is built on first use, so the State exists before any caller touches it,
// whatever order other statics were set up in.
State& state() {
    static State s;
    return s;
}

}  // namespace

bool Session::hasDatabase() {
    return state().database != nullptr;
}

db::Database& Session::db() {
    // Throws rather than returning a null reference; callers can ask hasDatabase() first.
    if (!state().database) throw db::DbError(QStringLiteral("数据库尚未连接"));
    return *state().database;
}

void Session::setDatabase(std::unique_ptr<db::Database> database) {
    // Moving in a new connection destroys the previous one, if any.
    state().database = std::move(database);
}
void Session::closeDatabase() {
    state().database.reset();
}

qint64 Session::loginUserId() {
    return state().loginUserId;
}
void Session::setLoginUserId(qint64 eId) {
    state().loginUserId = eId;
}

qint64 Session::currentUserId() {
    return state().currentUserId;
}
QString Session::currentUserName() {
    return state().currentUserName;
}
int Session::currentDataScope() {
    return state().currentDataScope;
}

void Session::setCurrentUser(qint64 eId, const QString& name, int dataScope) {
    state().currentUserId = eId;
    state().currentUserName = name;
    state().currentDataScope = dataScope;
}

QString Session::imeName() {
    return state().imeName;
}
void Session::setImeName(const QString& name) {
    state().imeName = name;
}

void Session::reset() {
    State& s = state();
    s.database.reset();
    s.loginUserId = -1;
    s.currentUserId = -1;
    s.currentUserName.clear();
    s.currentDataScope = 1;
    s.imeName.clear();
    // Also hands 0 to db::audit::setActor, so the audit trail's actor is reset along with the
    // session's user.
    db::audit::setActor(0);
}

}  // namespace zelta::app
