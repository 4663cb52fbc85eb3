#pragma once

#include <QDialog>
#include <memory>

#include "db/Database.h"

class QLineEdit;
class QPushButton;

namespace zelta::app {

// "用户登录": chooses the database, opens it and checks a login name and password. Closes with
// Accepted once a user passed (the connection is then in Session, the user in
// Session::loginUserId()). An account without a password must set one first.
class TfrmYhdl : public QDialog {
    Q_OBJECT

  public:
    explicit TfrmYhdl(QWidget* parent = nullptr);

    QLineEdit* pathEdit() const { return path_; }
    QLineEdit* nameEdit() const { return name_; }
    QLineEdit* passwordEdit() const { return password_; }
    QPushButton* browseButton() const { return browse_; }
    QPushButton* loginButton() const { return login_; }
    QPushButton* cancelButton() const { return cancel_; }

    // Whether the configuration names a PostgreSQL server instead of a file.
    static bool usesServer();
    // The server as shown in the path box: the connection text without any password in it.
    static QString serverDescription(const QString& connInfo);

    void LoginCmdClick();
    void BrowseCmdClick();

  protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void fillDefaultPath();
    // When the default database file does not exist yet, offers to build it. False when the
    // login should not go on now (cancelled, or the login box was filled for the user).
    bool offerNewDatabase();
    std::unique_ptr<db::Database> openDatabase();

    QLineEdit* path_;
    QLineEdit* name_;
    QLineEdit* password_;
    QPushButton* browse_;
    QPushButton* login_;
    QPushButton* cancel_;
};

}  // namespace zelta::app
