/*
 * Derives the PostgreSQL role names of the program's logins and manages their passwords on two
 * tracks: the server's SCRAM-SHA-256 verifier, computed by libpq through the connection's own
 * handle, and the program's verifier of the same form, built here with a fresh salt. Server
 * functions receive only verifiers and proofs, never a password. A proof needs the
 * "iterations:salt" that zelta_login_salt returns, so the salt is always read before passwordProof
 * runs. A login without a program verifier is adopted first: the open connection or a second test
 * connection vouches for the password, and its verifier is then stored.
 */
#include "db/ServerRoles.h"

#include <libpq-fe.h>

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QStringList>

#include "db/ConnInfo.h"
#include "db/Database.h"

namespace zelta::db::roles {

namespace {

// Lowers A-Z only, where QString::toLower would also fold other letters; so "ÄBC" becomes "Äbc"
// before hashing, as the role rule requires.
QString asciiLower(const QString& s) {
    QString out = s;
    for (QChar& c : out)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) c = QChar(c.unicode() + 32);
    return out;
}

// Hex digest of the UTF-8 bytes, cut to its first `digits` characters: 12 digits keep 48 bits, 24
// keep 96.
QString sha256Hex(const QString& s, int digits) {
    return QString::fromLatin1(QCryptographicHash::hash(s.toUtf8(), QCryptographicHash::Sha256).toHex().left(digits));
}

}  // namespace

// "payroll_2" is used as it is; "Payroll" or any 25-character name becomes "h" and 12 hex digits,
// 13 characters in all.
QString databaseTag(const QString& databaseName) {
    static const QRegularExpression plain(QStringLiteral("^[a-z0-9_]{1,24}$"));
    if (plain.match(databaseName).hasMatch()) return databaseName;
    return QStringLiteral("h") + sha256Hex(databaseName, 12);
}

// Tag "payroll" with login "Anna_B" gives "payroll.anna_b", and "anna_b" gives the same role. A
// login with a space, or longer than 30 characters, gives "payroll.#" and 24 hex digits, which can
// never equal the group's "#group".
QString roleName(const QString& tag, const QString& login) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_]{1,30}$"));
    const QString part = plain.match(login).hasMatch() ? asciiLower(login)
                                                       : QStringLiteral("#") + sha256Hex(asciiLower(login), 24);
    return tag + QLatin1Char('.') + part;
}

QString groupRole(const QString& tag) { return tag + QStringLiteral(".#group"); }

// SQLite returns empty without a query. PostgreSQL returns the RoleTag row as text, and active()
// treats empty text as not converted.
QString activeTag(Database& db) {
    if (!db.isPostgres()) return {};
    return db.scalar(QStringLiteral("select MetaValue from ZeltaMeta where MetaKey='RoleTag'")).toString();
}

void syncLogin(Database& db, qint64 eId) {
    if (!active(db)) return;
    db.scalar(QStringLiteral("select zelta_sync_login(cast(? as integer))"), {eId});
}

// Takes the raw PGconn* out of the Qt driver's handle, accepting either spelling of its type name.
// Any other driver throws before the cast. libpq's buffer is copied into a QString before
// PQfreemem releases it.
QString scramVerifier(Database& db, const QString& role, const QString& password) {
    const QVariant handle = db.qt().driver()->handle();
    if (!handle.isValid() || (qstrcmp(handle.typeName(), "PGconn*") != 0 && qstrcmp(handle.typeName(), "pg_conn*") != 0))
        throw DbError(QStringLiteral("无法计算服务器密码：连接不是 PostgreSQL（%1）").arg(QString::fromLatin1(handle.typeName())));
    PGconn* conn = *static_cast<PGconn* const*>(handle.constData());
    const QByteArray pw = password.toUtf8();
    const QByteArray user = role.toUtf8();
    char* verifier = PQencryptPasswordConn(conn, pw.constData(), user.constData(), "scram-sha-256");
    if (!verifier) throw DbError(QStringLiteral("无法计算服务器密码：") + QString::fromUtf8(PQerrorMessage(conn)).trimmed());
    const QString out = QString::fromLatin1(verifier);
    PQfreemem(verifier);
    return out;
}

namespace {

// PBKDF2 with HMAC-SHA-256, one block: SCRAM's salted password.
QByteArray saltedPassword(const QByteArray& password, const QByteArray& salt, int iterations) {
    // PBKDF2 block 1: U1 = HMAC(password, salt followed by the big-endian block number 1). reset()
    // keeps the key, so each later round is HMAC(password, previous U).
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, password);
    mac.addData(salt + QByteArray("\x00\x00\x00\x01", 4));
    QByteArray u = mac.result();
    QByteArray out = u;
    // Each round XORs the new U into the 32-byte result. With one iteration the loop is skipped
    // and U1 itself is returned.
    for (int i = 1; i < iterations; ++i) {
        mac.reset();
        mac.addData(u);
        u = mac.result();
        for (int k = 0; k < out.size(); ++k) out[k] = char(out[k] ^ u[k]);
    }
    return out;
}

// QMessageAuthenticationCode::hash takes the message first and the key second.
QByteArray hmac(const QByteArray& key, const char* text) {
    return QMessageAuthenticationCode::hash(QByteArray(text), key, QCryptographicHash::Sha256);
}

// Written into every program verifier. passwordProof reads the count back from the stored text, so
// a different value here leaves verifiers already stored usable.
constexpr int kIterations = 4096;

}  // namespace

