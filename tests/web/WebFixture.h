#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "appraisal/EvaluationTables.h"

#include "db/Database.h"
#include "web/WebClient.h"
#include "web/WebServer.h"

namespace zelta::test::web {

// The demo company (built once per test program by the demo code) copied into a fresh file
// per test, and zelta-web serving it on a free port of 127.0.0.1.
class WebFixture : public ::testing::Test {
  protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    // The test's own connection to the served file.
    db::Database& db() { return *db_; }
    int port() const { return server_->port(); }
    zelta::web::WebServer& server() { return *server_; }
    WebClient client() { return WebClient(port()); }
    // E_ID of a login name.
    qint64 userId(const QString& login);
    // The login name of an employee.
    QString loginOf(qint64 eId);
    // A client logged in as employee `eId`, who is given the password 123456 first.
    WebClient loggedInAs(qint64 eId);
    // A client logged in as `login` (demo password 123456 unless given).
    WebClient loggedIn(const QString& login, const QString& password = QStringLiteral("123456"));
    // Gives `login` the password 123456 (demo logins other than admin and E0002 have none).
    void givePassword(const QString& login, const QString& password = QStringLiteral("123456"));

    static QString demoPassword() { return QStringLiteral("demo-db-password"); }

  private:
    static QTemporaryDir* s_dir;
    static QString s_demo;
    QTemporaryDir dir_;
    std::unique_ptr<db::Database> db_;
    std::unique_ptr<zelta::web::WebServer> server_;
    std::thread thread_;
};

// The demo employee E0002's open table in the current project, which the self and main
// evaluation pages are tested on.
class OpenTableFixture : public WebFixture {
  protected:
    void SetUp() override;

    // The form fields of the table's hidden values and one score for every item.
    std::map<std::string, std::string> scoreForm(const std::string& action, double score, bool held) const;

    qint64 me = 0, et = 0;
    appraisal::EvalTable table;
    std::vector<appraisal::EvalItem> items;
};

}  // namespace zelta::test::web
