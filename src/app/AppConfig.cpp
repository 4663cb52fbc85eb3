/*
 * Reads and writes the program's settings in one INI file, found through an environment variable
 * or the user's config folder. Each getter opens the file afresh through QSettings, so a value
 * written elsewhere in the program is seen at the next read. Every write goes through writeKey,
 * which makes the file owner-only before and after writing. The two passwords look at an
 * environment variable first, then at the file.
 */
#include "app/AppConfig.h"

#include "app/DataPaths.h"
#include "app/PrivateFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <algorithm>

namespace zelta::app {

// What databasePassword returns when neither the environment nor the file sets DB/Password.
const QString AppConfig::kDefaultDatabasePassword = QStringLiteral("qelvartinobuskemdayp");

namespace {

QString readKey(const QString& key) {
    QSettings s(AppConfig::filePath(), QSettings::IniFormat);
    // A missing key reads as an empty string.
    return s.value(key).toString();
}

void writeKey(const QString& key, const QString& value) {
    // Made owner-only before QSettings writes it (it keeps an existing file's permissions):
    // the file names the database and may hold its password.
    const QString path = AppConfig::filePath();
    PrivateFiles::createIfMissing(path);
    {
        QSettings s(path, QSettings::IniFormat);
        s.setValue(key, value);
        // Flushed, and the scope closes QSettings, before the permissions are changed.
        s.sync();
    }
    // One written before files were made owner-only is closed now.
    if (PrivateFiles::ownerOnly())
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

}  // namespace

QString AppConfig::filePath() {
    // ZELTA_CONFIG_DIR, when set, overrides the usual config folder.
    QString dir = qEnvironmentVariable("ZELTA_CONFIG_DIR");
    if (dir.isEmpty()) {
        dir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        if (dir.isEmpty()) dir = QDir::homePath() + QStringLiteral("/.config");
    }
    // The folder is made on every call, so the path can be written to at once; a failure to make
    // it is not reported.
    QDir().mkpath(dir);
    return QDir(dir).filePath(QStringLiteral("ZeltaDB.ini"));
}

QString AppConfig::databasePath() { return readKey(QStringLiteral("DBPath/PathStr")); }
void AppConfig::setDatabasePath(const QString& path) { writeKey(QStringLiteral("DBPath/PathStr"), path); }

QString AppConfig::defaultDatabasePath() {
    // An installed program cannot write beside itself: its default database lives in the
    // user's data folder. Run from the build tree it stays beside the program.
    if (DataPaths::runsInstalled()) return QDir(DataPaths::userDataDir()).filePath(QStringLiteral("DBTest.MDB"));
    // Without an application object the current directory is used instead of the program's folder.
    QString dir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    return QDir(dir).filePath(QStringLiteral("DBTest.MDB"));
}

QString AppConfig::imeName() { return readKey(QStringLiteral("IME/Name")); }
void AppConfig::setImeName(const QString& name) { writeKey(QStringLiteral("IME/Name"), name); }
bool AppConfig::filesFollowUmask() {
    const QString value = readKey(QStringLiteral("Files/FollowUmask")).trimmed().toLower();
    // Case and surrounding spaces are ignored, so "True", " YES " and "1" all count; anything
    // else, including a missing key, is false.
    return value == u"true" || value == u"1" || value == u"yes";
}

QString AppConfig::serverConnInfo() { return readKey(QStringLiteral("DB/Server")).trimmed(); }

QString AppConfig::databasePassword() {
    const QString env = qEnvironmentVariable("ZELTA_DB_PASSWORD");
    // A non-empty environment value wins over the file.
    if (!env.isEmpty()) return env;
    QSettings s(filePath(), QSettings::IniFormat);
    // contains tells a key set to empty from a missing one: an empty DB/Password is returned as
    // empty, not replaced by the default.
    if (s.contains(QStringLiteral("DB/Password"))) return s.value(QStringLiteral("DB/Password")).toString();
    return kDefaultDatabasePassword;
}

QString AppConfig::webServiceRole() { return readKey(QStringLiteral("Web/ServiceRole")).trimmed(); }

QString AppConfig::webServicePassword() {
    const QString env = qEnvironmentVariable("ZELTA_WEB_PASSWORD");
    if (!env.isEmpty()) return env;
    // No default here: with neither set the result is empty.
    return readKey(QStringLiteral("Web/ServicePassword"));
}

int AppConfig::backupKeep() {
    QSettings s(filePath(), QSettings::IniFormat);
    bool ok = false;
    // A missing key gives 10, as does a value that is not a number; a negative value gives 0.
    const int keep = s.value(QStringLiteral("Backup/Keep"), 10).toInt(&ok);
    return ok ? std::max(0, keep) : 10;
}

QString AppConfig::backupFolder() { return readKey(QStringLiteral("Backup/Folder")).trimmed(); }

}  // namespace zelta::app
