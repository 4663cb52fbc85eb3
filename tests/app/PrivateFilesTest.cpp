// Files the program writes for the user: exported workbooks and the configuration are the
// owner's alone unless the configuration says to follow the umask.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QFile>
#include <QTemporaryDir>

#include "app/AppConfig.h"
#include "app/PrivateFiles.h"
#include "exchange/SheetBuilder.h"

using zelta::app::AppConfig;
using zelta::app::PrivateFiles;

namespace {

unsigned modeOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 0777 : 01000;
}

// The usual umask of a desktop session (files readable by everyone) for the test's length,
// with the configuration in a folder of the test's own.
class PrivateFilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        m_umask = ::umask(022);
        m_config = qgetenv("ZELTA_CONFIG_DIR");
        qputenv("ZELTA_CONFIG_DIR", QFile::encodeName(m_dir.path()));
        PrivateFiles::setOwnerOnly(true);
    }
    void TearDown() override {
        ::umask(m_umask);
        if (m_config.isNull())
            qunsetenv("ZELTA_CONFIG_DIR");
        else
            qputenv("ZELTA_CONFIG_DIR", m_config);
        PrivateFiles::setOwnerOnly(true);
    }
    QString path(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }

    QTemporaryDir m_dir;
    mode_t m_umask = 022;
    QByteArray m_config;
};

zelta::exchange::SaveOutcome exportSheet(const QString& path) {
    zelta::exchange::SheetBuilder sheet;
    sheet.setText(1, 1, QStringLiteral("110101199001011234"));
    return sheet.save(path);
}

}  // namespace

TEST_F(PrivateFilesTest, ExportsAndTheConfigurationAreTheOwnersOnly) {
    ASSERT_TRUE(exportSheet(path("staff.xlsx")).ok());
    EXPECT_EQ(modeOf(path("staff.xlsx")), 0600u);

    // An existing file keeps the permissions its owner gave it.
    QFile shared(path("shared.xlsx"));
    ASSERT_TRUE(shared.open(QIODevice::WriteOnly));
    shared.close();
    ASSERT_EQ(::chmod(QFile::encodeName(path("shared.xlsx")).constData(), 0640), 0);
    ASSERT_TRUE(exportSheet(path("shared.xlsx")).ok());
    EXPECT_EQ(modeOf(path("shared.xlsx")), 0640u);

    // The configuration, new or written before by an older version.
    AppConfig::setImeName(QStringLiteral("拼音"));
    EXPECT_EQ(modeOf(AppConfig::filePath()), 0600u);
    ASSERT_EQ(::chmod(QFile::encodeName(AppConfig::filePath()).constData(), 0644), 0);
    AppConfig::setDatabasePath(path("DBTest.MDB"));
    EXPECT_EQ(modeOf(AppConfig::filePath()), 0600u);
    EXPECT_EQ(AppConfig::imeName(), QStringLiteral("拼音"));
}

TEST_F(PrivateFilesTest, TheSettingLetsNewFilesFollowTheUmask) {
    EXPECT_FALSE(AppConfig::filesFollowUmask());
    {
        QFile ini(AppConfig::filePath());
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[Files]\nFollowUmask=true\n");
    }
    EXPECT_TRUE(AppConfig::filesFollowUmask());
    PrivateFiles::setOwnerOnly(!AppConfig::filesFollowUmask());
    ASSERT_TRUE(exportSheet(path("staff.xlsx")).ok());
    EXPECT_EQ(modeOf(path("staff.xlsx")), 0644u);
    ::umask(027);
    ASSERT_TRUE(PrivateFiles::createIfMissing(path("report.pdf")));
    EXPECT_EQ(modeOf(path("report.pdf")), 0640u);
}
