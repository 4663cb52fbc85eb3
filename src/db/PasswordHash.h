#pragma once

#include <QString>

namespace zelta::db {

// Login passwords: Argon2id strings (libsodium). An empty stored value means "no password":
// only an empty entry matches it.
QString hashPassword(const QString& password);
bool verifyPassword(const QString& stored, const QString& entered);
bool isPasswordSet(const QString& stored);

// The database password of a file: a salted hash kept in the file, checked on open. It is a
// setting the program knows, not a secret of a person, so a fast hash is enough.
QString hashDatabasePassword(const QString& password);
bool verifyDatabasePassword(const QString& stored, const QString& entered);

}  // namespace zelta::db
