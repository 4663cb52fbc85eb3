/*
 * Turns login passwords into Argon2id strings with libsodium and checks typed passwords against
 * them, and separately keeps a salted BLAKE2b digest for a file's database password. Each entry
 * point first calls ensureSodium, which initialises the library once per process. Login passwords
 * go through normalizedPassword both when hashed and when verified, so the two sides see the same
 * trimmed text. A one-time hash is an ordinary hash with a leading mark, which verifyPassword
 * strips before checking. An empty stored value is checked against a random dummy hash, so a
 * refusal costs the same time as a real check.
 */
#include "db/PasswordHash.h"

#include <sodium.h>

#include <QByteArray>
#include <stdexcept>

#include "db/DbError.h"

namespace zelta::db {

namespace {

// The static is set once per process, and initialising a static local is thread-safe by the
// language rules. A failed initialisation stays failed, so every later call throws again. A result
// of 1 (already initialised) also counts as ready.
void ensureSodium() {
    static const bool ready = sodium_init() >= 0;
    if (!ready) throw DbError(QStringLiteral("密码库初始化失败"));
}

// A stored password the administrator handed out carries this mark before the Argon2id string
// (which always starts with "$argon2"), so no column is needed for "must change".
const QLatin1Char kOneTimeMark('!');

}  // namespace

QString normalizedPassword(const QString& typed) { return typed.trimmed(); }

QString hashPassword(const QString& password) {
    const QByteArray utf8 = normalizedPassword(password).toUtf8();
    // An empty or all-blank password yields an empty string, which the rest of the code reads as
    // "no password" rather than as a hash of nothing.
    if (utf8.isEmpty()) return {};
    ensureSodium();
    // crypto_pwhash_str writes a NUL-terminated ASCII string into this buffer, so fromLatin1 reads
    // it whole.
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, utf8.constData(), utf8.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw DbError(QStringLiteral("密码加密失败：内存不足"));
    return QString::fromLatin1(out);
}

QString hashOneTimePassword(const QString& password) {
    const QString hash = hashPassword(password);
    // An empty hash stays unmarked, so a blank one-time password still reads as not set.
    return hash.isEmpty() ? hash : QString(kOneTimeMark) + hash;
}

bool isPasswordSet(const QString& stored) { return !stored.isEmpty(); }

bool mustChangePassword(const QString& stored) { return stored.startsWith(kOneTimeMark); }

bool verifyPassword(const QString& stored, const QString& entered) {
    if (stored.isEmpty()) return verifyAgainstDummy(entered);
    ensureSodium();
    // libsodium would not recognise the marked string, so the mark is cut off before verifying.
    const QByteArray s = (mustChangePassword(stored) ? stored.mid(1) : stored).toLatin1();
    const QByteArray e = normalizedPassword(entered).toUtf8();
    return crypto_pwhash_str_verify(s.constData(), e.constData(), e.size()) == 0;
}

bool verifyAgainstDummy(const QString& entered) {
    ensureSodium();
    // Hashed once per run from random bytes: nobody knows a password that matches it.
    static const QByteArray dummy = [] {
        unsigned char secret[32];
        randombytes_buf(secret, sizeof secret);
        return hashPassword(QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(secret), sizeof secret).toHex()))
            .toLatin1();
    }();
    const QByteArray e = normalizedPassword(entered).toUtf8();
    // The result is ignored; only the time the check takes matters.
    crypto_pwhash_str_verify(dummy.constData(), e.constData(), e.size());
    return false;
}

QString generatePassword() {
    ensureSodium();
    static const char alphabet[] = "abcdefghjkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    // sizeof counts the terminating NUL, hence the minus one. randombytes_uniform returns an
    // unbiased index below n.
    const uint32_t n = sizeof alphabet - 1;
    QString out;
    for (int i = 0; i < 10; ++i) out += QLatin1Char(alphabet[randombytes_uniform(n)]);
    return out;
}

// Stored form: 32 hex characters of salt, then '$', then 64 hex characters of digest. The salt is
// used as the BLAKE2b key. Unlike login passwords, the text is not trimmed.
QString hashDatabasePassword(const QString& password) {
    ensureSodium();
    unsigned char salt[16];
    randombytes_buf(salt, sizeof salt);
    const QByteArray pw = password.toUtf8();
    unsigned char digest[32];
    crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(pw.constData()),
                       pw.size(), salt, sizeof salt);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(salt), sizeof salt).toHex()) +
           QLatin1Char('$') +
           QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest), sizeof digest).toHex());
}

bool verifyDatabasePassword(const QString& stored, const QString& entered) {
    ensureSodium();
    // Hex digits never include '$', so the first one found is the separator.
    const int sep = stored.indexOf(QLatin1Char('$'));
    if (sep < 0) return false;
    const QByteArray salt = QByteArray::fromHex(stored.left(sep).toLatin1());
    const QByteArray want = QByteArray::fromHex(stored.mid(sep + 1).toLatin1());
    // A malformed or truncated value is refused here, before anything is compared.
    if (salt.size() != 16 || want.size() != 32) return false;
    const QByteArray pw = entered.toUtf8();
    unsigned char digest[32];
    crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(pw.constData()),
                       pw.size(), reinterpret_cast<const unsigned char*>(salt.constData()), 16);
    // sodium_memcmp compares in constant time.
    return sodium_memcmp(digest, want.constData(), 32) == 0;
}

}  // namespace zelta::db
