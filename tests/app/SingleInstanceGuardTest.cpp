#include <gtest/gtest.h>
#include <utime.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>

#include "app/SingleInstanceGuard.h"

using zelta::app::SingleInstanceGuard;

TEST(SingleInstanceGuard, SecondCopyIsRefusedUntilTheFirstEnds) {
    QTemporaryDir dir;
    SingleInstanceGuard first(dir.path());
    ASSERT_TRUE(first.tryAcquire());
    EXPECT_TRUE(first.lockPath().endsWith(QStringLiteral("/ZELTA")));
    SingleInstanceGuard second(dir.path());
    EXPECT_FALSE(second.tryAcquire());

    // However long the first copy has been running.
    const QByteArray path = QFile::encodeName(first.lockPath());
    const time_t longAgo = QDateTime::currentDateTime().addDays(-2).toSecsSinceEpoch();
    utimbuf times{longAgo, longAgo};
    ASSERT_EQ(::utime(path.constData(), &times), 0);
    EXPECT_FALSE(second.tryAcquire());

    first.release();
    EXPECT_TRUE(second.tryAcquire());
}

TEST(SingleInstanceGuard, LockOfACrashedRunIsTakenOver) {
    QTemporaryDir dir;
    // A process that has ended leaves its id in a lock nobody holds.
    QProcess gone;
    gone.start(QStringLiteral("true"), {});
    ASSERT_TRUE(gone.waitForStarted());
    const qint64 pid = gone.processId();
    ASSERT_TRUE(gone.waitForFinished());
    QFile lock(dir.filePath(QStringLiteral("ZELTA")));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.write(QByteArray::number(pid) + "\nzelta\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    lock.close();

    SingleInstanceGuard guard(dir.path());
    EXPECT_TRUE(guard.tryAcquire());
}

TEST(SingleInstanceGuard, TheLockIsTheUsersOwnNotTheMachines) {
    QTemporaryDir runtime;
    ASSERT_TRUE(QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                          QFileDevice::ExeOwner));
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    SingleInstanceGuard guard;
    const QString path = guard.lockPath();
    if (saved.isNull())
        qunsetenv("XDG_RUNTIME_DIR");
    else
        qputenv("XDG_RUNTIME_DIR", saved);
    EXPECT_EQ(path, QDir(runtime.path()).filePath(QStringLiteral("ZELTA")));
    ASSERT_TRUE(guard.tryAcquire());
    EXPECT_TRUE(QFile::exists(path));
}
