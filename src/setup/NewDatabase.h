#pragma once

#include <QString>
#include <QStringList>

namespace zelta::setup {

enum class NewDatabaseKind {
    Empty,  // the shipped rows and one administrator
    Demo,   // the demo company with its logins
};

struct NewDatabaseRequest {
    QString path;               // the SQLite file to create; must not exist
    QString databasePassword;   // the file's password setting
    NewDatabaseKind kind = NewDatabaseKind::Empty;
    QString adminLogin;         // Empty only
    QString adminPassword;      // Empty only
    QString companyName;        // Empty only; "我的公司" when blank
};

struct NewDatabaseResult {
    QStringList logins;  // one line per login a newcomer can use
};

// Checks an administrator's login and password before anything is created: the message to
// show, or empty when they will do. Blanks around either are refused rather than trimmed
// away silently, since the login window trims what the user types.
QString adminCredentialsProblem(const QString& login, const QString& password);

// Builds a new database file through Database::buildSqliteFile: laid out and filled under a
// temporary name beside the target, readable by its owner only, renamed into place only when
// complete, so an interrupted build leaves no half-made file at the path. Throws db::DbError (with the message to show)
// when the target exists, its folder cannot be written, or the build fails.
NewDatabaseResult createDatabaseFile(const NewDatabaseRequest& request);

}  // namespace zelta::setup
