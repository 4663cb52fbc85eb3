#pragma once

#include <QString>

namespace zelta::db {

// Login passwords: Argon2id strings (libsodium). An empty stored value means "no password":
// such an account cannot log in at all until an administrator gives it one.
//
// One rule for every place a login password is typed (the login window, the password window,
// the admin tool): surrounding blanks are not part of it. hashPassword and verifyPassword
// apply the rule themselves, so no caller can store what the login would never match.
QString normalizedPassword(const QString& typed);
QString hashPassword(const QString& password);
// The same, marked as given by an administrator: it logs in once, and its user must then
// choose a password of his own before going on.
QString hashOneTimePassword(const QString& password);
bool verifyPassword(const QString& stored, const QString& entered);
bool isPasswordSet(const QString& stored);
bool mustChangePassword(const QString& stored);
// Takes as long as verifyPassword on a real hash, for unknown accounts and accounts without
// a password, so the time a refused login takes tells nothing about the account. Always false.
bool verifyAgainstDummy(const QString& entered);
// A random password an administrator hands out: 10 letters and digits without look-alikes.
QString generatePassword();

// The database password of a file: a salted hash kept in the file, checked on open. It is a
// setting the program knows, not a secret of a person, so a fast hash is enough.
QString hashDatabasePassword(const QString& password);
bool verifyDatabasePassword(const QString& stored, const QString& entered);

}  // namespace zelta::db
