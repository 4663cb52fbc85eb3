/*
 * Exercises SingleInstanceGuard, which keeps the program to one copy per user by taking a lock
 * file named ZELTA in a folder. The folder is either given or chosen by the guard:
 * $XDG_RUNTIME_DIR when it is the user's own, otherwise a folder zelta-<euid> under the temporary
 * folder, which the guard makes private and refuses when it is not. The tests cover a held lock,
 * the lock of an ended process, the choice of folder and the messages problem() gives for a folder
 * the guard will not use.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <cstdio>
#include <functional>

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
    // Backdating the lock file by two days must not let the second copy take it: the age of the
    // lock is not what decides.
    const time_t longAgo = QDateTime::currentDateTime().addDays(-2).toSecsSinceEpoch();
    utimbuf times{longAgo, longAgo};
    ASSERT_EQ(::utime(path.constData(), &times), 0);
    EXPECT_FALSE(second.tryAcquire());

    // Only after release can the second guard, the same object that failed before, acquire the
    // lock.
    first.release();
    EXPECT_TRUE(second.tryAcquire());
}

TEST(SingleInstanceGuard, LockOfACrashedRunIsTakenOver) {
    QTemporaryDir dir;
    // A process that has ended leaves its id in a lock nobody holds.
    QProcess gone;
    // A short-lived process supplies the id of a process that has surely ended. The lock written
    // below holds that id, the program name and this machine's host name.
    gone.start(QStringLiteral("true"), {});
    ASSERT_TRUE(gone.waitForStarted());
    const qint64 pid = gone.processId();
    ASSERT_TRUE(gone.waitForFinished());
    QFile lock(dir.filePath(QStringLiteral("ZELTA")));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.write(QByteArray::number(pid) + "\nzelta\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    lock.close();

    SingleInstanceGuard guard(dir.path());
    // The recorded process is gone and the lock is not held, so the guard takes it over.
    EXPECT_TRUE(guard.tryAcquire());
}

TEST(SingleInstanceGuard, TheLockIsTheUsersOwnNotTheMachines) {
    QTemporaryDir runtime;
    ASSERT_TRUE(QFile::setPermissions(runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                          QFileDevice::ExeOwner));
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    // The runtime folder is set only while the guard is being constructed and is restored before
    // tryAcquire, so the path is fixed at construction.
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

namespace {

// Sets an environment variable for the life of the object.
class EnvironmentValue {
  public:
    // A null value unsets the variable, and the destructor restores the old value, or unsets it
    // again if it had none. m_name is kept as a bare pointer, so the name must outlive the object;
    // the tests pass string literals.
    EnvironmentValue(const char* name, const QByteArray& value) : m_name(name), m_saved(qgetenv(name)) {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~EnvironmentValue() {
        if (m_saved.isNull())
            qunsetenv(m_name);
        else
            qputenv(m_name, m_saved);
    }

  private:
    const char* m_name;
    QByteArray m_saved;
};

}  // namespace

TEST(SingleInstanceGuard, WithoutARuntimeFolderTheLockFolderIsPrivateAndTheUsersOwn) {
    // Without $XDG_RUNTIME_DIR the lock lives in the shared temporary folder, where another
    // user may have made the folder first: such a folder is refused with a message, never used.
    QTemporaryDir temp;
    const EnvironmentValue noRuntime("XDG_RUNTIME_DIR", QByteArray());
    const EnvironmentValue tmp("TMPDIR", QFile::encodeName(temp.path()));
    // The fallback folder is named after the effective user id, so each user of a machine gets a
    // folder of their own.
    const QString expected = temp.filePath(QStringLiteral("zelta-%1").arg(geteuid()));

    {
        SingleInstanceGuard guard;
        EXPECT_EQ(guard.lockPath(), QDir(expected).filePath(QStringLiteral("ZELTA")));
        ASSERT_TRUE(guard.tryAcquire()) << guard.problem().toStdString();
        // lstat looks at the folder itself rather than through a link: the guard must have made a
        // real folder with mode 0700, owned by this user.
        struct stat st {};
        ASSERT_EQ(::lstat(QFile::encodeName(expected).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        EXPECT_EQ(st.st_uid, geteuid());
    }
    ASSERT_TRUE(QDir(expected).removeRecursively());

    const QString elsewhere = temp.filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    const struct {
        const char* what;
        std::function<bool()> prepare;  // false: cannot be arranged here
        const char* says;
    } cases[] = {
        {"a folder of another user",
         [&] { return QDir().mkpath(expected) && ::chown(QFile::encodeName(expected).constData(), 65534, 65534) == 0; },
         "属于其他用户"},
        {"a link in the folder's place",
         [&] { return QFile::link(elsewhere, expected); },
         "不是文件夹"},
        {"a folder others can write in",
         [&] {
             return QDir().mkpath(expected) && ::chmod(QFile::encodeName(expected).constData(), 0777) == 0;
         },
         "其他用户可以在文件夹"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(expected);
        // Each case starts with nothing at the expected path, whether a link or a folder was left
        // there by the case before.
        QDir(expected).removeRecursively();
        if (!c.prepare()) {
            std::printf("[ skipped  ] %s: cannot be arranged by this user\n", c.what);
            continue;
        }
        SingleInstanceGuard guard;
        EXPECT_FALSE(guard.tryAcquire());
        EXPECT_TRUE(guard.problem().contains(QString::fromUtf8(c.says))) << guard.problem().toStdString();
        EXPECT_TRUE(guard.problem().contains(QDir::toNativeSeparators(expected)));
        // No lock may appear in the link's target, so a link in the folder's place never redirects
        // the lock.
        EXPECT_FALSE(QFile::exists(QDir(elsewhere).filePath(QStringLiteral("ZELTA"))));
    }

    // A runtime folder that is not the user's own is passed over for the private fallback.
    QFile::remove(expected);
    QDir(expected).removeRecursively();
    const EnvironmentValue foreignRuntime("XDG_RUNTIME_DIR", QFile::encodeName(elsewhere));
    // elsewhere exists, but once everyone can write in it, it is passed over and defaultFolder
    // returns the private fallback path.
    ASSERT_EQ(::chmod(QFile::encodeName(elsewhere).constData(), 0777), 0);
    EXPECT_EQ(SingleInstanceGuard::defaultFolder(), expected);
}
