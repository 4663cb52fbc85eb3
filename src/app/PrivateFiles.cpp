/*
 * Decides once per process whether new files are owner-only and applies that rule when a file is
 * created. ownerOnly reads the setting into an atomic flag on first use; restrictNew and
 * createIfMissing consult it.
 */
#include "app/PrivateFiles.h"

#include <QFile>
#include <QFileInfo>
#include <atomic>

#include "app/AppConfig.h"

namespace zelta::app {

namespace {

// -1 until the setting is read.
std::atomic<int> g_ownerOnly{-1};

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

}  // namespace

bool PrivateFiles::ownerOnly() {
    // Two first calls at once may both read the setting and store the same answer.
    int value = g_ownerOnly.load();
    if (value < 0) {
        value = AppConfig::filesFollowUmask() ? 0 : 1;
        g_ownerOnly.store(value);
    }
    return value == 1;
}

void PrivateFiles::setOwnerOnly(bool ownerOnly) {
    g_ownerOnly.store(ownerOnly ? 1 : 0);
}

bool PrivateFiles::restrictNew(QFileDevice& file, const QString& path) {
    // An existing file keeps its permissions, and with the umask setting nothing is changed.
    if (!ownerOnly() || QFileInfo::exists(path)) return true;
    return file.setPermissions(kOwnerOnly);
}

bool PrivateFiles::createIfMissing(const QString& path, QString* error) {
    if (QFileInfo::exists(path)) return true;
    QFile file(path);
    // NewOnly fails when the file exists, so a file made after the check is neither truncated nor
    // given other permissions.
    const bool made = ownerOnly() ? file.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerOnly)
                                  : file.open(QIODevice::WriteOnly | QIODevice::NewOnly);
    if (made || QFileInfo::exists(path)) return true;  // made meanwhile by another writer
    if (error) *error = file.errorString();
    return false;
}

}  // namespace zelta::app
