#include "db/PasswordHash.h"

#include <sodium.h>

#include <QByteArray>
#include <stdexcept>

#include "db/DbError.h"

namespace zelta::db {

namespace {

void ensureSodium() {
    static const bool ready = sodium_init() >= 0;
    if (!ready) throw DbError(QStringLiteral("密码库初始化失败"));
}

}  // namespace

QString hashPassword(const QString& password) {
    if (password.isEmpty()) return {};
    ensureSodium();
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, utf8.constData(), utf8.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw DbError(QStringLiteral("密码加密失败：内存不足"));
    return QString::fromLatin1(out);
}

bool isPasswordSet(const QString& stored) { return !stored.isEmpty(); }

bool verifyPassword(const QString& stored, const QString& entered) {
    if (stored.isEmpty()) return entered.isEmpty();
    ensureSodium();
    const QByteArray s = stored.toLatin1();
    const QByteArray e = entered.toUtf8();
    return crypto_pwhash_str_verify(s.constData(), e.constData(), e.size()) == 0;
}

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
    const int sep = stored.indexOf(QLatin1Char('$'));
    if (sep < 0) return false;
    const QByteArray salt = QByteArray::fromHex(stored.left(sep).toLatin1());
    const QByteArray want = QByteArray::fromHex(stored.mid(sep + 1).toLatin1());
    if (salt.size() != 16 || want.size() != 32) return false;
    const QByteArray pw = entered.toUtf8();
    unsigned char digest[32];
    crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(pw.constData()),
                       pw.size(), reinterpret_cast<const unsigned char*>(salt.constData()), 16);
    return sodium_memcmp(digest, want.constData(), 32) == 0;
}

}  // namespace zelta::db