// The result reads "SCRAM-SHA-256$4096:<salt>$<StoredKey>:<ServerKey>", with StoredKey =
// SHA-256(HMAC(salted, "Client Key")) and ServerKey = HMAC(salted, "Server Key"). The 16-byte salt
// is new on each call, so two verifiers of one password differ.
QString programVerifier(const QString& password) {
    QByteArray salt(16, Qt::Uninitialized);
    QRandomGenerator::system()->generate(salt.begin(), salt.end());
    const QByteArray salted = saltedPassword(password.toUtf8(), salt, kIterations);
    const QByteArray storedKey = QCryptographicHash::hash(hmac(salted, "Client Key"), QCryptographicHash::Sha256);
    const QByteArray serverKey = hmac(salted, "Server Key");
    return QStringLiteral("SCRAM-SHA-256$%1:%2$%3:%4")
        .arg(kIterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(storedKey.toBase64()),
             QString::fromLatin1(serverKey.toBase64()));
}

// Returns empty when there is no colon, when the colon comes first, or when the count is outside
// 1..100000; a non-numeric count reads as 0. Otherwise the proof is HMAC(salted password, "Client
// Key") in base64.
QString passwordProof(const QString& password, const QString& iterationsAndSalt) {
    const int colon = iterationsAndSalt.indexOf(QLatin1Char(':'));
    if (colon <= 0) return {};
    const int iterations = iterationsAndSalt.left(colon).toInt();
    // A verifier of ours never asks for more; a larger count would only cost time.
    if (iterations < 1 || iterations > 100000) return {};
    const QByteArray salt = QByteArray::fromBase64(iterationsAndSalt.mid(colon + 1).toLatin1());
    return QString::fromLatin1(hmac(saltedPassword(password.toUtf8(), salt, iterations), "Client Key").toBase64());
}

// False at once when not active; otherwise the server function's answer. The two verifiers of one
// password carry different salts, and mustChange travels as 1/0.
bool setLoginPassword(Database& db, qint64 eId, const QString& password, bool mustChange) {
    if (!active(db)) return false;
    // A SCRAM verifier does not depend on the role's name; the server finds the role and
    // refuses a caller without the right.
    const QString verifier = scramVerifier(db, QStringLiteral("zelta"), password);
    return db.scalar(QStringLiteral("select zelta_set_login_password(cast(? as integer), ?, cast(? as integer) <> 0, ?)"),
                     {eId, verifier, mustChange ? 1 : 0, programVerifier(password)})
        .toBool();
}

// A null salt means the user has no program verifier yet: the password is stored as one and true
// returned, which is sound only on a connection opened with that password. Otherwise
// zelta_password_proven judges the proof.
bool programAcceptsPassword(Database& db, const QString& password) {
    const QVariant salt = db.scalar(QStringLiteral("select zelta_login_salt()"));
    if (salt.isNull()) {
        // Set before the program kept a verifier of its own: the connection proved it.
        db.scalar(QStringLiteral("select zelta_adopt_password(?)"), {programVerifier(password)});
        return true;
    }
    return db.scalar(QStringLiteral("select zelta_password_proven(?)"), {passwordProof(password, salt.toString())})
        .toBool();
}

// The steps run in this order: adopt a verifier if none exists, read the salt again, then build
// the proof. That lets a login without a program verifier still change its password, at the cost
// of one extra test connection the first time.
bool changeOwnPassword(Database& db, const QString& oldPassword, const QString& newPassword) {
    QVariant salt = db.scalar(QStringLiteral("select zelta_login_salt()"));
    if (salt.isNull()) {
        // No verifier of the program's yet: the server judges the old password once.
        if (!serverAcceptsPassword(db, oldPassword)) return false;
        db.scalar(QStringLiteral("select zelta_adopt_password(?)"), {programVerifier(oldPassword)});
        salt = db.scalar(QStringLiteral("select zelta_login_salt()"));
    }
    // The role for the new server verifier is read from the server as current_user rather than
    // derived here.
    const QString role = db.scalar(QStringLiteral("select current_user")).toString();
    return db.scalar(QStringLiteral("select zelta_change_own_password(?, ?, ?)"),
                     {passwordProof(oldPassword, salt.toString()), scramVerifier(db, role, newPassword),
                      programVerifier(newPassword)})
        .toBool();
}

bool serverAcceptsPassword(Database& db, const QString& password) {
    const QSqlDatabase d = db.qt();
    QString info = QStringLiteral("host='%1' port=%2 dbname='%3' user='%4'");
    const auto quoted = [](QString v) {
        return v.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\''), QStringLiteral("\\'"));
    };
    info = info.arg(quoted(d.hostName())).arg(d.port()).arg(quoted(d.databaseName()), quoted(d.userName()));
    for (const QString& option : d.connectOptions().split(QLatin1Char(';'), Qt::SkipEmptyParts))
        info += QLatin1Char(' ') + option;
    // Any DbError counts as refusal, an unreachable server included. A probe that opens is dropped
    // at once.
    try {
        auto probe = Database::openPostgres(info, password);
        return true;
    } catch (const DbError&) {
        return false;
    }
}

// Keeps every other parameter in order, drops each user and password entry, and appends the
// derived user. "host=h dbname=payroll user=admin" with login " Anna " gives user payroll.anna.
QString connInfoForLogin(const QString& connInfo, const QString& login) {
    const ConnInfo info = parseConnInfo(connInfo);
    if (!info.ok()) return {};
    const QString dbname = info.value(QStringLiteral("dbname"));
    if (dbname.isEmpty()) return {};
    ConnInfo out;
    for (const auto& kv : info.params)
        if (kv.first != QLatin1String("user") && kv.first != QLatin1String("password")) out.params.push_back(kv);
    out.params.push_back({QStringLiteral("user"), roleName(databaseTag(dbname), login.trimmed())});
    return out.shown();
}

}  // namespace zelta::db::roles
