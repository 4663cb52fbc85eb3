/*
 * Finds the folder of files shipped with the program and the user's own data folder. A help folder
 * beside the executable marks a build-tree run; otherwise a help folder under ../share/zelta marks
 * an installed layout.
 */
#include "app/DataPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace zelta::app {

namespace {

// Without an application object the working directory stands in for the program's folder.
QString programDir() {
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
}

QString installedDataDir() {
    return QDir::cleanPath(programDir() + QStringLiteral("/../share/zelta"));
}

}  // namespace

bool DataPaths::runsInstalled() {
    // A help folder beside the program wins, so a build tree is never taken for an installed one.
    if (QFileInfo(programDir() + QStringLiteral("/help")).isDir()) return false;
    return QFileInfo(installedDataDir() + QStringLiteral("/help")).isDir();
}

QString DataPaths::shippedDataDir() {
    return runsInstalled() ? installedDataDir() : programDir();
}

QString DataPaths::shippedFile(const QString& relative) {
    return QDir(shippedDataDir()).filePath(relative);
}

QString DataPaths::userDataDir() {
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty()) base = QDir::homePath() + QStringLiteral("/.local/share");
    const QString dir = QDir(base).filePath(QStringLiteral("zelta"));
    // Created on every call; mkpath also succeeds when the folder exists.
    QDir().mkpath(dir);
    return dir;
}

}  // namespace zelta::app
