#pragma once

#include <QString>
#include <memory>

namespace zelta::db {

class Database;

// On a PostgreSQL server every login of the program is a role of its own, so the server
// itself checks the password and its row-level policies decide what each user reads and
// writes. The role of a login follows one rule, which the desktop applies before it can
// read anything:
//
//   role  = tag "." part
//   tag   = the database name when it is 1-24 of [a-z0-9_], else "h" and the first 12 hex
//           digits of the SHA-256 of its UTF-8 bytes
//   part  = the login name with ASCII letters in lower case when it is 1-30 of
//           [A-Za-z0-9_], else "#" and the first 24 hex digits of the SHA-256 of the login
//           name's UTF-8 bytes with ASCII letters in lower case
//
// Roles are shared by every database of a server; the tag keeps the logins of two databases
// apart. The group every login belongs to is tag ".#group" (a part never starts so). A
// role name is always quoted where it reaches SQL.
namespace roles {

QString databaseTag(const QString& databaseName);
QString roleName(const QString& tag, const QString& login);
QString groupRole(const QString& tag);

// The database's tag when its logins are server roles (recorded by the installation),
// else empty: SQLite files and server databases not yet converted.
QString activeTag(Database& db);
inline bool active(Database& db) { return !activeTag(db).isEmpty(); }

// Brings the role of employee `eId` in line with his UserTable row: created when missing,
// renamed after its login, allowed to log in while the row exists, refused (and its password
// forgotten) when the row is gone, dropped with the employee. Runs in the caller's
// transaction; does nothing unless active(db). The server refuses a caller without the
// rights of the staff register.
void syncLogin(Database& db, qint64 eId);

// Gives the role of `eId` a new password, stored by the server as a SCRAM-SHA-256 verifier
// computed here (the password itself never travels in a statement), together with the
// program's own verifier of it, and records whether the user must change it at the next
// login. The permission manager gives others passwords they must change; the owner's tools
// any. False when the employee has no login. Only when active(db).
bool setLoginPassword(Database& db, qint64 eId, const QString& password, bool mustChange);

// The connected user's own password change: proves `oldPassword` against the program's
// verifier and sets `newPassword`, which ends the mark of a password to be changed. False
// when the old password is not proven. Only when active(db).
bool changeOwnPassword(Database& db, const QString& oldPassword, const QString& newPassword);

// Whether `password` is the connected user's password as the program set it. A password the
// user gave his role by hand ("alter role") is not. A login whose password predates the
// program's own verifier is taken at the server's word and gets one now.
bool programAcceptsPassword(Database& db, const QString& password);

// The program's own verifier of a password (SCRAM-SHA-256 form, fresh salt) and the proof of
// a password against such a verifier's "iterations:salt": the base64 client key, which the
// server checks against the stored key without ever seeing the password.
QString programVerifier(const QString& password);
QString passwordProof(const QString& password, const QString& iterationsAndSalt);

// The SCRAM-SHA-256 verifier of `password`, computed by the client library of `db`'s
// connection.
QString scramVerifier(Database& db, const QString& role, const QString& password);

// Whether the server accepts `password` for the role `db` is connected as: a second
// connection is tried with it. A server that trusts every connection accepts anything.
bool serverAcceptsPassword(Database& db, const QString& password);

// The connection text of `connInfo` with its user set to the role of `login`. Empty when
// the text names no database (the role's name depends on it).
QString connInfoForLogin(const QString& connInfo, const QString& login);

}  // namespace roles
}  // namespace zelta::db
